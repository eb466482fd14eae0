// The purchase road in the real engine against the simulator's channel server, with the account
// adapter's double playing the account side: sign-in, the role report with the props façade's
// boot, both pay routes with the ids of their own orders, and sign-out with the reload.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/network_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "support/channel_doubles.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/temp_dir.h"
#include "support/webkit_fixture.h"

namespace purchase_road_engine_test {

using plat::shell::testing::Engine;

constexpr const char* kKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

// The page keeps every callback in sessionStorage too, so what arrives around the sign-out
// reload is still there afterwards.
constexpr const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><script>
function CallbackFromIOS(text) {
  var log = JSON.parse(sessionStorage.getItem('log') || '[]');
  log.push(text);
  sessionStorage.setItem('log', JSON.stringify(log));
}
function send(message) { window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(message)); }
</script></head><body>game</body></html>)";

class PurchaseRoadEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Engine::shared().server().setPage("/zone/road.php", kPage); }
    void SetUp() override {
        KXJHUUID::setDeviceCodeForTesting("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");  // no keyring here
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "purchase-road"));
        SKXJHChannelSettings::setForTesting(
            {sim.url("/channel"), Engine::shared().server().url("/zone/road.php"), kKey});
        sim->withState([](opsim::Json& state) { state["channel"] = {{"signKey", kKey}}; });
        SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(props);
        // The configured game asks for consent before the first sign-in; the player agrees, and the
        // answer is kept in a defaults file of the test's own.
        plat::UserDefaults::resetForTesting(defaults_.path() / "defaults.plist");
        ZIRCoreEntity::setConsentPresenter(
            [](const std::string&, std::function<void()> sure, auto, auto, auto) { sure(); });
        ZIRCoreEntity::setPayPresenter([this](const std::string& name, const std::string& money, const std::string& id,
                                              std::function<void(const std::string&)> done) {
            sheets.push_back(name + " " + money + " " + id);
            done("1");  // the player paid on the channel's sheet
        });
        controller = ViewController::make();
        controller->view();
        ZIRCoreEntity::sharedInstance()->platform_id = "256";
        ASSERT_TRUE(
            Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); }, "start page"));
        ASSERT_TRUE(evaluate("sessionStorage.clear(); 0").has_value());
    }
    void TearDown() override {
        controller.reset();
        plat::UserDefaults::resetForTesting();
    }
    std::optional<plat::Json> evaluate(const std::string& script) {
        auto result = Engine::shared().evaluate(*controller->wkWebView(), script);
        return result ? std::optional<plat::Json>(std::move(result).value()) : std::nullopt;
    }
    void send(const std::string& messageLiteral) {
        ASSERT_TRUE(evaluate("send(" + messageLiteral + "); 0").has_value());
    }
    // The page's callbacks so far, parsed.
    std::vector<plat::Json> received() {
        std::vector<plat::Json> out;
        auto text = evaluate("sessionStorage.getItem('log') || '[]'");
        if (!text || !text->is_string()) return out;
        auto log = plat::parseJson(text->get<std::string>());
        if (!log || !log->is_array()) return out;
        const plat::Json items = std::move(log).value();
        for (const auto& item : items) {
            auto message = plat::parseJson(item.get<std::string>());
            if (message) out.push_back(std::move(message).value());
        }
        return out;
    }
    bool waitForPage(std::size_t n, const std::string& what) {
        return Engine::shared().runUntil([&] { return received().size() >= n; }, what);
    }
    plat::Json last() { return received().back(); }
    void pay(const std::string& cpOrder, const char* extendStatus) {
        sim->withState([&](opsim::Json& state) { state["channel"]["order"] = {{"extend_status", extendStatus}}; });
        // A new order of this test, not a repeat within the page's 1 s: the guard is not under test here.
        ZIRCoreEntity::sharedInstance()->isPayData = false;
        send("{action:'pay',data:{money:'6',good_id:'g1',good_name:'钻石',game_order_sn:'" + cpOrder +
             "',role_id:'r1',role_name:'侠客',service_id:'s1',service_name:'一区',remark:'r'}}");
    }

    test::OperatorSimServer sim;
    std::shared_ptr<test::RecordingLightChannel> adapter = std::make_shared<test::RecordingLightChannel>();
    std::shared_ptr<test::RecordingPropsSDK> props = std::make_shared<test::RecordingPropsSDK>();
    std::shared_ptr<ViewController> controller;
    std::vector<std::string> sheets;
    test::TempDir defaults_;
    test::ChannelWorld world_;
};

