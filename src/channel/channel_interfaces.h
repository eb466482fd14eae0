#pragma once
// The protocols the channel core meets its neighbours through: the host's callbacks, the account
// adapter, the props façade, the channel transport and the start-up notice. The account adapter
// and the props façade are installed by their own subsystems; until then quiet stand-ins answer.
#include <functional>
#include <memory>
#include <string>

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

// What the channel core asks of the account adapter `libKXJHLightChannel`.
class KXJHLightChannel {
public:
    virtual ~KXJHLightChannel() = default;
    virtual void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> delegate) = 0;
    // The channel platform id ("256").
    virtual std::string platformId() const = 0;
    // Launches the account façade.
    virtual bool applicationDidFinishLaunchingWithOptions(const plat::Json& options) = 0;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    virtual bool applicationHandleOpenURL(const std::string& /*url*/) { return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(const std::string& /*url*/, const std::string& /*source*/,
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
using KXJHEnterGamePresenter = std::function<void(
    const std::string& platformId, std::function<void(const std::string& token, const std::string& superUserId)> enter)>;
// Channel web pay sheet for (product name, amount, channel order id); `payBlock` receives "1" for
// a paid order and any other text otherwise.
using KXJHPayPresenter = std::function<void(const std::string& goodName, const std::string& money, const std::string& orderId,
                                            std::function<void(const std::string& result)> payBlock)>;
