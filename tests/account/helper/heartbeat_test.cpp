// The online-time heartbeat on the virtual clock against the simulator's account server (loopback
// HTTP): reports 120 s apart from the sign-in, the lock page on the play-time answer and silence
// after it, one heartbeat after a second sign-in, and none after a log-out in the user centre.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/core/account_sim_fixture.h"
#include "account/core/tn_login_api.h"
#include "account/helper/tn_game_over_view.h"
#include "helper_fixture.h"
#include "support/ui_driver.h"

namespace {

using plat::seconds;

class HeartbeatTest : public test::AccountSimTest {
protected:
    bool usesKeyring() const override { return false; }

    void SetUp() override {
        test::AccountSimTest::SetUp();
        // Animations finish at once, so the view checks need not allow for their time.
        plat::Animator::setCompletesImmediately(true);
        stage.open(helper_test::phone(plat::InterfaceOrientation::Portrait, true));
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        DWOHelperBtn::show();
        env.runUntilIdle();
    }
    void TearDown() override {
        stage.close();
        // The switch is static and would otherwise carry over into later tests.
        plat::Animator::setCompletesImmediately(false);
    }
    // Sets the play time in the simulator's state. The count moves 120 s with each report, so 240
    // is used up at the second one.
    void budget(int seconds) {
        sim_->withState([seconds](plat::Json& state) {
            state["account"]["accounts"]["player01"]["limitSeconds"] = seconds;
            return 0;
        });
    }
    // A running total since the start of the test, matched by the end of the route so that the
    // base path does not matter.
    int reports() {
        int n = 0;
        for (const auto& request : sim_->requests()) {
            if (request.route.ends_with("login/setTime")) ++n;
        }
        return n;
    }
    std::shared_ptr<TNGameOverView> lockPage() const { return ui.findOfClass<TNGameOverView>(); }

    helper_test::HelperStage stage;
    test::UiDriver ui;
};

TEST_F(HeartbeatTest, ReportsEveryTwoMinutesUntilThePlayTimeIsUsedUpThenLocksTheGame) {
    budget(240);
    auto helper = stage.helper();
    helper->startTimer();
    env.runUntilIdle();
    EXPECT_EQ(reports(), 0);  // the first tick, at once, sends nothing
    // One second short of the interval, then one more: the pair of steps pins the report to
    // exactly 120 s.
    env.advance(seconds(119));
    EXPECT_EQ(reports(), 0);
    env.advance(seconds(1));
    EXPECT_EQ(reports(), 1);
    const plat::Json sent = lastParams();
    // The whole object is compared, so the report carries the user name and the game number and
    // nothing else.
    EXPECT_EQ(sent, (plat::Json{{"n", "player01"}, {"g", "2002"}}));
    EXPECT_EQ(lockPage(), nullptr);
    env.advance(seconds(119));
    EXPECT_EQ(reports(), 1);
    env.advance(seconds(1));
    EXPECT_EQ(reports(), 2);  // 240 s: the budget is used up

    auto page = lockPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->superview(), stage.window);
    EXPECT_EQ(page->frame(), plat::Screen::main().bounds());
    EXPECT_TRUE(helper->timer()->isCancelled());
    EXPECT_NE(ui.findByText(TNGameOverView::kMessage), nullptr);
    // Nothing of the game takes a touch any more, the helper included.
    for (const plat::Point at : {plat::Point{187, 406}, plat::Point{360, 75}, plat::Point{5, 800}}) {
        auto hit = ui.hitTest(at);
        ASSERT_NE(hit, nullptr);
        // The touch may land on the page or on a view inside it; both keep it away from what lies
        // below.
        EXPECT_TRUE(hit == page || hit->isDescendantOf(page.get())) << plat::toString(at);
    }
    // Five more intervals, which a timer still running would turn into five more reports.
    env.advance(seconds(600));
    EXPECT_EQ(reports(), 2);
    EXPECT_EQ(ui.findAllOfClass<TNGameOverView>().size(), 1u);
}

