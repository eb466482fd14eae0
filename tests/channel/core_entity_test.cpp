// The channel core's start-up, "/init" handling with its retry pauses, application events and
// re-entry guards, with doubles for the transport, the account adapter and the props façade.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "platform/dispatch/dispatch.h"
#include "support/channel_doubles.h"
#include "support/channel_world.h"
#include "support/test_env.h"

namespace core_entity_test {

using FakeTransport = test::FakeChannelTransport;
using RecordingAdapter = test::RecordingLightChannel;
using RecordingProps = test::RecordingPropsSDK;

// The page actions that passed their guards, and the sub-account chooser's showings.
struct ActionLog {
    // Actions and the "chooser" entry go into one list, so a test can check what happened and in
    // which order with a single comparison.
    std::vector<std::string> calls;
};

class CoreEntityTest : public test::EnvTest {
protected:
    // Installs the settings and doubles before a test asks for the core. The action and chooser
    // callbacks hold the log by shared pointer, while the notice callback writes straight into the
    // fixture.
    void SetUp() override {
        SKXJHChannelSettings::setForTesting({"http://channel.test", "http://game.test/zone/kexo.php", "k"});
        SKXJHTool::setTransport(transport);
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(props);
        ZIRCoreEntity::setActionObserverForTesting(
            [log = flows](const std::string& action, const std::string&) { log->calls.push_back(action); });
        ZIRCoreEntity::setEnterGamePresenter(
            [log = flows](const std::string&, auto) { log->calls.push_back("chooser"); });
        ZIRCoreEntity::setInitNoticePresenter([this](const plat::Json& reply) { notices.push_back(reply); });
    }
    // A case of a table starts here: a new core entity, the doubles installed again.
    void freshWorld() {
        // The reset has to come first, since `SetUp` then installs the doubles on the cleared
        // core. They are the same objects as before, so their recorded calls run on from case to
        // case and a test must note where its own begin.
        ZIRCoreEntity::resetForTesting();
        SetUp();
    }
    // Running until idle lets queued work finish, so the first "/init" request is call 0 of the
    // transport when this returns.
    void launch() {
        ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(nullptr);
        env.runUntilIdle();
    }
    // A null `extend` leaves the `extend_status` key out altogether, which is a different input
    // from sending it with a value. The code is the number 200 here, while other tests send it as
    // text.
    static plat::Json noticeReply(plat::Json noticeData, plat::Json extend = nullptr) {
        plat::Json data = plat::Json::object();
        if (!extend.is_null()) data["extend_status"] = extend;
        data["notice_data"] = std::move(noticeData);
        return plat::Json{{"code", 200}, {"msg", "ok"}, {"data", std::move(data)}};
    }

    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<RecordingAdapter> adapter = std::make_shared<RecordingAdapter>();
    std::shared_ptr<RecordingProps> props = std::make_shared<RecordingProps>();
    std::shared_ptr<ActionLog> flows = std::make_shared<ActionLog>();
    std::vector<plat::Json> notices;
    // Declared last, so it is constructed after the doubles and destroyed before them.
    test::ChannelWorld world_;
};

TEST_F(CoreEntityTest, LaunchPreparesPropsThenPostsInitThenLaunchesTheAdapter) {
    launch();
    auto core = ZIRCoreEntity::sharedInstance();
    EXPECT_EQ(core->platform_id, "256");
    ASSERT_EQ(props->inits.size(), 1u);
    EXPECT_EQ(props->inits[0].first, KXJHUUID::uuidForDevice());
    EXPECT_EQ(props->inits[0].second, "256");
    ASSERT_EQ(transport->count(), 1u);
    const auto init = transport->call(0);
    EXPECT_EQ(init.url, "http://channel.test/init");
    EXPECT_EQ(init.params, (plat::Json{{"platform_id", "256"}, {"game_id", "1001"}, {"os_type", "2"}}));
    EXPECT_EQ(adapter->events, std::vector<std::string>{"launch"});
}

TEST_F(CoreEntityTest, InitRetriesAfterFailuresWithAGrowingPauseAndStopsAtTheAnswer) {
    launch();
    // The pause doubles from 1 to 32 seconds, and the next doubling, 64, is cut to 60 and stays
    // there. Entry i is the wait after call i fails: failing call 3 gives a pause of 8 seconds,
    // after which the transport has counted 5 calls.
    const std::vector<int> expectedPauses = {1, 2, 4, 8, 16, 32, 60, 60};
    for (std::size_t i = 0; i < expectedPauses.size(); ++i) {
        transport->fail(i);
        env.runUntilIdle();
        // Taken after the failure has been handled, so the difference measures the pause alone.
        // The five-minute limit below is well above the longest pause and only bounds a retry that
        // does not come.
        const auto before = env.now();
        ASSERT_TRUE(env.runUntil([&] { return transport->count() == i + 2; }, std::chrono::minutes(5), "retry"));
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(env.now() - before).count(), expectedPauses[i])
            << "retry " << i + 1;
    }
    // The code arrives as the text "200" and is still taken as success, with `initCode` holding
    // the number. Ten minutes is ten times the longest pause, so a retry left running would raise
    // the count above 9.
    transport->answer(expectedPauses.size(), plat::Json{{"code", "200"}, {"data", plat::Json::object()}});
    env.advance(std::chrono::minutes(10));
    EXPECT_EQ(transport->count(), expectedPauses.size() + 1);
    EXPECT_EQ(ZIRCoreEntity::sharedInstance()->initCode, 200);
}