TEST_F(PurchaseRoadEngineTest, SignInRoleReportBothPayRoutesAndSignOut) {
    // Sign-in: the page's "login" opens the account window; its answer goes through "/login/index".
    send("{action:'login'}");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return adapter->events.back() == "login"; }, "sign-in window"));
    adapter->reportSignIn("account-sign", "player1", "1717243200");
    ASSERT_TRUE(waitForPage(1, "loginNotify"));
    EXPECT_EQ(plat::describeAt(last(), "action"), "loginNotify");
    EXPECT_EQ(plat::describeAt(last(), "data.super_user_id"), "10001");
    EXPECT_EQ(controller->super_user_id(), "10001");

    // Role report: signed "/role/index", the props façade boots with the channel role id.
    send(
        "{action:'uploadGameRoleInfo',data:{role_id:'r1',role_name:'侠客',role_level:'30',service_id:'s1',"
        "service_name:'一区',power_value:'999'}}");
    ASSERT_TRUE(waitForPage(2, "uploadGameRoleInfo"));
    EXPECT_EQ(last(), (plat::Json{{"action", "uploadGameRoleInfo"}, {"data", ""}}));
    ASSERT_EQ(props->roleList().size(), 1u);
    EXPECT_EQ(props->roleList()[0].superrole_id, "CRr1");
    EXPECT_EQ(props->roleList()[0].super_user_id, "10001");
    EXPECT_EQ(props->roleList()[0].power_value, "999");
    ASSERT_EQ(adapter->roles.size(), 1u);
    EXPECT_EQ(adapter->roles[0].roleId, "CRr1");

    // The channel's web sheet, answered "1".
    pay("cp1", "1");
    ASSERT_TRUE(waitForPage(3, "payNotify of the web sheet"));
    EXPECT_EQ(sheets, std::vector<std::string>{"钻石 6 CO20240001"});
    EXPECT_EQ(
        last(),
        (plat::Json{
            {"action", "payNotify"},
            {"data",
             {{"status", "1"}, {"order_id", "CO20240001"}, {"channel_order", "CO20240001"}, {"cp_order", "cp1"}}}}));

    // The account pay sheet: a failure, then a success that names its order after a later one.
    pay("cp2", "0");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return adapter->orders.size() == 1; }, "account sheet"));
    EXPECT_EQ(adapter->orders[0].gameOrderSn, "CO20240002");
    EXPECT_EQ(adapter->orders[0].roleId, "CRr1");
    adapter->reportPay(false);
    ASSERT_TRUE(waitForPage(4, "payNotify of a failed payment"));
    EXPECT_EQ(
        last(),
        (plat::Json{
            {"action", "payNotify"},
            {"data",
             {{"status", "2"}, {"order_id", "CO20240002"}, {"channel_order", "CO20240002"}, {"cp_order", "cp2"}}}}));
    pay("cp3", "0");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return adapter->orders.size() == 2; }, "second account sheet"));
    pay("cp4", "1");
    ASSERT_TRUE(waitForPage(5, "payNotify of the second web sheet"));
    adapter->reportPay(true, "CO20240003");
    ASSERT_TRUE(waitForPage(6, "payNotify of the account sheet"));
    EXPECT_EQ(
        last(),
        (plat::Json{
            {"action", "payNotify"},
            {"data",
             {{"status", "1"}, {"order_id", "CO20240003"}, {"channel_order", "CO20240003"}, {"cp_order", "cp3"}}}}));
    const auto calls = props->callList();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "paid"), 3);

    // Sign-out: "clientlogout", then the start page again.
    const std::size_t loads = Engine::shared().server().requestsTo("/zone/road.php").size();
    send("{action:'logout'}");
    ASSERT_TRUE(Engine::shared().runUntil(
        [&] { return Engine::shared().server().requestsTo("/zone/road.php").size() == loads + 1; }, "reload"));
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); }, "reloaded"));
    ASSERT_TRUE(waitForPage(7, "clientlogout"));
    EXPECT_EQ(last(), (plat::Json{{"action", "clientlogout"}, {"data", ""}}));
    EXPECT_EQ(props->callList().back(), "logout");
    EXPECT_FALSE(ZIRCoreEntity::sharedInstance()->super_user_id.has_value());

    std::vector<std::string> channelRoutes;
    for (const auto& r : sim->requests())
        channelRoutes.push_back(r.route);
    EXPECT_EQ(channelRoutes, (std::vector<std::string>{"/login/index", "/role/index", "/order/index", "/order/index",
                                                       "/order/index", "/order/index"}));
}

}  // namespace purchase_road_engine_test
