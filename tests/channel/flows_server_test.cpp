// The channel core's flows over real HTTP against the simulator's channel server: sign-in, the
// signed role report and order (both routes), a key that does not match, the server-entry check
// and the age notice.
#include <gtest/gtest.h>

#include <atomic>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/network_manager.h"
#include "channel_server.h"
#include "platform/net/url_session.h"
#include "platform/ui/button.h"
#include "support/channel_doubles.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace {

// SetUp pins this as the device code, so the role request's devicesInfo header can be compared
// with a known value.
constexpr const char* kDeviceCode = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
// Signing works only while both sides hold the same key: SetUp gives it to the client settings and
// to the simulator's state.
constexpr const char* kKey = "fedcba9876543210fedcba9876543210";
constexpr auto kLimit = std::chrono::seconds(10);

// The role name carries spaces, an ampersand and non-ASCII characters, so it reaches the server
// whole only if the form is escaped correctly.
const char* kRoleText = R"({"service_id":"s1","service_name":"一区","role_id":"r1","role_name":"侠客 & 朋友",
    "role_level":"30","power_value":"999","describe":"","money":"金币","experience":""})";
// The plus, equals and ampersand signs have a meaning of their own in a form body; the order
// checks below compare what the server decoded with these texts.
const char* kOrderText =
    R"({"good_id":"g1","good_name":"钻石+礼包","game_order_sn":"cp=1","money":"6","remark":"a&b"})";

class FlowsServerTest : public test::EnvTest {
protected:
    void SetUp() override {
        KXJHUUID::setDeviceCodeForTesting(kDeviceCode);
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "flows-test"));
        SKXJHChannelSettings settings{sim.url("/channel"), sim.url("/zone/kexo.php"), kKey};
        settings.noticeBaseURL = sim.url("/channel");
        SKXJHChannelSettings::setForTesting(settings);
        SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
        KXJHOverlay::install(overlay);
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(props);
        // Keeps just the third argument, the order id, so sheets lists the ids in the order their
        // pay sheets were asked for.
        ZIRCoreEntity::setPayPresenter(
            [this](const std::string&, const std::string&, const std::string& id, auto) { sheets.push_back(id); });
        ZIRCoreEntity::setAgeNoticePresenter([this](const plat::Json& data) { notices.push_back(data); });
        // This replaces the whole "channel" object, so a test that needs more keys there has to
        // add them after SetUp, as the order loop does.
        sim->withState([](opsim::Json& state) { state["channel"] = {{"signKey", kKey}}; });
        core = ZIRCoreEntity::sharedInstance();
        core->platform_id = "256";
        core->kxjh_setStartLoginListener(host);
    }
    void TearDown() override { core.reset(); }
    // Returns copies in the simulator's order, so the result stays valid while more requests
    // arrive. The route has no "/channel" prefix: a post to "/channel/order/index" is found as
    // "/order/index".
    std::vector<opsim::SimRequest> requestsTo(const std::string& route) {
        std::vector<opsim::SimRequest> out;
        for (auto& r : sim->requests()) {
            if (r.route == route) out.push_back(r);
        }
        return out;
    }
    // Plays the channel's sign-in through the adapter double and waits for the first host report,
    // so it must run while host->reports is still empty.
    void signIn() {
        adapter->reportSignIn("account-sign", "player1", "1717243200");
        ASSERT_TRUE(env.runUntil([&] { return !host->reports.empty(); }, kLimit, "sign-in answer"));
    }
    // Waits for exactly two host reports, so it fits directly after signIn(), which leaves one. It
    // can't be used where the role report brings no answer to the host.
    void reportRole() {
        core->kxjh_superRoleUpdate(kRoleText);
        ASSERT_TRUE(env.runUntil([&] { return host->reports.size() == 2; }, kLimit, "role answer"));
        env.advance(std::chrono::seconds(1));
    }

    test::OperatorSimServer sim;
    std::shared_ptr<test::RecordingLightChannel> adapter = std::make_shared<test::RecordingLightChannel>();
    std::shared_ptr<test::RecordingPropsSDK> props = std::make_shared<test::RecordingPropsSDK>();
    std::shared_ptr<test::RecordingCoreHost> host = std::make_shared<test::RecordingCoreHost>();
    std::shared_ptr<test::RecordingOverlay> overlay = std::make_shared<test::RecordingOverlay>();
    std::shared_ptr<ZIRCoreEntity> core;
    std::vector<std::string> sheets;
    std::vector<plat::Json> notices;
    // Declared last and so destroyed first, while the simulator, the doubles and the vectors that
    // the presenters write to still exist.
    test::ChannelWorld world_;
};

