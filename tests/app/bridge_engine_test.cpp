// The game page's bridge in the real engine: the page's own postMessage reaches the channel core,
// and the core's reports reach the page function CallbackFromIOS.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "support/channel_world.h"
#include "support/webkit_fixture.h"

namespace bridge_engine_test {

using plat::shell::testing::Engine;

// The page actions as they reach the channel core (past its re-entry guards), with their texts.
struct RecordingFlows {
    // One entry per observed report, in arrival order: the action name, then its text, which the
    // tests parse as JSON.
    std::vector<std::pair<std::string, std::string>> calls;
};

// The received array lives in the page's window object, so a reload empties it. send() turns its
// object into JSON text first, so the handler is posted a string, not an object.
constexpr const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><script>
window.received = [];
function CallbackFromIOS(text) { window.received.push(text); }
function send(message) { window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(message)); }
</script></head><body>game</body></html>)";

class BridgeEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Engine::shared().server().setPage("/zone/kexo.php", kPage); }
    void SetUp() override {
        SKXJHChannelSettings::setForTesting(
            {"http://127.0.0.1:1/channel", Engine::shared().server().url("/zone/kexo.php"), "k"});
        // The lambda holds its own share of the log, so a report that comes after the fixture is
        // gone still writes to live memory.
        ZIRCoreEntity::setActionObserverForTesting([log = flows](const std::string& action, const std::string& text) {
            log->calls.push_back({action, text});
        });
        controller = ViewController::make();
        controller->view();
        ASSERT_TRUE(
            Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); }, "start page"));
    }
    // Members are destroyed in reverse order, which would take world_ away before the controller;
    // resetting here makes the controller let go first.
    void TearDown() override { controller.reset(); }
    std::optional<plat::Json> evaluate(const std::string& script) {
        auto result = Engine::shared().evaluate(*controller->wkWebView(), script);
        return result ? std::optional<plat::Json>(std::move(result).value()) : std::nullopt;
    }
    void send(const std::string& messageLiteral) {
        ASSERT_TRUE(evaluate("send(" + messageLiteral + "); 0").has_value());
    }
    // Waits for at least n reports in total since the test began, not for n new ones.
    bool waitForCalls(std::size_t n) {
        return Engine::shared().runUntil([&] { return flows->calls.size() >= n; }, "calls at the core");
    }
    std::vector<plat::Json> pageReceived(std::size_t n) {
        std::vector<plat::Json> out;
        // Waits for exactly n callbacks. A failed evaluation gives nullopt, which equals no
        // number, so the wait goes on. The outcome is not returned, so callers check the size of
        // the result.
        Engine::shared().runUntil([&] { return evaluate("window.received.length") == plat::Json(n); },
                                  "page callbacks");
        auto texts = evaluate("window.received");
        if (!texts) return out;
        for (const auto& text : *texts)
            out.push_back(*plat::parseJson(text.get<std::string>()));
        return out;
    }

    std::shared_ptr<RecordingFlows> flows = std::make_shared<RecordingFlows>();
    std::shared_ptr<ViewController> controller;
    test::ChannelWorld world_;
};

// Both role messages are alike but for the name, so reading the second name in the first recorded
// call shows that the first message was dropped. Neither message has a level or money: those
// values are filled in on the way.
TEST_F(BridgeEngineTest, RoleReportsReachTheCoreWithTheirDefaultsAndBlankNamesAreDropped) {
    send(R"({action:'uploadGameRoleInfo',data:{role_id:'r1',role_name:'(null)',service_id:'s1',service_name:'一区'}})");
    send(R"({action:'uploadGameRoleInfo',data:{role_id:'r1',role_name:'侠客',service_id:'s1',service_name:'一区'}})");
    ASSERT_TRUE(waitForCalls(1));
    // Sign-in serves as an end mark: as the second call it shows that no further role report came
    // in between.
    send(R"({action:'login'})");
    ASSERT_TRUE(waitForCalls(2));
    ASSERT_EQ(flows->calls[0].first, "role");  // the "(null)" name never arrived
    const auto role = plat::parseJson(flows->calls[0].second);
    ASSERT_TRUE(role.ok());
    EXPECT_EQ(plat::describeAt(*role, "role_level"), "1");
    EXPECT_EQ(plat::describeAt(*role, "role_name"), "侠客");
    EXPECT_EQ(plat::describeAt(*role, "money"), "金币");
    EXPECT_EQ(flows->calls[1].first, "login");
}

