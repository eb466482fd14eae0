/*
 * Holds the channel core's shared instance, the slots for the services around it, its start-up and
 * its event forwarding. Launch takes the platform id from the account adapter, clears the flags,
 * posts "/init" and then launches the adapter; a failed "/init" schedules the next attempt, and a
 * reply ends the chain in `handleInitReply`. Services are fetched from their slots when needed,
 * not stored in the core. Delayed work and replies hold the core weakly, so they lapse once it is
 * gone. Adapter and props façade must be installed before the host registers, because registration
 * is what gives them their delegate.
 */
#include "channel/core_entity.h"

#include <algorithm>
#include <mutex>

#include "channel/channel_settings.h"
#include "channel/device_code.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

// Until the account adapter is installed: the platform id and addresses, a sign-out that reports
// at once (so the page still gets its answer), and nothing else.
class QuietLightChannel final : public KXJHLightChannel {
public:
    void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> delegate) override { delegate_ = std::move(delegate); }
    std::string platformId() const override { return "256"; }
    // Both addresses are built from the settings on each call, so a base address changed later is
    // followed.
    std::string loginUrl() const override { return SKXJHChannelURL("/login/index"); }
    std::string orderUrl() const override { return SKXJHChannelURL("/order/index"); }
    bool applicationDidFinishLaunchingWithOptions(const plat::Json&) override { return true; }
    void kxjhChannel_lightLoginStart() override {
        plat::logWarning("channel", "no account adapter: sign-in window not shown");
    }
    void kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo&) override {}
    void kxjhChannel_superOrder(const KXJHChannelOrderInfo&) override {
        plat::logWarning("channel", "no account adapter: pay sheet not shown");
    }
    void kxjhChannel_logout() override {
        // Reports before returning to the caller; if the delegate is already gone, nobody is told.
        if (auto delegate = delegate_.lock()) delegate->kxjhChannel_logOutCallBack("success");
    }

private:
    // Weak, so that the adapter does not keep the core alive after the shared instance is dropped.
    std::weak_ptr<KXJHLightChannelDelegate> delegate_;
};

// Made on first use (by `sharedInstance`, which may reach the private constructor).
plat::ServiceSlot<std::shared_ptr<ZIRCoreEntity>> instanceSlot{"channel core", {}, plat::StandIn::RealDefault};
plat::ServiceSlot<ZIRCoreEntity::ActionObserver> actionObserverSlot{
    "channel action observer", {}, plat::StandIn::RealDefault};

// The services the core reaches; the program's composition root installs them.
plat::ServiceSlot<std::shared_ptr<KXJHLightChannel>> lightChannelSlot{
    "account adapter", [] { return std::shared_ptr<KXJHLightChannel>(std::make_shared<QuietLightChannel>()); }};
plat::ServiceSlot<std::shared_ptr<KXPropsSDKFacade>> propsSlot{"props façade"};
plat::ServiceSlot<KXJHInitNoticePresenter> noticePresenterSlot{"start-up notice presenter"};
plat::ServiceSlot<KXJHConsentPresenter> consentPresenterSlot{"consent presenter"};
plat::ServiceSlot<KXJHAgeNoticePresenter> ageNoticePresenterSlot{"age notice presenter"};
plat::ServiceSlot<KXJHEnterGamePresenter> enterGamePresenterSlot{"sub-account chooser presenter"};
plat::ServiceSlot<KXJHPayPresenter> payPresenterSlot{"web pay sheet presenter"};

KXJHInitNoticePresenter noticePresenter() { return noticePresenterSlot.get(); }

// "%@" of the value is present and neither empty nor "(null)".
bool isPresentText(const plat::Json* value) {
    // A missing key and a JSON null are ruled out before the value is turned into text; other
    // types are judged by that text, so the value need not be a string.
    if (value == nullptr || value->is_null()) return false;
    const std::string text = plat::describe(value);
    return !text.empty() && text != "(null)";
}

}  // namespace

// ---- Shared instance and neighbours ------------------------------------------------------------

std::shared_ptr<ZIRCoreEntity> ZIRCoreEntity::sharedInstance() {
    std::shared_ptr<ZIRCoreEntity> core;
    instanceSlot.update([&](std::shared_ptr<ZIRCoreEntity>& made) {
        // Plain `new`, because `make_shared` cannot reach the private constructor. Handing the
        // object to a `shared_ptr` also sets up `weak_from_this`, which the retries, guards and
        // delegate registration depend on.
        if (!made) made = std::shared_ptr<ZIRCoreEntity>(new ZIRCoreEntity());
        core = made;
    });
    return core;
}

