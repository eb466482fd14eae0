#include "channel/core_entity.h"

#include <algorithm>
#include <mutex>

#include "channel/channel_settings.h"
#include "channel/device_code.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"

namespace {

// Until the account adapter is installed: the platform id and addresses, a sign-out that reports
// at once (so the page still gets its answer), and nothing else.
class QuietLightChannel final : public KXJHLightChannel {
public:
    void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> delegate) override { delegate_ = std::move(delegate); }
    std::string platformId() const override { return "256"; }
    std::string loginUrl() const override { return SKXJHChannelURL("/login/index"); }
    std::string orderUrl() const override { return SKXJHChannelURL("/order/index"); }
    bool applicationDidFinishLaunchingWithOptions(const plat::Json&) override { return true; }
    void kxjhChannel_lightLoginStart() override { plat::logWarning("channel", "no account adapter: sign-in window not shown"); }
    void kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo&) override {}
    void kxjhChannel_superOrder(const KXJHChannelOrderInfo&) override {
        plat::logWarning("channel", "no account adapter: pay sheet not shown");
    }
    void kxjhChannel_logout() override {
        if (auto delegate = delegate_.lock()) delegate->kxjhChannel_logOutCallBack("success");
    }

private:
    std::weak_ptr<KXJHLightChannelDelegate> delegate_;
};

struct Neighbours {
    std::mutex mutex;
    std::shared_ptr<ZIRCoreEntity> instance;
    std::shared_ptr<KXJHLightChannel> lightChannel;
    std::shared_ptr<KXPropsSDKFacade> props;
    KXJHInitNoticePresenter noticePresenter;
    KXJHConsentPresenter consentPresenter;
    KXJHAgeNoticePresenter ageNoticePresenter;
    KXJHEnterGamePresenter enterGamePresenter;
    KXJHPayPresenter payPresenter;
    ZIRCoreEntity::ActionObserver actionObserver;
};
Neighbours& neighbours() {
    static Neighbours n;
    return n;
}

template <class T>
T neighbour(T Neighbours::*member) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    return n.*member;
}

template <class T>
void setNeighbour(T Neighbours::*member, T value) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.*member = std::move(value);
}

KXJHInitNoticePresenter noticePresenter() { return neighbour(&Neighbours::noticePresenter); }

// "%@" of the value is present and neither empty nor "(null)".
bool isPresentText(const plat::Json* value) {
    if (value == nullptr || value->is_null()) return false;
    const std::string text = plat::describe(value);
    return !text.empty() && text != "(null)";
}

}  // namespace

// ---- Shared instance and neighbours ------------------------------------------------------------

std::shared_ptr<ZIRCoreEntity> ZIRCoreEntity::sharedInstance() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    if (!n.instance) n.instance = std::shared_ptr<ZIRCoreEntity>(new ZIRCoreEntity());
    return n.instance;
}

void ZIRCoreEntity::resetForTesting() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.instance.reset();
    n.lightChannel.reset();
    n.props.reset();
    n.noticePresenter = nullptr;
    n.consentPresenter = nullptr;
    n.ageNoticePresenter = nullptr;
    n.enterGamePresenter = nullptr;
    n.payPresenter = nullptr;
    n.actionObserver = nullptr;
}

void ZIRCoreEntity::setLightChannel(std::shared_ptr<KXJHLightChannel> adapter) {
    setNeighbour(&Neighbours::lightChannel, std::move(adapter));
}

std::shared_ptr<KXJHLightChannel> ZIRCoreEntity::lightChannel() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    if (!n.lightChannel) n.lightChannel = std::make_shared<QuietLightChannel>();
    return n.lightChannel;
}

void ZIRCoreEntity::setPropsSDK(std::shared_ptr<KXPropsSDKFacade> props) { setNeighbour(&Neighbours::props, std::move(props)); }

std::shared_ptr<KXPropsSDKFacade> ZIRCoreEntity::propsSDK() { return neighbour(&Neighbours::props); }

void ZIRCoreEntity::setConsentPresenter(KXJHConsentPresenter p) { setNeighbour(&Neighbours::consentPresenter, std::move(p)); }
void ZIRCoreEntity::setAgeNoticePresenter(KXJHAgeNoticePresenter p) { setNeighbour(&Neighbours::ageNoticePresenter, std::move(p)); }
void ZIRCoreEntity::setEnterGamePresenter(KXJHEnterGamePresenter p) { setNeighbour(&Neighbours::enterGamePresenter, std::move(p)); }
void ZIRCoreEntity::setPayPresenter(KXJHPayPresenter p) { setNeighbour(&Neighbours::payPresenter, std::move(p)); }
void ZIRCoreEntity::setActionObserverForTesting(ActionObserver o) { setNeighbour(&Neighbours::actionObserver, std::move(o)); }