TEST_F(HeartbeatTest, TheScenarioWithAPlayTimeBudgetLocksTheGameAtTheSecondReport) {
    const char* root = std::getenv("GAME_SOURCE_ROOT");
    // The scenario is found through this environment variable, so the test fails at once where it
    // is not set.
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(
        sim_->loadScenarioFile(std::filesystem::path(root) / "tools/operator-sim/scenarios/play-time-limit.json"));
    // Started after the scenario is loaded, so that the first report already counts against its
    // budget.
    stage.helper()->startTimer();
    env.advance(seconds(120));
    EXPECT_EQ(lockPage(), nullptr);
    env.advance(seconds(120));
    EXPECT_NE(lockPage(), nullptr);
    EXPECT_EQ(reports(), 2);
}

TEST_F(HeartbeatTest, ASecondSignInReplacesTheHeartbeatSoReportsNeverDouble) {
    auto helper = stage.helper();
    helper->startTimer();
    env.advance(seconds(60));
    // Held here because startTimer puts a new timer in the helper, and the old one has to be
    // checked for its cancellation.
    auto first = helper->timer();
    helper->startTimer();  // signed in again without a log-out
    EXPECT_TRUE(first->isCancelled());
    env.advance(seconds(119));  // 179 s: the first heartbeat's 120 s went by silently
    EXPECT_EQ(reports(), 0);
    // 180 s in all, which is 120 s after the second sign-in.
    env.advance(seconds(1));
    EXPECT_EQ(reports(), 1);
    env.advance(seconds(240));
    // Reports at 180, 300 and 420 s. Had the first timer lived on, its own at 120, 240 and 360 s
    // would have made six.
    EXPECT_EQ(reports(), 3);
}

TEST_F(HeartbeatTest, LogOutInTheUserCentreStopsTheReports) {
    auto helper = stage.helper();
    int failures = 0;
    // Counts the runs of the failure block; logging out must cause exactly one.
    helper->setFailedBlock([&](std::optional<std::string>, plat::Json) { ++failures; });
    helper->startTimer();
    // 10 s past the first report, so the next would be due at 240 s, well within the wait after
    // the log-out.
    env.advance(seconds(130));
    EXPECT_EQ(reports(), 1);
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    auto tabs = std::dynamic_pointer_cast<TNSuTabBarVC>(stage.root->presentedViewController());
    ASSERT_NE(tabs, nullptr);
    auto mine = helper_test::minePage(*tabs);
    ASSERT_NE(mine, nullptr);
    mine->doLogout();
    env.runUntilIdle();
    EXPECT_EQ(failures, 1);
    // Up to 730 s: a surviving timer would have reported five more times, from 240 to 720 s.
    env.advance(seconds(600));
    EXPECT_EQ(reports(), 1);
}

TEST_F(HeartbeatTest, TheSimulatorCountsEachReportAgainstTheAccountsBudget) {
    // Straight to the endpoint: 120 s a report, -2 from the report that reaches the budget on.
    budget(360);
    std::vector<int> ended;
    for (int i = 0; i < 4; ++i) {
        bool over = false;
        TNLoginAPI::doUploadUserOlineTimeBlock([&](std::optional<std::string>) { over = true; });
        ASSERT_TRUE(env.runUntil([&] { return reports() == i + 1; }, std::chrono::seconds(30), "report"));
        // The request is counted before its answer has been handled. Running until idle lets the
        // block set over while that variable still exists.
        env.runUntilIdle();
        ended.push_back(over ? 1 : 0);
    }
    // The totals are 120, 240, 360 and 480 s against 360, so the third report reaches the limit
    // and the fourth is past it.
    EXPECT_EQ(ended, (std::vector<int>{0, 0, 1, 1}));
    // 4 x 120 s: the simulator goes on counting beyond the budget.
    EXPECT_EQ(accountState()["accounts"]["player01"]["onlineSeconds"], 480);
    ShareVale::sharedInstance()->setUserName(std::string("nobody"));
    bool over = false;
    TNLoginAPI::doUploadUserOlineTimeBlock([&](std::optional<std::string>) { over = true; });
    ASSERT_TRUE(env.runUntil([&] { return reports() == 5; }, std::chrono::seconds(30), "report"));
    env.runUntilIdle();
    // A report for a name the budget was not set for is still received, as the fifth, but does not
    // end the play time.
    EXPECT_FALSE(over);
}

}  // namespace
