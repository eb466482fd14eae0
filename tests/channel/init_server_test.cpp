// "/init" over real HTTP against the simulator's channel server: identity headers, notices and the
// retry pauses after transport failures (virtual clock).
#include <gtest/gtest.h>

#include <regex>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/network_manager.h"
#include "channel_server.h"
#include "kit/data_format.h"
#include "platform/net/url_session.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace init_server_test {

class InitServerTest : public test::EnvTest {
protected:
    void SetUp() override {
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "channel-test"));
        // The "/channel" base is why initRequests() compares the full path "/channel/init".
        SKXJHChannelSettings::setForTesting({sim.url("/channel"), sim.url("/zone/kexo.php"), "k"});
        SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
        ZIRCoreEntity::setInitNoticePresenter([this](const plat::Json& reply) { notices.push_back(reply); });
    }
    // A case of a table starts here: a new core entity, the doubles installed again.
    void freshWorld() {
        // The presenter is installed after the reset, so the new entity reports to this fixture.
        // The simulator's request log and the notices vector are not cleared here; a caller that
        // counts must clear them itself.
        ZIRCoreEntity::resetForTesting();
        SetUp();
    }
    std::size_t initRequests() {
        std::size_t n = 0;
        for (const auto& r : sim->requests())
            n += r.path == "/channel/init" ? 1 : 0;
        return n;
    }

    test::OperatorSimServer sim;
    std::vector<plat::Json> notices;
    test::ChannelWorld world_;
};

TEST_F(InitServerTest, InitCarriesTheIdentityHeadersAndItsForm) {
    ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(nullptr);
    // Waits for the core to take in the reply, not merely for the request to leave, so the check
    // for no notices at the end means something.
    ASSERT_TRUE(
        env.runUntil([&] { return ZIRCoreEntity::sharedInstance()->initCode == 200; }, std::chrono::seconds(10)));
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(opsim::channelIdentityProblem(r), std::nullopt);
    EXPECT_EQ(r.header("gameId"), "1001");
    EXPECT_EQ(r.header("platformId"), "256");
    EXPECT_EQ(r.header("osType"), "2");
    EXPECT_EQ(r.header("sdkVersion"), "2.3.0");
    EXPECT_EQ(r.header("devicesInfo"), KXJHUUID::uuidForDevice());
    EXPECT_EQ(r.header("deviceName"), KXJHVeyDataFormat::getCurrentDeviceModel());
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // Compares the raw body, so the order of the fields counts as well as their values.
    EXPECT_EQ(r.body, "platform_id=256&game_id=1001&os_type=2");
    EXPECT_TRUE(notices.empty());  // the default state carries no notice
}

TEST_F(InitServerTest, EachNoticeKindReachesTheNoticeWithTheWholeReply) {
    const plat::Json kinds[] = {
        {{"notice_title", "维护公告"}, {"notice_type", "1"}, {"notice_content", "今晚维护"}},
        {{"notice_title", "活动"}, {"notice_type", "2"}, {"notice_url", sim.url("/zone/kexo.php")}},
        {{"notice_title", "新服"},
         {"notice_type", "3"},
         {"notice_url", R"({"content":"详情请看","url_content":"这里","url":"https://example.com/a"})"}},
    };
    for (const auto& notice : kinds) {
        freshWorld();
        notices.clear();
        // Replaces the whole "channel" object, so nothing of the previous kind's notice is left in
        // the reply.
        sim->withState([&](opsim::Json& state) { state["channel"] = {{"init", {{"notice_data", notice}}}}; });
        ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(nullptr);
        ASSERT_TRUE(env.runUntil([&] { return !notices.empty(); }, std::chrono::seconds(10), "notice"));
        EXPECT_EQ(plat::describeAt(notices[0], "code"), "200");
        // The notice must arrive unchanged, with the type 3 notice_url still an unparsed JSON
        // string.
        EXPECT_EQ(*plat::findKeyPath(notices[0], "data.notice_data"), notice);
    }
}

TEST_F(InitServerTest, TransportFailuresAreRetriedWithGrowingPausesUntilAnAnswer) {
    // The fault has no limit on its uses, so every "/init" fails until clearFaults().
    sim->addFault(opsim::Fault::closeMidBody("/channel/init"));
    sim->withState([](opsim::Json& state) {
        state["channel"] = {{"init", {{"notice_data", {{"notice_title", "公告"}, {"notice_type", "1"}}}}}};
    });
    ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(nullptr);
    ASSERT_TRUE(env.runUntil([&] { return initRequests() == 1; }, std::chrono::seconds(10)));
    // Lets the failure be handled first, so the retry's pause has begun before the clock is moved.
    env.runUntilIdle();
    // The pause doubles after each failure: 1, 2, then 4 seconds, which makes requests two, three
    // and four.
    for (const int pause : {1, 2, 4}) {
        const std::size_t before = initRequests();
        // Stops 0.01 s short of the pause. For 4 s the clock moves 3.99 s with no new request, and
        // the retry must then come during the wait that follows.
        env.advance(plat::seconds(pause - 0.01));
        EXPECT_EQ(initRequests(), before) << "no retry before " << pause << " s";
        ASSERT_TRUE(env.runUntil([&] { return initRequests() == before + 1; }, std::chrono::seconds(1)));
        env.runUntilIdle();
    }
    EXPECT_TRUE(notices.empty());
    sim->clearFaults();
    ASSERT_TRUE(env.runUntil([&] { return !notices.empty(); }, std::chrono::seconds(20), "answer after the faults"));
    // The first request, three failed retries and the one that was answered make five.
    EXPECT_EQ(initRequests(), 5u);
    // Five more minutes bring no sixth request: an answer ends the retries.
    env.advance(std::chrono::minutes(5));
    EXPECT_EQ(initRequests(), 5u);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(InitServerTest, RequestsWithoutIdentityHeadersAreRefusedBySimulator) {
    // A default request has no headers at all, and the problem reported is the first one missed,
    // gameId.
    opsim::SimRequest bare;
    EXPECT_EQ(opsim::channelIdentityProblem(bare), std::string("missing header gameId"));
}

}  // namespace init_server_test
