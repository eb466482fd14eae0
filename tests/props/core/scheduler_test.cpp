// The pop-up scheduler on the virtual clock, against the simulator's props server: boot timers,
// online reports every 60 s, the order of the offers, gating by open pop-ups and by sign-out, and
// the pending list as the pop-ups that close leave it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "props/core/countdown.h"
#include "props/core/lucky_gift_view.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"
#include "support/props_windows_double.h"
#include "support/props_world.h"
#include "support/test_env.h"

namespace scheduler_test {

// Throws on malformed text, so a typing error in a table ends the test instead of passing as null.
plat::Json J(const char* text) { return plat::Json::parse(text); }

KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(J(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1","game_id":"g"})"));
}

using ToastRecorder = test::RecordingOverlay;

class SchedulerTest : public test::EnvTest {
protected:
    void SetUp() override {
        // Comes first, so that what the scheduler requests later goes to the simulator. The
        // doubles and the host window must also be in place before the first boot or step.
        world_.useServer(sim_.url("/props"), "scheduler-test");
        KXJHPropsViewFactory::install(factory_);
        KXJHOverlay::install(toasts_);
        host_ = std::make_unique<test::PropsWindowHost>();
        // The façade's part: menu 15 in the props mall, the rest in the discount window, each
        // scheduling a step 1.0 s after its close button, as the real windows do.
        KXJHTool::setMenuOpener([this](int menuId) {
            opened_.push_back(menuId);
            if (menuId == 15) {
                factory_->makeMallView(false)->showWithIndex(menuId);
            } else {
                factory_->makePorDiscountView()->showWithIndex(menuId);
            }
            // lastWindow() is the window that either branch has just shown. The hook goes on after
            // showing, and closing through the button then runs it.
            factory_->lastWindow()->afterCloseButton = [] {
                // This second is why each window in the timelines closes at one step and the next
                // offer appears one step later, as at 64 and 65.
                plat::DispatchQueue::main().asyncAfter(plat::seconds(1.0),
                                                       [] { KXJHTool::sharedInstance().popLogic(); });
            };
        });
    }
    void TearDown() override {
        // Stops the timers before the scheduler is reset. The opener has to be cleared as well,
        // because its lambda holds this fixture's address and would outlive it.
        KXJHCountdown::resetForTesting();
        KXJHTool::setMenuOpener(nullptr);
        KXJHTool::resetForTesting();
        host_.reset();
    }

    static KXJHTool& tool() { return KXJHTool::sharedInstance(); }

    void serve(const char* boot, const char* online, const char* level) {
        sim_->withState([&](opsim::Json& state) {
            state["props"]["boot"] = J(boot);
            state["props"]["online"] = J(online);
            // Forgets earlier claims, since the simulator grants the lucky gift once and refuses
            // it after that.
            state["props"]["luckClaims"] = plat::Json::array();
            if (level != nullptr) {
                state["props"]["level"] = J(level);
            } else {
                // Removes the entry instead of setting it to null, so that the simulator falls
                // back to its default level answer with one item.
                state["props"].erase("level");
            }
        });
    }

    // What the scheduler has on the delegate's window, back to front.
    std::string screen() const {
        // Joins what it recognises with "+", so two pop-ups at once would show as, for example,
        // "luck+buy" and fail a step that expects one. Offers are told by class name and the
        // window doubles by type, which gives the menu index as in "win20". Other views are passed
        // over.
        std::string out;
        for (const auto& view : host_->window()->subviews()) {
            std::string part;
            if (view->className() == kxjh_views::kLuckyGift) part = "luck";
            if (view->className() == kxjh_views::kLimitBuyPop) part = "buy";
            if (view->className() == kxjh_views::kLimitTimePop) part = "time";
            if (auto* w = dynamic_cast<test::PropsWindowDoubleBase*>(view.get()))
                part = "win" + std::to_string(w->shownIndex);
            if (part.empty()) continue;
            out += (out.empty() ? "" : "+") + part;
        }
        return out;
    }
    // Keeps the queue's own order, which is the order of arrival and not the order in which offers
    // are shown.
    static std::string pending() {
        std::string out;
        for (const auto& id : KXJHTool::pendingPops())
            out += (out.empty() ? "" : ",") + id;
        return out;
    }
    // Routes are compared without the /props prefix. The count covers the time since the last
    // clearRequests().
    std::size_t requestsTo(const std::string& route) {
        std::size_t n = 0;
        for (const auto& r : sim_->requests())
            n += r.route == route ? 1 : 0;
        return n;
    }