void ZIRCoreEntity::resetForTesting() {
    // A core made after this has no host and the service slots are back at their defaults, so a
    // test must install its doubles and register the host again.
    instanceSlot.reset();
    actionObserverSlot.reset();
    lightChannelSlot.reset();
    propsSlot.reset();
    noticePresenterSlot.reset();
    consentPresenterSlot.reset();
    ageNoticePresenterSlot.reset();
    enterGamePresenterSlot.reset();
    payPresenterSlot.reset();
}

// Does not pass on the delegate: an adapter installed after `kxjh_setStartLoginListener` reports
// to nobody until the host registers again. The same holds for `setPropsSDK`.
void ZIRCoreEntity::setLightChannel(std::shared_ptr<KXJHLightChannel> adapter) {
    lightChannelSlot.install(std::move(adapter));
}
std::shared_ptr<KXJHLightChannel> ZIRCoreEntity::lightChannel() { return lightChannelSlot.get(); }
void ZIRCoreEntity::setPropsSDK(std::shared_ptr<KXPropsSDKFacade> props) { propsSlot.install(std::move(props)); }
std::shared_ptr<KXPropsSDKFacade> ZIRCoreEntity::propsSDK() { return propsSlot.get(); }

void ZIRCoreEntity::setConsentPresenter(KXJHConsentPresenter p) { consentPresenterSlot.install(std::move(p)); }
void ZIRCoreEntity::setAgeNoticePresenter(KXJHAgeNoticePresenter p) { ageNoticePresenterSlot.install(std::move(p)); }
void ZIRCoreEntity::setEnterGamePresenter(KXJHEnterGamePresenter p) { enterGamePresenterSlot.install(std::move(p)); }
void ZIRCoreEntity::setPayPresenter(KXJHPayPresenter p) { payPresenterSlot.install(std::move(p)); }
void ZIRCoreEntity::setActionObserverForTesting(ActionObserver o) { actionObserverSlot.install(std::move(o)); }

KXJHConsentPresenter ZIRCoreEntity::consentPresenter() { return consentPresenterSlot.get(); }
KXJHAgeNoticePresenter ZIRCoreEntity::ageNoticePresenter() { return ageNoticePresenterSlot.get(); }
KXJHEnterGamePresenter ZIRCoreEntity::enterGamePresenter() { return enterGamePresenterSlot.get(); }
KXJHPayPresenter ZIRCoreEntity::payPresenter() { return payPresenterSlot.get(); }

void ZIRCoreEntity::observeAction(const char* action, const std::string& text) {
    // The observer is normally empty; it is fetched once, so the one tested is the one called.
    if (const ActionObserver observer = actionObserverSlot.get()) observer(action, text);
}

void ZIRCoreEntity::setInitNoticePresenter(KXJHInitNoticePresenter presenter) {
    noticePresenterSlot.install(std::move(presenter));
}

// ---- Host --------------------------------------------------------------------------------------

void ZIRCoreEntity::kxjh_setStartLoginListener(const std::shared_ptr<ZIRCoreEntityDelegate>& host) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Kept weakly: the host must be owned elsewhere, and `delegate()` gives null once it is gone.
    delegate_ = host;
    lightChannel()->setDelegate(weak_from_this());
    if (auto props = propsSDK()) props->setDelegate(weak_from_this());
}

// ---- Start-up ----------------------------------------------------------------------------------

bool ZIRCoreEntity::applicationDidFinishLaunchingWithOptions(const plat::Json& options) {
    auto adapter = lightChannel();
    // Must come first: the props façade on the next line and the "/init" request both send this
    // id.
    platform_id = adapter->platformId();
    if (auto props = propsSDK()) props->props_initDatasWithDevicesInfo(KXJHUUID::uuidForDevice(), platform_id);
    // Clears the flags before the first request goes out, so a launch starts with no guard set.
    initBaseDatas();
    initSDKByLogin(false);
    // The adapter's own answer is dropped; launch reports true whatever it returns.
    adapter->applicationDidFinishLaunchingWithOptions(options);
    return true;
}

// Resets the flags alone. Records such as `super_user_id`, `roleModel` and `loginResponse` keep
// their values, so this is no substitute for `clearSignInState`.
void ZIRCoreEntity::initBaseDatas() {
    isLogin = false;
    isRoleReport = false;
    isPayData = false;
    isOpenGiftProps = false;
    isOpenHallProps = false;
    isOpenDiscountProps = false;
    isStartTimer = false;
}

plat::Duration ZIRCoreEntity::initRetryDelay(int failures) {
    // 1 s, 2 s, 4 s ... held at 60 s: an offline device keeps trying without spinning.
    const int doublings = std::clamp(failures - 1, 0, 6);
    // Failure 1 gives 1 s, failure 4 gives 8 s, and failure 7 gives 64 s, cut to 60 s. The clamp
    // also bounds the shift, which would otherwise overflow on a device that stays offline, and
    // treats a count of 0 like 1.
    return std::min<plat::Duration>(std::chrono::seconds(1) * (1 << doublings), std::chrono::seconds(60));
}