TEST_F(CoreEntityTest, InitReplyShowsATitledNoticeOnce) {
    struct Case {
        const char* name;
        plat::Json reply;
        bool shown;
    };
    // A title counts when it reads as non-blank text: the number 7 does, "(null)" and "" do not.
    // An `extend_status` of 1 holds back a notice that would otherwise be shown, and so does a
    // code other than 200.
    const Case cases[] = {
        {"titled notice", noticeReply({{"notice_title", "公告"}, {"notice_type", "1"}}), true},
        {"numeric title", noticeReply({{"notice_title", 7}}), true},
        {"title (null)", noticeReply({{"notice_title", "(null)"}, {"notice_type", "1"}}), false},
        {"empty title", noticeReply({{"notice_title", ""}}), false},
        {"no title", noticeReply({{"notice_type", "1"}}), false},
        {"empty notice", noticeReply(plat::Json::object()), false},
        {"list notice", noticeReply(plat::Json::array({1})), false},
        {"extend_status 1", noticeReply({{"notice_title", "公告"}}, "1"), false},
        {"other code", plat::Json{{"code", "500"}, {"data", {{"notice_data", {{"notice_title", "公告"}}}}}}, false},
        {"not json", nullptr, false},
    };
    for (const auto& c : cases) {
        freshWorld();
        notices.clear();
        // The transport is shared by the cases, so this case's "/init" is at the present count,
        // not at 0.
        const std::size_t first = transport->count();
        ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(nullptr);
        env.runUntilIdle();
        transport->answer(first, c.reply);
        env.runUntilIdle();
        ASSERT_EQ(notices.size(), c.shown ? 1u : 0u) << c.name;
        if (c.shown) {
            // The presenter is handed the whole reply, not just `notice_data`.
            EXPECT_EQ(notices[0], c.reply) << c.name;
        }
    }
}

TEST_F(CoreEntityTest, ExtendStatusIsKeptAtLaunchAndOpensTheChooserWhenSignInAsks) {
    launch();
    auto core = ZIRCoreEntity::sharedInstance();
    // The status is sent as the number 1 and kept as the text "1". At launch it is stored without
    // opening the chooser; the same status in the answer to `initSDKByLogin(true)` opens it. Both
    // replies carry a titled notice, and neither shows it.
    transport->answer(0, noticeReply({{"notice_title", "公告"}}, 1));
    env.runUntilIdle();
    EXPECT_EQ(core->extend_status, "1");
    EXPECT_TRUE(flows->calls.empty());

    core->initSDKByLogin(true);
    env.runUntilIdle();
    transport->answer(1, noticeReply({{"notice_title", "公告"}}, "1"));
    env.runUntilIdle();
    EXPECT_EQ(flows->calls, std::vector<std::string>{"chooser"});
    EXPECT_TRUE(notices.empty());
}

