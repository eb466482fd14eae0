#pragma once
// The channel core: one object for the life of the process that holds the sign-in state, is the
// only caller of the account adapter and the props façade and the only receiver of their
// results. The host registers as its delegate; the application delegate forwards events to it.
//
// Threads: every operation is called on the main queue, and all state lives there. Replies of
// the channel transport arrive on the URL loader's delegate queue and hop to the main queue
// before they touch state, so no field is shared between threads.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/channel_interfaces.h"
#include "channel/skxjh_tool.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/json.h"
#include "props/core/role_model.h"

class ZIRCoreEntity;

// The flows behind the page actions and the adapter's and props façade's callbacks (sign-in,
// role report and order, sign-out and mall openers). They are installed by their own parts; the
// core applies the re-entry guards before it calls them.
class ZIRCorePageFlows {
public:
    virtual ~ZIRCorePageFlows() = default;
    virtual void lightLoginStart(ZIRCoreEntity&) {}
    virtual void superRoleUpdate(ZIRCoreEntity&, const std::string& /*roleText*/) {}
    virtual void superOrder(ZIRCoreEntity&, const std::string& /*orderText*/) {}
    virtual void logout(ZIRCoreEntity&) {}
    virtual void openGmShop(ZIRCoreEntity&) {}
    virtual void openResourceStore(ZIRCoreEntity&) {}
    virtual void openSuperDiscount(ZIRCoreEntity&) {}
    virtual void channelLoginCallBack(ZIRCoreEntity&, const plat::Json& /*dic*/) {}
    virtual void channelUpdateRoleCallBack(ZIRCoreEntity&, const plat::Json& /*dic*/) {}
    virtual void channelPaySuccessCallBack(ZIRCoreEntity&, const plat::Json& /*dic*/) {}
    virtual void channelPayFailCallBack(ZIRCoreEntity&, const plat::Json& /*dic*/) {}
    virtual void channelLogOutCallBack(ZIRCoreEntity&, const std::string& /*status*/) {}
    virtual void propsOrder(ZIRCoreEntity&, const std::string& /*orderText*/) {}
    virtual void propsRechargeCallBack(ZIRCoreEntity&, const std::string& /*text*/) {}
    // An "/init" sent by sign-in answered "extend_status" "1": the sub-account chooser opens.
    virtual void openSubAccountChooser(ZIRCoreEntity&) {}
};

class ZIRCoreEntity final : public KXJHLightChannelDelegate,
                            public KXPropsSDKDelegate,
                            public std::enable_shared_from_this<ZIRCoreEntity> {
public:
    static std::shared_ptr<ZIRCoreEntity> sharedInstance();
    // Drops the shared instance (and with it every pending retry and guard reset).
    static void resetForTesting();

    // ---- Neighbours (installed at start-up; tests install doubles) ----
    static void setLightChannel(std::shared_ptr<KXJHLightChannel> adapter);
    static std::shared_ptr<KXJHLightChannel> lightChannel();
    static void setPropsSDK(std::shared_ptr<KXPropsSDKFacade> props);
    static std::shared_ptr<KXPropsSDKFacade> propsSDK();
    static void setPageFlows(std::shared_ptr<ZIRCorePageFlows> flows);
    static void setInitNoticePresenter(KXJHInitNoticePresenter presenter);

    // ---- Host ----
    // Stores the host and makes the core the delegate of the adapter and the props façade.
    void kxjh_setStartLoginListener(const std::shared_ptr<ZIRCoreEntityDelegate>& host);
    std::shared_ptr<ZIRCoreEntityDelegate> delegate() const { return delegate_.lock(); }

    // ---- Start-up ----
    bool applicationDidFinishLaunchingWithOptions(const plat::Json& options);
    void initBaseDatas();
    // Posts "/init". A transport failure sends it again after a pause that grows from 1 s to 60 s.
    void initSDKByLogin(bool byLogin);

    // ---- Application events ----
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    bool applicationHandleOpenURL(const std::string& url);
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& source,
                                                       const plat::Json& annotation);
    bool applicationOpenURLOptions(const std::string& url, const plat::Json& options);

    // ---- Page actions (each behind its re-entry guard) ----
    void kxjh_lightLoginStart();
    void kxjh_superRoleUpdate(const std::string& roleText);
    void kxjh_superOrder(const std::string& orderText);
    void kxjh_logout();
    void kxjh_openGmShop();
    void kxjh_openResourceStore();
    void kxjh_openSuperDiscount();

    // ---- KXJHLightChannelDelegate / KXPropsSDKDelegate ----
    void kxjhChannel_LightGetChannelLoginCallBack(const plat::Json& dic) override;
    void kxjhChannel_getUpdateRoleCallBack(const plat::Json& dic) override;
    void kxjhChannel_getPaySuccessCallBack(const plat::Json& dic) override;
    void kxjhChannel_getPayFailCallBack(const plat::Json& dic) override;
    void kxjhChannel_logOutCallBack(const std::string& status) override;
    void props_order(const std::string& orderText) override;
    void props_rechargeCallBack(const std::string& text) override;

    // ---- State (main queue) ----
    std::string platform_id;
    std::optional<std::string> super_user_id;
    std::optional<std::string> roleLevel;
    plat::Json rolesurperdic;
    plat::Json loginResponse;
    int initCode = 0;
    std::optional<std::string> extend_status;
    std::optional<KXJSuperRoleModel> roleModel;
    std::optional<KXJVeyPayModel> payModel;
    SKXJHTool& tool() { return tool_; }

    bool isLogin = false;
    bool isRoleReport = false;
    bool isPayData = false;
    bool isOpenGiftProps = false;
    bool isOpenHallProps = false;
    bool isOpenDiscountProps = false;
    bool isStartTimer = false;

    // The pause before the next "/init" after a transport failure (1 s, doubling up to 60 s).
    static plat::Duration initRetryDelay(int failures);

private:
    ZIRCoreEntity() = default;
    // Sets `flag`, and clears it after `delay` on the main queue; false when it was already set.
    bool enterGuard(bool ZIRCoreEntity::*flag, plat::Duration delay);
    void handleInitReply(const plat::Json& reply, bool byLogin);
    void sendInit(bool byLogin, int failures);

    std::weak_ptr<ZIRCoreEntityDelegate> delegate_;
    SKXJHTool tool_;
};
