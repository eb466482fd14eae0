#pragma once
// Doubles of the channel core's neighbours (header only: tests that use them link `channel`).
//
//   FakeChannelTransport   records each channel POST; the test answers it from a serial queue,
//                          as the URL loader's delegate queue does.
//   RecordingLightChannel  the account adapter: records every call and reports what the test
//                          tells it to, on the main queue (sign-out synchronously, as the real one).
//   RecordingPropsSDK      the props façade: records every call.
//   RecordingCoreHost      the host (`ZIRCoreEntityDelegate`): records every report.
//   RecordingOverlay       the error toast and progress overlay of the channel and props parts.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/channel_interfaces.h"
#include "channel/channel_settings.h"
#include "kit/overlay.h"
#include "platform/dispatch/dispatch.h"
#include "support/overlay_double.h"

namespace test {

class FakeChannelTransport final : public SKXJHChannelTransport {
public:
    struct Call {
        std::string url;
        plat::Json params;
        Success success;
        Failure failure;
    };
    void post(const std::string& url, const plat::Json& params, Success success, Failure failure) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({url, params, std::move(success), std::move(failure)});
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    Call call(std::size_t i) {
        std::lock_guard lock(mutex_);
        return calls_.at(i);
    }
    // The latest call; with none, a failure and an empty call, so the test reads on.
    Call last() {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) {
            ADD_FAILURE() << "no channel request was posted";
            return {};
        }
        return calls_.back();
    }
    void answer(std::size_t i, plat::Json reply) {
        auto c = call(i);
        queue_.async([c, reply = std::move(reply)] { c.success(reply); });
    }
    void answerLast(plat::Json reply) { answer(count() - 1, std::move(reply)); }
    void fail(std::size_t i, std::string text = "互联网连接似乎是离线！") {
        auto c = call(i);
        queue_.async([c, text] { c.failure(text); });
    }

private:
    std::mutex mutex_;
    std::vector<Call> calls_;
    plat::DispatchQueue queue_ = plat::DispatchQueue::serial("test.delegate-queue");
};

class RecordingLightChannel final : public KXJHLightChannel {
public:
    void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> d) override {
        delegate = d;
        events.push_back("setDelegate");
    }
    std::string platformId() const override { return "256"; }
    std::string loginUrl() const override { return SKXJHChannelURL("/login/index"); }
    std::string orderUrl() const override { return SKXJHChannelURL("/order/index"); }
    bool applicationDidFinishLaunchingWithOptions(const plat::Json&) override {
        events.push_back("launch");
        return true;
    }
    void applicationWillResignActive() override { events.push_back("resign"); }
    void applicationDidEnterBackground() override { events.push_back("background"); }
    void applicationWillEnterForeground() override { events.push_back("foreground"); }
    void applicationDidBecomeActive() override { events.push_back("active"); }
    void applicationWillTerminate() override { events.push_back("terminate"); }
    bool applicationOpenURLOptions(const std::string& url, const plat::Json&) override {
        events.push_back("open " + url);
        return url == "yes://";
    }
    void kxjhChannel_lightLoginStart() override { events.push_back("login"); }
    // As the adapter: the report first (on the main queue), then the account service.
    void kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo& role) override {
        events.push_back("role");
        roles.push_back(role);
        report([](KXJHLightChannelDelegate& d) { d.kxjhChannel_getUpdateRoleCallBack({{"status", "success"}}); });
    }
    // The recorded order lets its purchase go, as a sheet that closed; `holdPurchases` keeps it
    // pending, as a sheet still open.
    void kxjhChannel_superOrder(const KXJHChannelOrderInfo& order) override {
        events.push_back("order");
        orders.push_back(order);
        if (!holdPurchases) orders.back().purchase.reset();
    }
    bool holdPurchases = false;
    void kxjhChannel_logout() override {
        events.push_back("logout");
        if (auto d = delegate.lock()) d->kxjhChannel_logOutCallBack("success");
    }

    // What the account service reports, on the main queue.
    void reportSignIn(const std::string& sign, const std::string& userName, const std::string& loginTime) {
        report([=](KXJHLightChannelDelegate& d) {
            d.kxjhChannel_LightGetChannelLoginCallBack(
                {{"token", sign}, {"uid", userName}, {"channel_code", loginTime}});
        });
    }
    // `orderId` empty: a report without the order's id.
    void reportPay(bool paid, const std::string& orderId = {}) {
        plat::Json dic = {{"status", "success"}};
        if (!orderId.empty()) dic["order_id"] = orderId;
        report([paid, dic](KXJHLightChannelDelegate& d) {
            if (paid)
                d.kxjhChannel_getPaySuccessCallBack(dic);
            else
                d.kxjhChannel_getPayFailCallBack(dic);
        });
    }
    void reportSignOut() {
        report([](KXJHLightChannelDelegate& d) { d.kxjhChannel_logOutCallBack("success"); });
    }

    std::weak_ptr<KXJHLightChannelDelegate> delegate;
    std::vector<std::string> events;
    std::vector<KXJHChannelRoleInfo> roles;
    std::vector<KXJHChannelOrderInfo> orders;

private:
    template <class F>
    void report(F f) {
        auto weak = delegate;
        plat::DispatchQueue::main().async([weak, f] {
            if (auto d = weak.lock()) f(*d);
        });
    }
};

class RecordingPropsSDK final : public KXPropsSDKFacade {
public:
    void setDelegate(std::weak_ptr<KXPropsSDKDelegate> d) override { delegate = d; }
    void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) override {
        inits.push_back({devicesInfo, platformId});
    }
    // Called on the reply queue.
    void props_roleUpdateWithRoleModel(const KXJSuperRoleModel& role) override {
        std::lock_guard lock(mutex_);
        roles.push_back(role);
        calls.push_back("role");
    }
    void props_openPropsShop() override { record("gift"); }
    void props_openResourceStore() override { record("hall"); }
    void props_openSuperDiscount() override { record("discount"); }
    void postOrderNotification() override { record("paid"); }
    void props_logout() override { record("logout"); }

    std::vector<std::string> callList() {
        std::lock_guard lock(mutex_);
        return calls;
    }
    std::vector<KXJSuperRoleModel> roleList() {
        std::lock_guard lock(mutex_);
        return roles;
    }

    std::weak_ptr<KXPropsSDKDelegate> delegate;
    std::vector<std::pair<std::string, std::string>> inits;

private:
    void record(const char* call) {
        std::lock_guard lock(mutex_);
        calls.push_back(call);
    }
    std::mutex mutex_;
    std::vector<std::string> calls;
    std::vector<KXJSuperRoleModel> roles;
};

class RecordingCoreHost final : public ZIRCoreEntityDelegate {
public:
    struct Report {
        std::string name;
        plat::Json value;
    };
    void kxjh_LightGetChannelLoginCallBack(const plat::Json& dic) override { reports.push_back({"login", dic}); }
    void getUpdateRoleCallBack(const plat::Json& dic) override { reports.push_back({"role", dic}); }
    void canEnterListenCallBack(const std::string& canEnter) override { reports.push_back({"enter", canEnter}); }
    void getPaySuccessCallBack(const plat::Json& dic) override { reports.push_back({"paid", dic}); }
    void getPayFailCallBack(const plat::Json& dic) override { reports.push_back({"payFailed", dic}); }
    void logOutCallBack(const std::string& status) override { reports.push_back({"logout", status}); }
    void rechargeCallBack(const std::string& text) override { reports.push_back({"recharge", text}); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : reports)
            out.push_back(r.name);
        return out;
    }
    std::vector<Report> reports;
};

}  // namespace test