    // The façade's sign-out, as far as the scheduler sees it.
    void signOut() {
        // Timers go first, so that none is left to start a report or a step after the rest has
        // been taken down.
        KXJHCountdown::shareInstance().cancelAllTimers();
        // The lucky gift is not on this list, yet a timeline expects it gone after sign-out, so it
        // must leave by another way than this call.
        KXJHDismissPropsWindows({kxjh_views::kGiftsLandscape, kxjh_views::kGiftsPortrait, kxjh_views::kMallLandscape,
                                 kxjh_views::kMallPortrait, kxjh_views::kDiscountLandscape,
                                 kxjh_views::kDiscountPortrait});
        KXJHTool::clearPendingPops();
        // Posted last, when the windows and the pending list are already cleared.
        plat::NotificationCenter::defaultCenter().post("KXPROPSLOGOUTNotification", nullptr, J(R"({"islogout":"1"})"));
    }

    void act(const std::string& action) {
        if (action == "boot" || action == "report") {
            // "report" differs from "boot" only in the second argument, which marks a later role
            // report of a player who is already signed in.
            tool().bootIndexWithRoleInfo(role(), action == "report", true, {}, {});
        } else if (action == "tap") {
            auto gifts = KXJHViewsOfClasses({kxjh_views::kLuckyGift});
            ASSERT_EQ(gifts.size(), 1u);
            // Goes through the button's touch event and not through the view's method, so the
            // wiring between them is tested as well.
            std::static_pointer_cast<KXJHLuckyGiftView>(gifts[0])->getBtn()->sendActionsForControlEvents(
                plat::control_event::TouchUpInside);
        } else if (action == "close" || action == "go") {
            const bool go = action == "go";
            // Acts on the first window or pop-up from the back and returns, so one action closes
            // one thing. The line after the loop is reached only when there was nothing to act on.
            for (const auto& view : host_->window()->subviews()) {
                if (auto* w = dynamic_cast<test::PropsWindowDoubleBase*>(view.get())) {
                    // A full window has no onward button, so "go" closes it just as "close" does.
                    if (auto* d = dynamic_cast<test::PorDiscountWindowDouble*>(w)) d->closeWithCode(0);
                    if (auto* m = dynamic_cast<test::MallWindowDouble*>(w)) m->closeWithCode(0);
                    return;
                }
                // "go" is the pop-up's onward button: from the limit-buy pop-up it leads to the
                // discount window at 7.
                if (auto* b = dynamic_cast<test::LimitBuyPopDouble*>(view.get())) return go ? b->go() : b->close();
                if (auto* t = dynamic_cast<test::LimitTimePopDouble*>(view.get())) return go ? t->go() : t->close();
            }
            FAIL() << "nothing to " << action;
        } else if (action == "signout") {
            signOut();
        } else if (action == "stray") {  // a timer of another part still fires after sign-out
            KXJHTool::appendPendingPop("20");
            tool().popLogic();
        } else {
            // An empty action only looks at the state. Any other unknown word is a mistake in the
            // table and stops here.
            ASSERT_TRUE(action.empty()) << action;
        }
    }

    // A timeline of the table starts from here: the last one's windows gone, a new world.
    void freshWorld() {
        // Repeats by hand what the test framework does between tests. The old timers and opener
        // must be gone before the world restarts, and SetUp then connects the new world to the
        // same simulator.
        TearDown();
        world_.restart();
        SetUp();
    }

    test::OperatorSimServer sim_;
    std::shared_ptr<test::PropsViewFactoryDouble> factory_ = std::make_shared<test::PropsViewFactoryDouble>();
    std::shared_ptr<ToastRecorder> toasts_ = std::make_shared<ToastRecorder>();
    std::unique_ptr<test::PropsWindowHost> host_;
    std::vector<int> opened_;
    test::PropsWorld world_;
};

// At second `at`: the action, then what shows, what is pending and (when >= 0) how many online
// reports went out.
struct Step {
    // Seconds since the start of the timeline, not since the step before.
    int at;
    const char* action;
    const char* screen;
    const char* pending;
    // With the default of -1 the count is not checked at this step.
    int reports = -1;
};
struct Timeline {
    const char* name;
    const char* boot;
    const char* online;
    const char* level;  // null: the simulator's default (one item)
    std::vector<Step> steps;
};