// Each call starts its own chain with the failure count at zero, so the first retry comes after 1
// s again.
void ZIRCoreEntity::initSDKByLogin(bool byLogin) { sendInit(byLogin, 0); }

void ZIRCoreEntity::sendInit(bool byLogin, int failures) {
    // The request and its retries may outlive the core; a strong reference here would keep a
    // dropped core alive and posting.
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    tool_.kxSetNoticeViewWithPlatform_ID(
        platform_id,
        // Answered on the delegate queue: the reply is handled on the main queue, where the state lives.
        plat::weaklyOnMain(
            weak, [byLogin](ZIRCoreEntity& self, const plat::Json& reply) { self.handleInitReply(reply, byLogin); }),
        [weak, byLogin, failures](const std::string& text) {
            // The count travels in the closures, not in a member, so this block touches no state
            // of the core and needs no hop to the main queue; the retry itself runs there. There
            // is no upper limit on attempts.
            const int count = failures + 1;
            const plat::Duration delay = initRetryDelay(count);
            plat::logInfo("channel",
                          "/init failed (" + text + "), sending again in " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s");
            plat::DispatchQueue::main().asyncAfter(
                delay, plat::weakly(weak, [byLogin, count](ZIRCoreEntity& self) { self.sendInit(byLogin, count); }));
        });
}

void ZIRCoreEntity::handleInitReply(const plat::Json& reply, bool byLogin) {
    // Set before the content is looked at, so it says that a reply arrived, not that it was
    // usable.
    initCode = 200;
    // With status "1" at launch the value is stored for later; after a sign-in the sub-account
    // chooser opens instead. Either way the notice is skipped, even if the reply carries one.
    if (plat::describeAt(reply, "data.extend_status") == "1") {
        if (!byLogin)
            extend_status = "1";
        else
            openEnterView();
        return;
    }
    // The notice belongs to launch; a request made by a sign-in stops here.
    if (byLogin) return;
    const plat::Json* notice = plat::findKeyPath(reply, "data.notice_data");
    if (notice == nullptr || !(notice->is_object() || notice->is_array()) || notice->empty()) return;
    // A non-empty array passes the check above but ends here, as does an object whose
    // "notice_title" is missing, null or empty. What remains is an object with a title to show.
    if (!notice->is_object() || !isPresentText(plat::findKey(*notice, "notice_title"))) return;
    // The presenter gets the whole reply, not just "data.notice_data".
    if (auto present = noticePresenter())
        present(reply);
    else
        plat::logWarning("channel", "start-up notice arrived but no notice presenter is installed");
}

// ---- Application events --------------------------------------------------------------------------

void ZIRCoreEntity::applicationWillResignActive() { lightChannel()->applicationWillResignActive(); }
// These events look the adapter up each time, so they reach the one installed at that moment; an
// adapter that does not override them ignores them.
void ZIRCoreEntity::applicationDidEnterBackground() { lightChannel()->applicationDidEnterBackground(); }
void ZIRCoreEntity::applicationWillEnterForeground() { lightChannel()->applicationWillEnterForeground(); }
void ZIRCoreEntity::applicationDidBecomeActive() { lightChannel()->applicationDidBecomeActive(); }
void ZIRCoreEntity::applicationWillTerminate() { lightChannel()->applicationWillTerminate(); }

bool ZIRCoreEntity::applicationHandleOpenURL(const std::string& url) {
    return lightChannel()->applicationHandleOpenURL(url);
}

bool ZIRCoreEntity::applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& source,
                                                                  const plat::Json& annotation) {
    return lightChannel()->applicationOpenURLSourceApplicationAnnotation(url, source, annotation);
}

bool ZIRCoreEntity::applicationOpenURLOptions(const std::string& url, const plat::Json& options) {
    return lightChannel()->applicationOpenURLOptions(url, options);
}

// ---- Re-entry guards ------------------------------------------------------------------------------

bool ZIRCoreEntity::enterGuard(bool ZIRCoreEntity::*flag, plat::Duration delay) {
    // A refused call does not extend the wait: with a 3 s delay, a press at 0 s passes, one at 2 s
    // is refused, and the flag clears at 3 s, counted from the first press.
    if (this->*flag) return false;
    this->*flag = true;
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    // The closure carries a pointer to member, not the flag's address, so the flag is reached only
    // through a core that is still alive. Nothing cancels this timer, and it clears the flag even
    // if `initBaseDatas` has done so already.
    plat::DispatchQueue::main().asyncAfter(delay,
                                           plat::weakly(weak, [flag](ZIRCoreEntity& self) { self.*flag = false; }));
    return true;
}
