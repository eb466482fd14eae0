#pragma once
// The protocols the channel core meets its neighbours through: the host's callbacks, the account
// adapter, the props façade, the channel transport and the start-up notice. The program installs
// the account adapter and the props façade; without them (the core's own tests) quiet stand-ins
// answer.
#include <functional>
#include <memory>
#include <string>

#include "kit/purchase.h"
#include "platform/foundation/json.h"
#include "props/core/props_facade.h"

// The host's callbacks from the channel core, all delivered on the main queue.
class ZIRCoreEntityDelegate {
public:
    virtual ~ZIRCoreEntityDelegate() = default;
    virtual void kxjh_LightGetChannelLoginCallBack(const plat::Json& dic) = 0;
    virtual void getUpdateRoleCallBack(const plat::Json& dic) = 0;
    virtual void canEnterListenCallBack(const std::string& canEnter) = 0;
    virtual void getPaySuccessCallBack(const plat::Json& dic) = 0;
    virtual void getPayFailCallBack(const plat::Json& dic) = 0;
    virtual void logOutCallBack(const std::string& status) = 0;
    virtual void rechargeCallBack(const std::string& text) = 0;
};

// The account adapter's callbacks to the channel core.
class KXJHLightChannelDelegate {
public:
    virtual ~KXJHLightChannelDelegate() = default;
    virtual void kxjhChannel_LightGetChannelLoginCallBack(const plat::Json& dic) = 0;
    virtual void kxjhChannel_getUpdateRoleCallBack(const plat::Json& dic) = 0;
    virtual void kxjhChannel_getPaySuccessCallBack(const plat::Json& dic) = 0;
    virtual void kxjhChannel_getPayFailCallBack(const plat::Json& dic) = 0;
    virtual void kxjhChannel_logOutCallBack(const std::string& status) = 0;
};

// A role report handed to the account adapter (the channel core fills every field).
struct KXJHChannelRoleInfo {
    std::string serviceId;
    std::string serviceName;
    std::string roleId;  // the channel role id
    std::string roleName;
    std::string roleLevel;
    std::string powerValue;
    plat::Json params;          // the "/role/index" request's parameters
    plat::Json responseObject;  // the last "/login/index" reply
};

// An order handed to the account adapter's pay sheet (the channel core fills every field).
struct KXJHChannelOrderInfo {
    std::string goodID;
    std::string payMoney;
    std::string goodName;
    std::string gameOrderSn;  // the channel order id: the pay sheet's attach text
    std::string serviceId;
    std::string serviceName;
    std::string roleId;  // the channel role id
    std::string roleName;
    std::string powerValue;
    std::string remark;
    plat::Json responseObject;  // the "/order/index" reply
    plat::Json params;          // the "/order/index" request's parameters
    // Held by the sheet's result blocks: the purchase stays pending until the sheet lets them go.
    std::shared_ptr<KXJHPurchase> purchase;
};

// What the channel core asks of the account adapter `libKXJHLightChannel`.
//
// Reports go to the delegate on the main queue. The pay reports should carry "order_id" = the
// `gameOrderSn` of the order they belong to, so that the core can tell which order was paid;
// a report without it is taken for the order last handed to `kxjhChannel_superOrder`.
class KXJHLightChannel {
public:
    virtual ~KXJHLightChannel() = default;
    virtual void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> delegate) = 0;
    // The channel platform id ("256").
    virtual std::string platformId() const = 0;
    // The channel server's "/login/index" and "/order/index" addresses.
    virtual std::string loginUrl() const = 0;
    virtual std::string orderUrl() const = 0;
    // Opens the account sign-in window; success later reports
    // `kxjhChannel_LightGetChannelLoginCallBack` with {"token", "uid", "channel_code"}.
    virtual void kxjhChannel_lightLoginStart() = 0;
    // Reports `kxjhChannel_getUpdateRoleCallBack`, then hands the role to the account service.
    virtual void kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo& role) = 0;
    // Opens the account pay sheet; reports exactly one of the two pay callbacks, or nothing when
    // the player closes the sheet.
    virtual void kxjhChannel_superOrder(const KXJHChannelOrderInfo& order) = 0;
    // Signs out of the account service and reports `kxjhChannel_logOutCallBack` synchronously.
    virtual void kxjhChannel_logout() = 0;
    // Launches the account façade.
    virtual bool applicationDidFinishLaunchingWithOptions(const plat::Json& options) = 0;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    virtual bool applicationHandleOpenURL(const std::string& /*url*/) { return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(const std::string& /*url*/,
                                                               const std::string& /*source*/,
                                                               const plat::Json& /*annotation*/) {
        return false;
    }
    virtual bool applicationOpenURLOptions(const std::string& /*url*/, const plat::Json& /*options*/) { return false; }
};

// The channel transport's form POST. Completions arrive on the URL loader's delegate queue:
// `success` with the parsed reply (null when the body was not JSON), `failure` with the text of
// a transport failure.
class SKXJHChannelTransport {
public:
    using Success = std::function<void(const plat::Json& reply)>;
    using Failure = std::function<void(const std::string& text)>;
    virtual ~SKXJHChannelTransport() = default;
    virtual void post(const std::string& url, const plat::Json& params, Success success, Failure failure) = 0;
};

// Shows the start-up notice from the whole "/init" reply; called on the main queue.
using KXJHInitNoticePresenter = std::function<void(const plat::Json& reply)>;

// The channel core's own pop-ups, each presented on the main queue by its view (installed at
// start-up; tests install recorders).
// Consent dialog: body text, then agree, refuse, privacy-link and agreement-link actions.
using KXJHConsentPresenter =
    std::function<void(const std::string& content, std::function<void()> sure, std::function<void()> cancel,
                       std::function<void()> privateAction, std::function<void()> delegateAction)>;
// Age notice: the "data" of a "/notice/index" reply.
using KXJHAgeNoticePresenter = std::function<void(const plat::Json& data)>;
// Sub-account chooser for a platform id; `enter` receives (channel token, channel user id).
using KXJHEnterGamePresenter =
    std::function<void(const std::string& platformId,
                       std::function<void(const std::string& token, const std::string& superUserId)> enter)>;
// Channel web pay sheet for (product name, amount, channel order id); `payBlock` receives "1" for
// a paid order and any other text otherwise. The block is bound to the signed-in session the order
// was made in, and the sheet closes, its alerts with it, when that session ends
// (platform/dispatch/session.h): an order of a player who signed out is told to nobody.
using KXJHPayPresenter =
    std::function<void(const std::string& goodName, const std::string& money, const std::string& orderId,
                       std::function<void(const std::string& result)> payBlock)>;