TEST_F(CoreEntityTest, ListenerMakesTheCoreTheAdapterAndPropsDelegate) {
    auto core = ZIRCoreEntity::sharedInstance();
    // The callbacks do nothing because only the identity of the listener matters in this test.
    struct Host final : ZIRCoreEntityDelegate {
        void kxjh_LightGetChannelLoginCallBack(const plat::Json&) override {}
        void getUpdateRoleCallBack(const plat::Json&) override {}
        void canEnterListenCallBack(const std::string&) override {}
        void getPaySuccessCallBack(const plat::Json&) override {}
        void getPayFailCallBack(const plat::Json&) override {}
        void logOutCallBack(const std::string&) override {}
        void rechargeCallBack(const std::string&) override {}
    };
    auto first = std::make_shared<Host>();
    auto second = std::make_shared<Host>();
    core->kxjh_setStartLoginListener(first);
    core->kxjh_setStartLoginListener(second);
    EXPECT_EQ(core->delegate(), second);
    // The core implements several delegate interfaces, so its address is converted to the
    // interface in question before comparing. Each listener call registers the core again, hence
    // two "setDelegate" entries, while the later host replaces the earlier one.
    EXPECT_EQ(adapter->delegate.lock().get(), static_cast<KXJHLightChannelDelegate*>(core.get()));
    EXPECT_EQ(props->delegate.lock().get(), static_cast<KXPropsSDKDelegate*>(core.get()));
    EXPECT_EQ(adapter->events, (std::vector<std::string>{"setDelegate", "setDelegate"}));
}

TEST_F(CoreEntityTest, ApplicationEventsReachTheAdapterWithItsAnswers) {
    auto core = ZIRCoreEntity::sharedInstance();
    core->applicationWillResignActive();
    core->applicationDidEnterBackground();
    core->applicationWillEnterForeground();
    core->applicationDidBecomeActive();
    core->applicationWillTerminate();
    // The double answers by the URL it is given, so true and false here show that the core returns
    // the adapter's answer rather than one of its own.
    EXPECT_TRUE(core->applicationOpenURLOptions("yes://", nullptr));
    EXPECT_FALSE(core->applicationOpenURLOptions("no://", nullptr));
    EXPECT_EQ(adapter->events, (std::vector<std::string>{"resign", "background", "foreground", "active", "terminate",
                                                         "open yes://", "open no://"}));
}

TEST_F(CoreEntityTest, GuardsDropRepeatsUntilTheirDelayHasPassed) {
    struct Guard {
        const char* call;
        void (*invoke)(ZIRCoreEntity&);
        int delaySeconds;
    };
    // The observer logs an action once it is past its guard and before its content is checked.
    // That is why "{}" and a player who is not signed in are enough here.
    const Guard guards[] = {
        {"login", [](ZIRCoreEntity& c) { c.kxjh_lightLoginStart(); }, 3},
        {"role", [](ZIRCoreEntity& c) { c.kxjh_superRoleUpdate("{}"); }, 1},
        {"order", [](ZIRCoreEntity& c) { c.kxjh_superOrder("{}"); }, 1},
        {"gift", [](ZIRCoreEntity& c) { c.kxjh_openGmShop(); }, 2},
        {"hall", [](ZIRCoreEntity& c) { c.kxjh_openResourceStore(); }, 2},
        {"discount", [](ZIRCoreEntity& c) { c.kxjh_openSuperDiscount(); }, 2},
    };
    auto core = ZIRCoreEntity::sharedInstance();
    for (const auto& g : guards) {
        flows->calls.clear();
        // For "login" with 3 seconds: two calls at 0 and one at 2.999 log once, and the call at
        // 3.000 logs again. The dropped call at 2.999 does not start the delay afresh, or the last
        // one would be dropped too.
        g.invoke(*core);
        g.invoke(*core);
        env.advance(plat::seconds(g.delaySeconds - 0.001));
        g.invoke(*core);
        EXPECT_EQ(flows->calls.size(), 1u) << g.call;
        env.advance(plat::seconds(0.001));
        g.invoke(*core);
        EXPECT_EQ(flows->calls, (std::vector<std::string>{g.call, g.call})) << g.call;
        // Longer than the longest delay in the table, so no guard is still closed when the next
        // row starts.
        env.advance(std::chrono::seconds(5));
    }
    // Sign-out has no guard.
    flows->calls.clear();
    core->kxjh_logout();
    core->kxjh_logout();
    EXPECT_EQ(flows->calls.size(), 2u);
}

}  // namespace core_entity_test
