// The online-time report answered after the page's log-out, in the program against the simulator:
// the answer says the play time is used up, but its player has gone, so no game-over cover locks
// the game for whoever plays next.
#include "account/core/net_work_manager.h"
#include "account/helper/tn_game_over_view.h"
#include "account_road_fixture.h"
#include "account_server.h"
#include "platform/dispatch/driver.h"
#include "platform/dispatch/queue.h"

namespace {

using account_road::AccountRoadEngineTest;
using program_engine::Step;

constexpr const char* kSetTime = "/account/sdkapicoupon2/login/setTime";

class HeartbeatSignOutEngineTest : public AccountRoadEngineTest {
protected:
    // No transfer is in flight and no background queue has work: every answer that came has been
    // through its loader's queue, and its hop to the main queue is queued. Read in this order: a
    // transfer stops counting only once its completion is on its queue.
    static bool answersQueued() {
        return plat::dispatch_driver::externalPending() == 0 && plat::dispatch_driver::backgroundInFlight() == 0;
    }

    void SetUp() override {
        AccountRoadEngineTest::SetUp();
        // A heartbeat every second on the real clock, so the road does not wait two minutes.
        DWOHelperBtn::setHeartbeatIntervalForTesting(std::chrono::seconds(1));
        // The first report (the one held) says the day's play time is used up; later ones do not.
        auto reports = std::make_shared<std::atomic<int>>(0);
        sim->route("account", "POST", std::string(opsim::kAccountBasePath) + "login/setTime",
                   [reports](const opsim::SimRequest&, plat::Json&) {
                       const plat::Json answer = reports->fetch_add(1) == 0
                                                     ? plat::Json{{"z", -2}, {"b", "您今日的游戏时间已用完"}}
                                                     : plat::Json{{"z", 1}, {"b", ""}};
                       return opsim::SimReply::text(opsim::encodeAccountReply(answer), "text/html");
                   });
        opsim::Fault held = opsim::Fault::heldAnswer(kSetTime);
        held.times = 1;
        sim->addFault(held);
    }
    void TearDown() override {
        DWOHelperBtn::setHeartbeatIntervalForTesting(std::nullopt);
        AccountRoadEngineTest::TearDown();
    }
};

TEST_F(HeartbeatSignOutEngineTest, AHeartbeatAnsweredAfterTheLogOutLocksNobodyOut) {
    auto probed = std::make_shared<bool>(false);
    auto turned = std::make_shared<bool>(false);
    std::vector<Step> steps = signInAndSell("cp-heartbeat");
    // The order is not needed here: the pay sheet's road has its own test.
    steps.pop_back();
    steps.push_back({"the role report", [this] { return received("uploadGameRoleInfo"); }, [] {}});
    steps.push_back({"a heartbeat held at the server", [this] { return sim->heldAnswers() == 1; },
                     [] { post("{action:'logout'}"); }});
    steps.push_back(
        {"the log-out", [this] { return received("clientlogout"); }, [this] { sim->releaseHeldAnswers(); }});
    steps.push_back({"the held answer let go", [this] { return sim->heldAnswers() == 0; }, [] {}});
    // The held answer has come and its hop to the main queue is queued; a turn of the main queue
    // queued after it runs once the hop has.
    steps.push_back({"the held answer on the main queue", answersQueued,
                     [turned] { plat::DispatchQueue::main().async([turned] { *turned = true; }); }});
    // The transport still works for the next request.
    steps.push_back({"the held answer handled", [turned] { return *turned; },
                     [probed] {
                         NetWorkManager::sharedInstance()->PostCouponURL(
                             "login/setTime", {{"n", "probe"}, {"g", "2002"}},
                             [probed](std::optional<plat::Json>) { *probed = true; }, [probed](plat::URLError) {});
                     }});
    steps.push_back({"the answer after it", [probed] { return *probed; }, [] {}});
    runProgram(std::move(steps));

    EXPECT_TRUE(ui.findAllOfClass<TNGameOverView>().empty()) << "the next player is not locked out";
    EXPECT_GE(requestsTo("login/setTime"), 2u);
}

}  // namespace