// Window offers leave the pending list when they show: at 63 "win20" is up and 20 is gone. The
// lucky gift, "buy" and "time" stay listed until they are claimed or closed, as 7 does from 71 to
// 72. A level range queues 7 only if it holds the role's level 30, so "1,40" does and "40,50" does
// not. Reports count from the boot: one at 190 brings the next at 250.
const Timeline kTimelines[] = {
    {"every offer at once: 1, 20, 15, 19, 18, 7, 2",
     R"({"menu_list":[{"menu_id":"1"},{"menu_id":"2"},{"menu_id":"7"},{"menu_id":"15"},{"menu_id":"18"},
                      {"menu_id":"19"},{"menu_id":"20"}],"level_list":[]})",
     R"([{"menu_id":"2","is_status":1},{"menu_id":"7","is_status":1},{"menu_id":"18","is_status":1},
         {"menu_id":"19","is_status":1},{"menu_id":"15","is_status":1},{"menu_id":"20","is_status":1},
         {"menu_id":"1","is_status":1},{"menu_id":"99","is_status":1},{"menu_id":"20","is_status":1}])",
     nullptr,
     {{0, "boot", "", "", 0},
      {59, "", "", "", 0},
      {60, "", "", "2,7,18,19,15,20,1", 1},  // 99 is no boot menu; 20 only once
      {61, "", "luck", "2,7,18,19,15,20,1"},
      {62, "tap", "", "2,7,18,19,15,20"},  // claimed
      {63, "", "win20", "2,7,18,19,15"},
      {64, "close", "", "2,7,18,19,15"},
      {65, "", "win15", "2,7,18,19"},
      {66, "close", "", "2,7,18,19"},
      {67, "", "win19", "2,7,18"},
      {68, "close", "", "2,7,18"},
      {69, "", "win18", "2,7"},
      {70, "close", "", "2,7"},
      {71, "", "buy", "2,7"},
      {72, "close", "", "2"},
      {73, "", "time", "2"},
      {74, "close", "", ""},
      {119, "", "", "", 1}}},

    {"open pop-ups and sign-out hold the steps back",
     R"({"menu_list":[{"menu_id":"1","first_times":30},{"menu_id":"20"},{"menu_id":"7"}],"level_list":["40,50"]})",
     R"([{"menu_id":"20","is_status":1}])",
     nullptr,
     {{0, "boot", "", "1", 0},
      {29, "", "", "1"},
      {30, "", "luck", "1"},        // the lucky gift's delay ends
      {61, "", "luck", "1,20", 1},  // the step after the report waits for the lucky gift
      {70, "tap", "", "20"},        // claimed
      {71, "", "win20", ""},
      {121, "", "win20", "20", 2},  // the step waits for the window
      {130, "signout", "", ""},
      {140, "stray", "", "20"},      // no step acts after sign-out
      {181, "", "", "20", 2},        // the report cycle stopped
      {190, "boot", "", "20,1", 2},  // first role report of the next sign-in
      {220, "", "luck", "20,1"},
      {221, "tap", "", "20,1"},  // claimed before: refused, "1" stays
      {250, "", "", "20,1", 3},
      {251, "", "luck", "20,1"}}},

    {"a level answer without items shows nothing and leaves 7 pending",
     R"({"menu_list":[{"menu_id":"2","first_times":5},{"menu_id":"7"}],"level_list":["1,40"]})",
     "[]",
     R"({"money":"6","title":"t","items":[]})",
     {{0, "boot", "", "2,7"}, {1, "", "", "2,7"}, {5, "", "", "2,7"}}},

    {"the limit-buy pop-up leads to the discount window at 7; a later report queues 7 again",
     R"({"menu_list":[{"menu_id":"7"}],"level_list":["1,40"]})",
     "[]",
     nullptr,
     {{0, "boot", "buy", "7"},
      {2, "go", "win7", ""},
      {3, "report", "win7", "7"},  // every level hit queues 7; the window holds it back
      {4, "close", "", "7"},
      {5, "", "buy", "7"}}},

    {"sign-out takes the lucky gift away unclaimed",
     R"({"menu_list":[{"menu_id":"1","first_times":1}],"level_list":[]})",
     "[]",
     nullptr,
     {{0, "boot", "", "1"}, {1, "", "luck", "1"}, {2, "signout", "", ""}}},
};

TEST_F(SchedulerTest, Timelines) {
    for (const auto& timeline : kTimelines) {
        SCOPED_TRACE(timeline.name);
        // The framework has already set up the world for the first timeline, so only the later
        // ones need a new one.
        if (&timeline != &kTimelines[0]) freshWorld();
        serve(timeline.boot, timeline.online, timeline.level);
        // Drops the requests of the timeline before, so the report counts start from zero.
        sim_->clearRequests();
        // Read after the restart, because each step is placed relative to it.
        const auto start = env.now();
        for (const auto& step : timeline.steps) {
            // Time moves first, so timers due at this second fire before the action. The idle run
            // after it lets replies arrive before the state is compared.
            ASSERT_TRUE(env.advanceTo(start + plat::seconds(step.at)));
            act(step.action);
            ASSERT_TRUE(env.runUntilIdle());
            SCOPED_TRACE(std::string("at ") + std::to_string(step.at) + " " + step.action);
            EXPECT_EQ(screen(), step.screen);
            EXPECT_EQ(pending(), step.pending);
            if (step.reports >= 0) {
                EXPECT_EQ(requestsTo("/report/online"), static_cast<std::size_t>(step.reports));
            }
        }
    }
}