// One session runs through all the steps, and each relies on what the earlier ones left: the login
// is report 0, the role is report 1, and the later checks read the newest report.
TEST_F(FlowsServerTest, SignInRoleReportAndBothOrderRoutes) {
    signIn();
    ASSERT_EQ(host->reports[0].name, "login");
    EXPECT_EQ(plat::describeAt(host->reports[0].value, "super_user_id"), "10001");
    EXPECT_GT(plat::describeAt(host->reports[0].value, "token").size(), 5u);
    EXPECT_EQ(core->super_user_id, "10001");

    reportRole();
    ASSERT_EQ(host->reports[1].name, "role");
    EXPECT_EQ(plat::describeAt(host->reports[1].value, "code"), "200");
    ASSERT_EQ(props->roleList().size(), 1u);
    // The id comes back as "CR" followed by the role_id "r1" of kRoleText.
    EXPECT_EQ(props->roleList()[0].superrole_id, "CRr1");
    const auto roleRequest = requestsTo("/role/index").at(0);
    EXPECT_EQ(opsim::channelIdentityProblem(roleRequest), std::nullopt);
    EXPECT_EQ(roleRequest.header("devicesInfo"), kDeviceCode);
    EXPECT_EQ(roleRequest.param("role_name"), "侠客 & 朋友");

    // extend_status picks the route: "0" hands the order to the light channel adapter, "1" opens
    // the web pay sheet.
    for (const char* extend : {"0", "1"}) {
        // Sets just the "order" key, so the sign key and the orders already stored survive and the
        // numbering runs on from CO20240001 to CO20240002.
        sim->withState([&](opsim::Json& state) { state["channel"]["order"] = {{"extend_status", extend}}; });
        core->kxjh_superOrder(kOrderText);
        // Adds up both routes, so the wait ends whichever one the order took: the total is 1 after
        // the first pass and 2 after the second. The checks after the loop tell which route it
        // was.
        ASSERT_TRUE(env.runUntil([&] { return adapter->orders.size() + sheets.size() == (extend[0] == '0' ? 1u : 2u); },
                                 kLimit, "order routed"));
        env.advance(std::chrono::seconds(1));
    }
    ASSERT_EQ(adapter->orders.size(), 1u);
    EXPECT_EQ(adapter->orders[0].gameOrderSn, "CO20240001");
    EXPECT_EQ(sheets, std::vector<std::string>{"CO20240002"});
    const auto orders = sim->state()["channel"]["orders"];
    // An unescaped "+" would decode as a space and an unescaped "&" would cut the remark short, so
    // these equalities show that the form encoding survives the round trip.
    EXPECT_EQ(orders["CO20240001"]["game_order_sn"], "cp=1");
    EXPECT_EQ(orders["CO20240002"]["good_name"], "钻石+礼包");
    EXPECT_EQ(requestsTo("/order/index").at(0).param("remark"), "a&b");

    adapter->reportPay(true, "CO20240001");
    env.runUntilIdle();
    // The payment is reported with the channel's order id alone; the answer pairs it with the
    // game's own number, "cp=1", taken from the order placed earlier.
    EXPECT_EQ(host->reports.back().value, (plat::Json{{"order_id", "CO20240001"}, {"cpOrder", "cp=1"}}));

    core->kxjh_canEnterGameWithServiceID("s1", "一区");
    // The newest report before this call is the payment's, so the name "enter" can come only from
    // the entry check.
    ASSERT_TRUE(env.runUntil([&] { return host->reports.back().name == "enter"; }, kLimit, "entry check"));
    EXPECT_EQ(host->reports.back().value, "1");
}

TEST_F(FlowsServerTest, AKeyTheServerDoesNotShareIsRefused) {
    // Changes the server's copy of the key after SetUp, while the client goes on signing with
    // kKey.
    sim->withState([](opsim::Json& state) { state["channel"]["signKey"] = "00000000000000000000000000000000"; });
    // Sign-in is still reported as a login with the keys apart; the refusal shows on the signed
    // role report.
    signIn();
    core->kxjh_superRoleUpdate(kRoleText);
    // reportRole() would time out here because no second host report comes. The core keeps the
    // refused reply in rolesurperdic, so the wait watches that instead.
    ASSERT_TRUE(env.runUntil([&] { return !core->rolesurperdic.is_null(); }, kLimit, "role reply"));
    EXPECT_EQ(plat::describeAt(core->rolesurperdic, "code"), "403");
    EXPECT_TRUE(props->roleList().empty());
    EXPECT_EQ(host->names(), std::vector<std::string>{"login"});  // no page answer
}