// The page's JSON text escapes lone surrogates, or (built by hand) holds them raw; either way the
// message arrives whole with U+FFFD in their place, and a pair stays a pair.
TEST_F(BridgeEngineTest, LoneSurrogatesInAMessageBecomeReplacementCharacters) {
    send(
        R"({action:'uploadGameRoleInfo',data:{role_id:'r1',role_name:'a\ud800b\udc00\ud83d',service_id:'s1',service_name:'\ud83d\ude00区'}})");
    ASSERT_TRUE(
        evaluate(
            R"(window.webkit.messageHandlers.eventComplete.postMessage('{"action":"pay","data":{"money":"6","good_id":"g1","good_name":"raw\udbff","game_order_sn":"cp1","role_id":"r1","role_name":"侠客","service_id":"s1","service_name":"一区"}}'); 0)")
            .has_value());
    ASSERT_TRUE(waitForCalls(2));
    const std::string replacement = "\xEF\xBF\xBD";
    const auto first = plat::parseJson(flows->calls[0].second);
    const auto second = plat::parseJson(flows->calls[1].second);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(plat::describeAt(*first, "role_name"), "a" + replacement + "b" + replacement + replacement);
    EXPECT_EQ(plat::describeAt(*first, "service_name"), "\xF0\x9F\x98\x80区");
    EXPECT_EQ(flows->calls[1].first, "order");
    EXPECT_EQ(plat::describeAt(*second, "good_name"), "raw" + replacement);
}

TEST_F(BridgeEngineTest, PayBeforeSignInLeavesTheUserOut) {
    send(
        R"({action:'pay',data:{money:'6',good_id:'g1',good_name:'钻石',game_order_sn:'cp1',role_id:'r1',role_name:'侠客',service_id:'s1',service_name:'一区'}})");
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(flows->calls[0].first, "order");
    const auto order = plat::parseJson(flows->calls[0].second);
    ASSERT_TRUE(order.ok());
    // A null result means the key itself is absent, not present with an empty value.
    EXPECT_EQ(plat::findKey(*order, "super_user_id"), nullptr);
    EXPECT_EQ(plat::describeAt(*order, "good_name"), "钻石");
}

TEST_F(BridgeEngineTest, SignOutReloadsThePageAndGoPayCarriesNoData) {
    controller->getPaySuccessCallBack(plat::Json{{"order_id", "O'1\\"}, {"cpOrder", "CP\n1"}});
    controller->getPayFailCallBack(plat::Json{{"order_id", "O2"}, {"cpOrder", "CP2"}});
    controller->logOutCallBack("success");
    // Without this wait the next callback could run in the outgoing page and be lost with it.
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); }, "reload"));
    controller->rechargeCallBack("openChargeView");
    const auto received = pageReceived(1);
    // The sign-out reload replaced the page, so only what came after it is still there.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (plat::Json{{"action", "goPay"}}));
    EXPECT_EQ(plat::findKey(received[0], "data"), nullptr);
}

TEST_F(BridgeEngineTest, PayNotifiesArriveWithTheirTextsUnchanged) {
    // A quote, a backslash, a line break and a closing script tag would each break a text pasted
    // unescaped into script or markup.
    controller->getPaySuccessCallBack(plat::Json{{"order_id", "O'1\\"}, {"cpOrder", "CP\n1</script>"}});
    controller->getPayFailCallBack(plat::Json{{"order_id", "O2"}, {"cpOrder", "CP2"}});
    controller->getUpdateRoleCallBack(plat::Json::object());
    const auto received = pageReceived(3);
    ASSERT_EQ(received.size(), 3u);
    // The one order_id arrives under two keys, order_id and channel_order, while cpOrder is
    // renamed cp_order. Status is the text 1 for a success and 2 for a failure.
    EXPECT_EQ(
        received[0],
        (plat::Json{
            {"action", "payNotify"},
            {"data",
             {{"status", "1"}, {"order_id", "O'1\\"}, {"channel_order", "O'1\\"}, {"cp_order", "CP\n1</script>"}}}}));
    EXPECT_EQ(plat::describeAt(received[1], "data.status"), "2");
    // The empty object passed in reaches the page as an empty string under data, not as an object.
    EXPECT_EQ(received[2], (plat::Json{{"action", "uploadGameRoleInfo"}, {"data", ""}}));
}

}  // namespace bridge_engine_test