TEST_F(SchedulerTest, ClaimAndReportsCarryTheSignedPlayer) {
    serve(R"({"menu_list":[{"menu_id":"1","first_times":1}],"level_list":[]})", "[]", nullptr);
    act("boot");
    // Covers both events at once: the gift appears after 1 s, and the first online report goes out
    // at 60 s.
    env.advance(plat::seconds(60));
    act("tap");
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(toasts_->toasts(), std::vector<std::string>{"领取成功"});
    EXPECT_EQ(pending(), "");
    // Once the gift is claimed, its delay timer must be gone and only the report cycle may still
    // run.
    EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary() == std::vector<std::string>{"online_time_report"});
    for (const auto& r : sim_->requests()) {
        if (r.route == "/boot/luck") {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.param("menu_id"), "1");
            EXPECT_EQ(r.param("role_id"), "sr1");
            EXPECT_EQ(r.param("player_id"), "r1");
        }
        if (r.route == "/report/online") {
            EXPECT_EQ(r.param("player_level"), "30");
            EXPECT_EQ(r.param("super_user_id"), "u1");
        }
    }
    // The loop above checks nothing if no such request was made. These counts prove that each was
    // sent, and sent once.
    EXPECT_EQ(requestsTo("/boot/luck"), 1u);
    EXPECT_EQ(requestsTo("/report/online"), 1u);

    // The simulator takes only signed claims of the lucky gift.
    auto params = KXJHStandardParams(role(), "1", "1", "1");
    // player_id is part of the signed text, so the signature made for "r1" no longer fits.
    params["player_id"] = "r2";  // changed after signing
    plat::Json answer;
    KXJHNetworkManager::PostWithURL(KXJHPropsURL("/boot/luck"), params, [&](const plat::Json& r) { answer = r; }, {});
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(answer["code"], 403);
}

TEST_F(SchedulerTest, OneLevelRequestAndOnePopUpAtATime) {
    // Keeps the level answer out long enough for the second step to fall in between.
    sim_->addFault(opsim::Fault::delayed("/props/boot/level", std::chrono::milliseconds(200)));
    KXJHTool::appendPendingPop("7");
    // No boot has run in this test, so the state it would leave is set by hand: nothing open,
    // signed in, and a role for signing the level request.
    tool().isopen = "0";
    tool().islogout = "0";
    tool().roleinfo = std::make_shared<KXJSuperRoleModel>(role());
    tool().popLogic();
    tool().popLogic();  // another step while the answer is out
    EXPECT_TRUE(tool().levelRequestInFlight());
    ASSERT_TRUE(env.runUntilIdle());
    // The second step must have seen the request in flight, and one answer must open one pop-up.
    EXPECT_EQ(requestsTo("/boot/level"), 1u);
    ASSERT_EQ(factory_->limitBuyPops.size(), 1u);
    EXPECT_EQ(screen(), "buy");
    EXPECT_EQ(factory_->limitBuyPops[0]->items.size(), 1u);
}

TEST_F(SchedulerTest, AnswersThatArriveAfterSignOutQueueAndShowNothing) {
    serve(R"({"menu_list":[{"menu_id":"20"},{"menu_id":"7"}],"level_list":[]})", R"([{"menu_id":"20","is_status":1}])",
          nullptr);
    act("boot");
    ASSERT_TRUE(env.runUntilIdle());
    // The boot does not queue 7 here, because its level_list is empty.
    KXJHTool::appendPendingPop("7");
    tool().popLogic();  // the level request goes out
    // Sends the report at once instead of waiting 60 s. Both answers are still out when the
    // sign-out comes.
    tool().bootOnlineWith(role(), {}, {});
    signOut();
    ASSERT_TRUE(env.runUntilIdle());
    // Shows that both requests did go out, so the empty list and screen below come from answers
    // being dropped and not from nothing being asked.
    EXPECT_EQ(requestsTo("/boot/level"), 1u);
    EXPECT_EQ(requestsTo("/report/online"), 1u);
    EXPECT_EQ(pending(), "");
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(requestsTo("/boot/luck"), 0u);
}

