/*
 * Turns the channel core's requests into DvlSDK calls and the SDK's answers into delegate reports.
 * Sign-in and payment answers go through reportLater, the role report makes the same two queue
 * hops itself, and a requested log-out is reported directly. The delegate is held weakly
 * throughout, so work still in flight does not keep the core alive.
 */
#include "channel/adapter/lib_kxjh_light_channel.h"

#include <chrono>
#include <functional>

#include "account/sdk/dvl_sdk.h"
#include "channel/channel_settings.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

// Reports reach the core from the main queue after a hop through a global queue, so they never
// run inside the façade's block that produced them.
void reportLater(std::weak_ptr<KXJHLightChannelDelegate> delegate,
                 std::function<void(KXJHLightChannelDelegate&)> call) {
    plat::DispatchQueue::global().async(
        [delegate = std::move(delegate), call = std::move(call)] { plat::onMainIfAlive(delegate, call); });
}

// One shared constant. superOrder adds a key, so it works on a copy.
const plat::Json& statusSuccess() {
    static const plat::Json dic{{"status", "success"}};
    return dic;
}

plat::ServiceSlot<std::shared_ptr<libKXJHLightChannel>> instanceSlot{
    "account adapter instance", [] { return std::make_shared<libKXJHLightChannel>(); }, plat::StandIn::RealDefault};

}  // namespace

// The adapter is reached through the slot alone, so resetForTesting has no second copy to clear.
std::shared_ptr<libKXJHLightChannel> libKXJHLightChannel::sharedInstance() { return instanceSlot.get(); }

void libKXJHLightChannel::resetForTesting() { instanceSlot.reset(); }

std::string libKXJHLightChannel::loginUrl() const { return SKXJHChannelURL("/login/index"); }
std::string libKXJHLightChannel::orderUrl() const { return SKXJHChannelURL("/order/index"); }

// The delegate is copied when the sign-in starts, so the answers go to the one set at that moment,
// even if another is set while the window is open.
void libKXJHLightChannel::kxjhChannel_lightLoginStart() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto delegate = delegate_;
    DvlSDK::loadLoginViewResultSuccess(
        [delegate](const std::string& loginTime, const std::string& userName, const std::string& sign,
                   const std::string&) {
            // The SDK's names differ from the core's: the sign becomes "token", the user name
            // becomes "uid" and the login time becomes "channel_code". The fourth value is not
            // passed on.
            const plat::Json dic{{"token", sign}, {"uid", userName}, {"channel_code", loginTime}};
            reportLater(delegate,
                        [dic](KXJHLightChannelDelegate& d) { d.kxjhChannel_LightGetChannelLoginCallBack(dic); });
        },
        [delegate](std::int64_t code, const std::string&) {
            // Only the user centre's log-out ends the sign-in; closing the window reports nothing.
            if (code != DvlSDK::kUserCentreLogoutCode) return;
            reportLater(delegate, [](KXJHLightChannelDelegate& d) { d.kxjhChannel_logOutCallBack("success"); });
        });
}

// The role is captured by value because the caller's reference may be gone after the two hops.
void libKXJHLightChannel::kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo& role) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::DispatchQueue::global().async([delegate = delegate_, role] {
        plat::DispatchQueue::main().async([delegate, role] {
            // This report means the update was handed over, not that the SDK accepted it: it goes
            // out before the SDK is called, and the code that comes back is just logged.
            if (auto d = delegate.lock()) d->kxjhChannel_getUpdateRoleCallBack(statusSuccess());
            DvlSDK::SetUserInfoDataWithRoleId(
                role.roleId, role.roleName, role.roleLevel, role.serviceId, role.serviceName, "",
                [](std::int64_t code) { plat::logInfo("channel", "上报角色code:" + std::to_string(code)); });
        });
    });
}

void libKXJHLightChannel::kxjhChannel_superOrder(const KXJHChannelOrderInfo& order) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The core tells which order a report belongs to by its "order_id".
    plat::Json dic = statusSuccess();
    // For order "A17" both outcomes carry {"status":"success","order_id":"A17"}, so the delegate
    // must tell them apart by which method is called, not by the status.
    dic["order_id"] = order.gameOrderSn;
    auto delegate = delegate_;
    // The sheet's blocks hold the purchase: it ends when the sheet lets them go.
    DvlSDK::loadToPayVCWithroleid(
        order.roleId, order.payMoney, order.serviceId, order.goodName, order.goodName, order.gameOrderSn,
        [delegate, dic, purchase = order.purchase](const std::string&, const std::string&) {
            reportLater(delegate, [dic](KXJHLightChannelDelegate& d) { d.kxjhChannel_getPaySuccessCallBack(dic); });
        },
        [delegate, dic, purchase = order.purchase](const std::string&, std::int64_t, const std::string&) {
            reportLater(delegate, [dic](KXJHLightChannelDelegate& d) { d.kxjhChannel_getPayFailCallBack(dic); });
        });
}

// Unlike the other reports, this one runs before the method returns, so the delegate must cope
// with being called from inside its own log-out request. The SDK is logged out first, so the
// delegate finds the session already ended.
void libKXJHLightChannel::kxjhChannel_logout() {
    PLAT_REQUIRE_MAIN_THREAD();
    DvlSDK::LoginOut();
    if (auto d = delegate_.lock()) d->kxjhChannel_logOutCallBack("success");
}

// This hook and the URL hooks below return true whatever the SDK does with the call, so the result
// does not tell a caller whether the SDK recognised a URL.
bool libKXJHLightChannel::applicationDidFinishLaunchingWithOptions(const plat::Json&) {
    DvlSDK::didFinishLaunching();
    return true;
}

bool libKXJHLightChannel::applicationHandleOpenURL(const std::string& url) {
    DvlSDK::applicationHandleOpenURL(url);
    return true;
}

bool libKXJHLightChannel::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                        const std::string& source,
                                                                        const plat::Json& annotation) {
    DvlSDK::applicationOpenURLSourceApplicationAnnotation(url, source, annotation);
    return true;
}

bool libKXJHLightChannel::applicationOpenURLOptions(const std::string& url, const plat::Json& options) {
    DvlSDK::applicationOpenURLOptions(url, options);
    return true;
}

// The SDK alone decides the orientation mask, and it is passed through unchanged.
unsigned libKXJHLightChannel::applicationSupportedInterfaceOrientationsForWindow() const {
    return DvlSDK::applicationSupportedInterfaceOrientationsForWindow();
}

// Unix time in whole seconds: the cast drops the fraction, so 12.9 s gives "12".
std::string libKXJHLightChannel::getCurrentTimes() {
    using namespace std::chrono;
    return std::to_string(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}
