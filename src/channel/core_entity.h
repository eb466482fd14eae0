#pragma once
// The channel core: one object for the life of the process that holds the sign-in state, is the
// only caller of the account adapter and the props façade and the only receiver of their
// results. The host registers as its delegate; the application delegate forwards events to it.
//
// Threads: every operation is called on the main queue, and all state lives there. Replies of
// the channel transport arrive on the URL loader's delegate queue and hop to the main queue
// before they touch state, so no field is shared between threads. The one exception is the props
// façade's role update, which receives a copy of the accepted record on the reply queue.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "channel/channel_interfaces.h"
#include "channel/channel_models.h"
#include "channel/skxjh_tool.h"
#include "kit/role_model.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/json.h"

namespace plat {
class Button;
}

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
    static void setInitNoticePresenter(KXJHInitNoticePresenter presenter);
    static void setConsentPresenter(KXJHConsentPresenter presenter);
    static void setAgeNoticePresenter(KXJHAgeNoticePresenter presenter);
    static void setEnterGamePresenter(KXJHEnterGamePresenter presenter);
    static void setPayPresenter(KXJHPayPresenter presenter);
    // Sees each page action that passed its re-entry guard, with the text it carries: "login",
    // "role", "order", "logout", "gift", "hall", "discount" (tests of the bridge).
    using ActionObserver = std::function<void(const std::string& action, const std::string& text)>;
    static void setActionObserverForTesting(ActionObserver observer);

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

    // ---- Sign-in (core_signin.cpp) ----
    // The page's "login": 3 s guard, the age badge, then the consent gate.
    void kxjh_lightLoginStart();
    void kxjh_lightLoginWithGameId(const std::string& gameId);
    // The consent gate, then the account sign-in window.
    void platformLogin();
    // Posts "/login/index" to `url` and answers the host with the channel sign-in.
    void kxjh_superLoginCallBackWithGame_id(const std::string& game_id, const std::string& token,
                                            const std::string& platformId, const std::string& uid,
                                            const std::string& channel_code, const std::string& url);
    // Now shifted by the offsets in the Gregorian calendar, as whole Unix seconds.
    static std::string zfmGetExpectTimestamp(int year, int month, int day);
    // Decimal Unix seconds as the local date "yyyy-MM-dd".
    static std::string getTimeFromTimestamp(const std::string& timestamp);
    // The birthday every sign-in answer carries (19 years, 2 months and 1 day ago).
    static std::string birthday();
    // "/login/enter"; answers `canEnterListenCallBack` with "1" or "0".
    void kxjh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName);
    // The sub-account chooser.
    void openEnterView();
    // The sign-in error alert's text for a "200" answer without a usable user id or token
    // (a token of 5 characters or fewer): handled as a failed sign-in.
    static constexpr const char* kUnusableSignInText = "登录信息无效，请重新登录";

    // ---- Role report and order (core_order.cpp) ----
    void kxjh_superRoleUpdate(const std::string& roleText);
    // `ended` hears once when the purchase is over (see KXJHPurchase). While one is pending (its
    // channel order in flight or its sheet open) a new order is refused before anything is sent.
    void kxjh_superOrder(const std::string& orderText, KXJHPurchase::Ended ended = {});
    // Told when an order is refused because another purchase is pending.
    static constexpr const char* kPurchaseBusyText = "已有订单正在支付，请稍后再试";
    // Told when the channel order's answer is lost and the transport has no text of its own.
    static constexpr const char* kOrderFailedText = "下单失败，请稍后重试";

    // ---- Sign-out, mall openers, age badge (core_signout.cpp) ----
    void kxjh_logout();
    void kxjh_openGmShop();
    void kxjh_openResourceStore();
    void kxjh_openSuperDiscount();
    // Places the age badge from "age" and "position" of "KXJHPLIST".
    void setAgeButton();
    // The badge's action: fetches the age notice and shows it.
    void ageBtnClick();
    // The badge, created on first use.
    const std::shared_ptr<plat::Button>& ageBtn();
    // The badge image for an "age" value.
    static std::string ageBadgeImageName(const std::string& age);

    // ---- KXJHLightChannelDelegate / KXPropsSDKDelegate ----
    void kxjhChannel_LightGetChannelLoginCallBack(const plat::Json& dic) override;
    void kxjhChannel_getUpdateRoleCallBack(const plat::Json& dic) override;
    void kxjhChannel_getPaySuccessCallBack(const plat::Json& dic) override;
    void kxjhChannel_getPayFailCallBack(const plat::Json& dic) override;
    void kxjhChannel_logOutCallBack(const std::string& status) override;
    void props_order(const std::string& orderText, KXJHPurchase::Ended ended) override;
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
    SKXDetectParam& detect() { return detect_; }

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
    static KXJHConsentPresenter consentPresenter();
    static KXJHAgeNoticePresenter ageNoticePresenter();
    static KXJHEnterGamePresenter enterGamePresenter();
    static KXJHPayPresenter payPresenter();
    // Passes the page action to the test observer, if any.
    static void observeAction(const char* action, const std::string& text = {});
    void handleLoginReply(const plat::Json& reply);
    void presentSignInErrorAlert(const std::string& message);
    void sendSignInAnswer(const std::string& superUserId, const std::string& token);
    void handleRoleReply(const plat::Json& reply, KXJSuperRoleModel role, const plat::Json& params);
    void handleOrderReply(const plat::Json& reply, KXJVeyPayModel order, const plat::Json& params,
                          const std::shared_ptr<KXJHPurchase>& purchase);
    void routeOrder(const KXJVeyPayModel& order, const std::string& extendStatus, const plat::Json& reply,
                    const plat::Json& params, const std::shared_ptr<KXJHPurchase>& purchase);
    void clearSignInState();
    void takeAccountPayResult(bool paid, const plat::Json& dic);
    void reportPay(bool paid, const plat::Json& payResult);
    // Sets `flag`, and clears it after `delay` on the main queue; false when it was already set.
    bool enterGuard(bool ZIRCoreEntity::*flag, plat::Duration delay);
    void handleInitReply(const plat::Json& reply, bool byLogin);
    void sendInit(bool byLogin, int failures);

    std::weak_ptr<ZIRCoreEntityDelegate> delegate_;
    SKXJHTool tool_;
    SKXDetectParam detect_;
    std::shared_ptr<plat::Button> ageBtn_;
    // Pay results of the orders handed to the account pay sheet, by channel order id, captured
    // when each was routed (the newest last; a few are kept).
    std::deque<std::pair<std::string, plat::Json>> accountPayResults_;
    // The purchase under way, pending until it ends or nothing that may end it holds it.
    std::weak_ptr<KXJHPurchase> purchase_;
};