KXJHConsentPresenter ZIRCoreEntity::consentPresenter() { return neighbour(&Neighbours::consentPresenter); }
KXJHAgeNoticePresenter ZIRCoreEntity::ageNoticePresenter() { return neighbour(&Neighbours::ageNoticePresenter); }
KXJHEnterGamePresenter ZIRCoreEntity::enterGamePresenter() { return neighbour(&Neighbours::enterGamePresenter); }
KXJHPayPresenter ZIRCoreEntity::payPresenter() { return neighbour(&Neighbours::payPresenter); }

void ZIRCoreEntity::observeAction(const char* action, const std::string& text) {
    if (auto observer = neighbour(&Neighbours::actionObserver)) observer(action, text);
}

void ZIRCoreEntity::setInitNoticePresenter(KXJHInitNoticePresenter presenter) {
    setNeighbour(&Neighbours::noticePresenter, std::move(presenter));
}

// ---- Host --------------------------------------------------------------------------------------

void ZIRCoreEntity::kxjh_setStartLoginListener(const std::shared_ptr<ZIRCoreEntityDelegate>& host) {
    delegate_ = host;
    lightChannel()->setDelegate(weak_from_this());
    if (auto props = propsSDK()) props->setDelegate(weak_from_this());
}

// ---- Start-up ----------------------------------------------------------------------------------

bool ZIRCoreEntity::applicationDidFinishLaunchingWithOptions(const plat::Json& options) {
    auto adapter = lightChannel();
    platform_id = adapter->platformId();
    if (auto props = propsSDK()) props->props_initDatasWithDevicesInfo(KXJHUUID::uuidForDevice(), platform_id);
    initBaseDatas();
    initSDKByLogin(false);
    adapter->applicationDidFinishLaunchingWithOptions(options);
    return true;
}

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
    return std::min<plat::Duration>(std::chrono::seconds(1) * (1 << doublings), std::chrono::seconds(60));
}

void ZIRCoreEntity::initSDKByLogin(bool byLogin) { sendInit(byLogin, 0); }

void ZIRCoreEntity::sendInit(bool byLogin, int failures) {
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    tool_.kxSetNoticeViewWithPlatform_ID(
        platform_id,
        [weak, byLogin](const plat::Json& reply) {
            // On the delegate queue: the reply is handled on the main queue, where the state lives.
            plat::DispatchQueue::main().async([weak, reply, byLogin] {
                if (auto self = weak.lock()) self->handleInitReply(reply, byLogin);
            });
        },
        [weak, byLogin, failures](const std::string& text) {
            const int count = failures + 1;
            const plat::Duration delay = initRetryDelay(count);
            plat::logInfo("channel", "/init failed (" + text + "), sending again in " +
                                         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s");
            plat::DispatchQueue::main().asyncAfter(delay, [weak, byLogin, count] {
                if (auto self = weak.lock()) self->sendInit(byLogin, count);
            });
        });
}

void ZIRCoreEntity::handleInitReply(const plat::Json& reply, bool byLogin) {
    initCode = 200;
    if (plat::describeAt(reply, "data.extend_status") == "1") {
        if (!byLogin) extend_status = "1";
        else openEnterView();
        return;
    }
    if (byLogin) return;
    const plat::Json* notice = plat::findKeyPath(reply, "data.notice_data");
    if (notice == nullptr || !(notice->is_object() || notice->is_array()) || notice->empty()) return;
    if (!notice->is_object() || !isPresentText(plat::findKey(*notice, "notice_title"))) return;
    if (auto present = noticePresenter()) present(reply);
    else plat::logWarning("channel", "start-up notice arrived but no notice presenter is installed");
}

// ---- Application events --------------------------------------------------------------------------

void ZIRCoreEntity::applicationWillResignActive() { lightChannel()->applicationWillResignActive(); }
void ZIRCoreEntity::applicationDidEnterBackground() { lightChannel()->applicationDidEnterBackground(); }
void ZIRCoreEntity::applicationWillEnterForeground() { lightChannel()->applicationWillEnterForeground(); }
void ZIRCoreEntity::applicationDidBecomeActive() { lightChannel()->applicationDidBecomeActive(); }
void ZIRCoreEntity::applicationWillTerminate() { lightChannel()->applicationWillTerminate(); }

bool ZIRCoreEntity::applicationHandleOpenURL(const std::string& url) { return lightChannel()->applicationHandleOpenURL(url); }

bool ZIRCoreEntity::applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& source,
                                                                  const plat::Json& annotation) {
    return lightChannel()->applicationOpenURLSourceApplicationAnnotation(url, source, annotation);
}

bool ZIRCoreEntity::applicationOpenURLOptions(const std::string& url, const plat::Json& options) {
    return lightChannel()->applicationOpenURLOptions(url, options);
}

// ---- Re-entry guards ------------------------------------------------------------------------------

bool ZIRCoreEntity::enterGuard(bool ZIRCoreEntity::*flag, plat::Duration delay) {
    if (this->*flag) return false;
    this->*flag = true;
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    plat::DispatchQueue::main().asyncAfter(delay, [weak, flag] {
        if (auto self = weak.lock()) (*self).*flag = false;
    });
    return true;
}