TEST_F(FlowsServerTest, AgeBadgeShowsTheNoticeOfAnAnsweredRequest) {
    // The route handler holds its own reference, because the simulator is a fixture member and
    // keeps the handler after this test body has ended.
    auto code = std::make_shared<std::atomic<int>>(200);  // read by the simulator's threads
    sim->route("channel", "GET", "/notice/index", [code](const opsim::SimRequest&, opsim::Json&) {
        return opsim::SimReply::json(
            {{"code", code->load()}, {"msg", "ok"}, {"data", {{"notice_content", "适龄提示"}}}});
    });
    core->ageBtn()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    ASSERT_TRUE(env.runUntil([&] { return !notices.empty(); }, kLimit, "age notice"));
    // The presenter gets the reply's "data" object, not the whole reply.
    EXPECT_EQ(notices[0], (plat::Json{{"notice_content", "适龄提示"}}));
    ASSERT_EQ(requestsTo("/notice/index").size(), 1u);
    EXPECT_EQ(requestsTo("/notice/index")[0].query, "game_id=1001&platform_id=256");

    // The reply keeps the same "data" and changes only its code, so a notice count that stays at 1
    // shows that the code decides.
    code->store(500);
    core->ageBtnClick();
    ASSERT_TRUE(env.runUntil([&] { return requestsTo("/notice/index").size() == 2; }, kLimit, "second request"));
    // The wait above ends once the simulator has the request; this lets its answer be handled
    // before the notices are counted.
    env.runUntilIdle();
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace

namespace {

// An order the server read and acted on, whose connection then closed without an answer: the
// channel transport posts it once and runs its failure block (a second copy could be a second
// order). The connection is one a previous request left open, as in play.
TEST(ChannelTransportServer, OrderDroppedAfterItWasReadIsPostedOnceAndFails) {
    test::TestEnv env;
    opsim::OperatorSim::Options options;
    options.keepAlive = true;
    test::OperatorSimServer sim(options);
    SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "drop-test"));
    sim->route("channel", "POST", "/warm", [](const opsim::SimRequest&, opsim::Json&) {
        return opsim::SimReply::json({{"code", 200}, {"msg", "ok"}, {"data", opsim::Json::object()}});
    });
    sim->route("channel", "POST", "/order/index", [](const opsim::SimRequest&, opsim::Json& state) {
        // The handler's state is the object withState() gives, so the count can be read at the
        // end: a missing "orders" counts as 0 and the first order makes it 1.
        state["orders"] = state.value("orders", 0) + 1;
        return opsim::SimReply::json({{"code", 200}, {"msg", "ok"}, {"data", {{"order_id", "CO1"}}}});
    });
    opsim::Fault drop = opsim::Fault::dropConnection("/channel/order/index");
    // The fault is spent on the first order. A repeated post would therefore be answered normally
    // and would show up as a second answer.
    drop.times = 1;
    sim->addFault(drop);

    std::atomic<int> answers{0};
    std::atomic<int> failures{0};
    SKXJHURLTransport transport;
    transport.post(
        sim.url("/channel/warm"), {{"k", "v"}}, [&](const plat::Json&) { ++answers; }, [&](auto&) { ++failures; });
    // The sum also ends the wait when the warm-up fails; the next check then insists that it was
    // answered. From here answers stays at 1 and the order's outcome brings the sum to 2.
    ASSERT_TRUE(env.runUntil([&] { return answers + failures == 1; }, kLimit, "warm-up answer"));
    ASSERT_EQ(answers, 1);

    transport.post(
        sim.url("/channel/order/index"), {{"game_order_sn", "cp1"}, {"money", "6"}},
        [&](const plat::Json&) { ++answers; }, [&](auto&) { ++failures; });
    ASSERT_TRUE(env.runUntil([&] { return answers + failures == 2; }, kLimit, "order outcome"));
    // Gives a late second answer or failure the chance to arrive before the counts are checked.
    env.runUntilIdle();
    EXPECT_EQ(failures, 1) << "the failure block runs";
    EXPECT_EQ(answers, 1) << "no answer from a second copy";
    std::size_t orders = 0;
    // The comparison adds 1 for each order request the simulator logged, which catches a repeat
    // even if its answer never came back.
    for (const auto& request : sim->requests())
        orders += request.route == "/order/index";
    EXPECT_EQ(orders, 1u);
    sim->withState([](opsim::Json& state) { EXPECT_EQ(state.value("orders", 0), 1); });
    // The session was set through a static call and would otherwise stay in place after this test.
    SKXJHNetworkManager::setSessionForTesting(nullptr);
}

}  // namespace
