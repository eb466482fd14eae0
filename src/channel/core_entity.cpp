#include "channel/core_entity.h"

#include <algorithm>
#include <mutex>

#include "channel/device_code.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"

namespace {

// Until the account adapter is installed: the platform id, and a launch that does nothing.
class QuietLightChannel final : public KXJHLightChannel {
public:
    void setDelegate(std::weak_ptr<KXJHLightChannelDelegate>) override {}
    std::string platformId() const override { return "256"; }
    bool applicationDidFinishLaunchingWithOptions(const plat::Json&) override { return true; }
};

struct Neighbours {
    std::mutex mutex;
    std::shared_ptr<ZIRCoreEntity> instance;
    std::shared_ptr<KXJHLightChannel> lightChannel;
    std::shared_ptr<KXPropsSDKFacade> props;
    std::shared_ptr<ZIRCorePageFlows> flows;
    KXJHInitNoticePresenter noticePresenter;
};
Neighbours& neighbours() {
    static Neighbours n;
    return n;
}

std::shared_ptr<ZIRCorePageFlows> flows() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    if (!n.flows) n.flows = std::make_shared<ZIRCorePageFlows>();
    return n.flows;
}

KXJHInitNoticePresenter noticePresenter() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    return n.noticePresenter;
}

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
    n.flows.reset();
    n.noticePresenter = nullptr;
}

void ZIRCoreEntity::setLightChannel(std::shared_ptr<KXJHLightChannel> adapter) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.lightChannel = std::move(adapter);
}

std::shared_ptr<KXJHLightChannel> ZIRCoreEntity::lightChannel() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    if (!n.lightChannel) n.lightChannel = std::make_shared<QuietLightChannel>();
    return n.lightChannel;
}

void ZIRCoreEntity::setPropsSDK(std::shared_ptr<KXPropsSDKFacade> props) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.props = std::move(props);
}

std::shared_ptr<KXPropsSDKFacade> ZIRCoreEntity::propsSDK() {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    return n.props;
}

void ZIRCoreEntity::setPageFlows(std::shared_ptr<ZIRCorePageFlows> pageFlows) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.flows = std::move(pageFlows);
}

void ZIRCoreEntity::setInitNoticePresenter(KXJHInitNoticePresenter presenter) {
    auto& n = neighbours();
    std::lock_guard lock(n.mutex);
    n.noticePresenter = std::move(presenter);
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
        else flows()->openSubAccountChooser(*this);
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

// ---- Page actions ------------------------------------------------------------------------------

bool ZIRCoreEntity::enterGuard(bool ZIRCoreEntity::*flag, plat::Duration delay) {
    if (this->*flag) return false;
    this->*flag = true;
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    plat::DispatchQueue::main().asyncAfter(delay, [weak, flag] {
        if (auto self = weak.lock()) (*self).*flag = false;
    });
    return true;
}

void ZIRCoreEntity::kxjh_lightLoginStart() {
    if (enterGuard(&ZIRCoreEntity::isLogin, std::chrono::seconds(3))) flows()->lightLoginStart(*this);
}

void ZIRCoreEntity::kxjh_superRoleUpdate(const std::string& roleText) {
    if (enterGuard(&ZIRCoreEntity::isRoleReport, std::chrono::seconds(1))) flows()->superRoleUpdate(*this, roleText);
}

void ZIRCoreEntity::kxjh_superOrder(const std::string& orderText) {
    if (enterGuard(&ZIRCoreEntity::isPayData, std::chrono::seconds(1))) flows()->superOrder(*this, orderText);
}

void ZIRCoreEntity::kxjh_logout() { flows()->logout(*this); }

void ZIRCoreEntity::kxjh_openGmShop() {
    if (enterGuard(&ZIRCoreEntity::isOpenGiftProps, std::chrono::seconds(2))) flows()->openGmShop(*this);
}

void ZIRCoreEntity::kxjh_openResourceStore() {
    if (enterGuard(&ZIRCoreEntity::isOpenHallProps, std::chrono::seconds(2))) flows()->openResourceStore(*this);
}

void ZIRCoreEntity::kxjh_openSuperDiscount() {
    if (enterGuard(&ZIRCoreEntity::isOpenDiscountProps, std::chrono::seconds(2))) flows()->openSuperDiscount(*this);
}

// ---- Callbacks of the adapter and the props façade -------------------------------------------------

void ZIRCoreEntity::kxjhChannel_LightGetChannelLoginCallBack(const plat::Json& dic) { flows()->channelLoginCallBack(*this, dic); }
void ZIRCoreEntity::kxjhChannel_getUpdateRoleCallBack(const plat::Json& dic) { flows()->channelUpdateRoleCallBack(*this, dic); }
void ZIRCoreEntity::kxjhChannel_getPaySuccessCallBack(const plat::Json& dic) { flows()->channelPaySuccessCallBack(*this, dic); }
void ZIRCoreEntity::kxjhChannel_getPayFailCallBack(const plat::Json& dic) { flows()->channelPayFailCallBack(*this, dic); }
void ZIRCoreEntity::kxjhChannel_logOutCallBack(const std::string& status) { flows()->channelLogOutCallBack(*this, status); }
void ZIRCoreEntity::props_order(const std::string& orderText) { flows()->propsOrder(*this, orderText); }
void ZIRCoreEntity::props_rechargeCallBack(const std::string& text) { flows()->propsRechargeCallBack(*this, text); }