TEST_F(SchedulerTest, APopUpThatLeadsNowhereDoesNotShutTheScheduler) {
    // The discount window at 2 cannot open (blank role, no menus...).
    KXJHTool::setMenuOpener([this](int menuId) {
        if (menuId != 2) factory_->makePorDiscountView()->showWithIndex(menuId);
    });
    KXJHTool::storePendingPops({"2", "20"});
    tool().isopen = "0";
    tool().islogout = "0";
    tool().popLogic();
    ASSERT_EQ(screen(), "win20");  // 20 comes before 2
    act("close");
    tool().isopen = "0";  // what the window's notification does once the boot has registered the observers
    tool().popLogic();
    ASSERT_EQ(screen(), "time");
    act("go");
    // The pop-up has closed and no window took its place. If isopen stayed set, each later step
    // would be held back.
    EXPECT_EQ(tool().isopen, "0");
    EXPECT_EQ(pending(), "");
}

TEST_F(SchedulerTest, TheShopOfferComesOncePerPlayerAndDay) {
    serve(R"({"menu_list":[{"menu_id":"2","first_times":5}],"level_list":[]})", "[]", nullptr);
    env.setWallClockUnixSeconds(1704985200);  // 2024-01-11 15:00 UTC
    const std::string stamp = KXJHTool::shopOfferStamp(role());
    // Eight characters for the day and then the user id, here "u1", so another player or another
    // day gives a new stamp.
    EXPECT_EQ(stamp.size(), 8u + 2u);
    EXPECT_EQ(stamp.substr(8), "u1");
    act("boot");
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(pending(), "2");
    signOut();
    act("boot");  // again the same day
    ASSERT_TRUE(env.runUntilIdle());
    // The sign-out emptied the list, so a "2" here could only come from the second boot, which
    // must not offer it again that day.
    EXPECT_EQ(pending(), "");
    signOut();
    // 86400 seconds move the clock on by exactly one day, and the offer is due again.
    env.setWallClockUnixSeconds(1704985200 + 86400);
    act("boot");
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(pending(), "2");
}

// Compares with a tolerance, since products and sums of the scale factors may round differently in
// the view and in the test.
void expectNear(const plat::Rect& a, const plat::Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9);
}

TEST_F(SchedulerTest, LuckyGiftLayoutFollowsTheOrientation) {
    plat::InterfaceProfile profile;
    // The size is given for portrait in both rounds. Only the orientation changes, and the screen
    // bounds are read again after it.
    profile.portraitSize = {375, 812};
    for (auto orientation : {plat::InterfaceOrientation::Portrait, plat::InterfaceOrientation::LandscapeLeft}) {
        profile.orientation = orientation;
        // Has to be applied before the view is created and the scales are read, as both follow the
        // current profile.
        plat::Application::shared().setInterfaceProfile(profile);
        auto view = KXJHLuckyGiftView::create();
        view->show();
        const auto screenBounds = plat::Screen::main().bounds();
        EXPECT_EQ(view->coverView()->frame(), host_->window()->bounds());
        EXPECT_DOUBLE_EQ(view->center().x, screenBounds.size.width / 2);
        EXPECT_DOUBLE_EQ(view->center().y, screenBounds.size.height / 2);
        // The placeholder art is square, so the wide layout applies.
        const bool land = plat::isLandscape(orientation);
        const double L = scaling::landscapeScale(), P = scaling::portraitScale();
        const plat::Size size = land ? plat::Size{575 * L, 310 * L} : plat::Size{330 * P, 540 * P};
        EXPECT_EQ(view->frame().size, size);
        expectNear(view->backBg()->frame(),
                   land ? plat::Rect(0, 0, 575 * L, 310 * L)
                        : plat::Rect((310 * P - 575 * L) / 2, (575 * P - 310 * L) / 2, 575 * L, 310 * L));
        // The button has the same frame in both orientations and uses the landscape scale even in
        // portrait.
        expectNear(view->getBtn()->frame(), plat::Rect(232 * L, 260 * L, 110 * L, 45 * L));
        int presses = 0;
        view->closeBlock = [&] { ++presses; };
        view->luckyGiftBtnClick();
        // closeBlock stands for the claim, so two quick taps must count as one press.
        view->luckyGiftBtnClick();  // a second tap before it is gone claims nothing more
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(view->superview(), nullptr);
        // The cover is checked by itself, because one left behind would still lie over the whole
        // window.
        EXPECT_EQ(view->coverView()->superview(), nullptr);
    }
}

}  // namespace scheduler_test
