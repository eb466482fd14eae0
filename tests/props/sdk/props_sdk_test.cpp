// The props façade against the simulator's props server: the role update boots the mall and
// starts the scheduler, the openers pick the window form of the status-bar orientation, the open
// flags keep one window per type, orders reach the delegate on the main queue, and sign-out
// closes and stops everything.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>

#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "platform/ui/application.h"
#include "props/core/countdown.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"
#include "props/sdk/props_sdk.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"
#include "support/props_windows_double.h"
#include "support/props_world.h"
#include "support/test_env.h"

namespace {

using Orientation = plat::InterfaceOrientation;

plat::Json J(const char* text) { return plat::Json::parse(text); }

// role_id and superrole_id hold different values, so the checks can tell which one was passed on.
// The level matters as well: 30 is what hits the "30,60" entry of level_list in the first test.
KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(J(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1","game_id":"g"})"));
}

using ToastRecorder = test::RecordingOverlay;

// Plays the channel core's part and keeps the texts it is given, unchanged and in order of
// arrival.
class DelegateRecorder final : public KXPropsSDKDelegate {
public:
    void props_order(const std::string& text, KXJHPurchase::Ended) override {
        orders.push_back(text);
        // Sticky: one order off the main queue turns it false for good. It starts true, so it
        // proves something just together with a non-empty `orders`.
        onMain = onMain && plat::DispatchQueue::main().isCurrent();
    }
    void props_rechargeCallBack(const std::string& text) override { recharges.push_back(text); }
    std::vector<std::string> orders, recharges;
    bool onMain = true;
};

// Runs the façade against the simulator, with doubles for windows, toasts and the delegate. Tests
// move time through env and read the result from the doubles and from the simulator's request log.
class PropsSDKTest : public test::EnvTest {
protected:
    void SetUp() override {
        world_.useServer(sim_.url("/props"), "props-sdk-test");
        // The façade is shared by the whole process, so what an earlier test left in it is cleared
        // before the delegate is attached.
        KXPropsSDK::resetForTesting();
        KXJHPropsViewFactory::install(factory_);
        KXJHOverlay::install(toasts_);
        host_ = std::make_unique<test::PropsWindowHost>();
        sdk()->setDelegate(delegate_);
        // Both values come back as the "devicesInfo" and "platformId" headers that the first test
        // reads from the boot request.
        sdk()->props_initDatasWithDevicesInfo("0A1B2C3D-0000-4000-8000-00000000000F", "p1");
        // Gifts [3], props mall [9, 15, 11], discount [2, 20]; no level offer.
        serve(R"({"menu_list":[{"menu_id":"3"},{"menu_id":"9"},{"menu_id":"11"},{"menu_id":"15"},{"menu_id":"2"},
                                {"menu_id":"20"}],"level_list":[]})");
    }
    // Clears the process-wide objects so that no timer, role or menu opener carries over to the
    // next test. The countdown goes first; the host window, which holds the views on screen, goes
    // last.
    void TearDown() override {
        KXJHCountdown::resetForTesting();
        KXPropsSDK::resetForTesting();
        KXJHTool::setMenuOpener(nullptr);
        KXJHTool::resetForTesting();
        host_.reset();
    }

    static std::shared_ptr<KXPropsSDK> sdk() { return KXPropsSDK::sharedInstance(); }
    static KXJHTool& tool() { return KXJHTool::sharedInstance(); }

    // Sets the answers for boot and online report together. A call from a test replaces the menus
    // served by SetUp completely, and leaving out `online` makes the online report offer nothing.
    void serve(const char* boot, const char* online = "[]") {
        sim_->withState([&](opsim::Json& state) {
            state["props"]["boot"] = J(boot);
            state["props"]["online"] = J(online);
        });
    }
    // Counts by route, without the "/props" prefix, over the whole test, as the log is not cleared
    // in between. To check that a step sends nothing, compare with a count taken before it.
    std::size_t requestsTo(const std::string& route) {
        std::size_t n = 0;
        for (const auto& r : sim_->requests())
            n += r.route == route ? 1 : 0;
        return n;
    }
    // The role update as the channel core makes it: on its transport's reply queue.
    void reportRole() {
        plat::DispatchQueue::global().async(
            [] { KXPropsSDK::sharedInstance()->props_roleUpdateWithRoleModel(role()); });
        // Lets the boot request, its answer and what follows from it finish. A failed ASSERT here
        // returns from this helper, not from the test that called it.
        ASSERT_TRUE(env.runUntilIdle());
    }
    // The factory lists the windows it made, whether shown or not, so they are filtered by
    // onScreen(). Pop-ups are kept in lists of their own; use screen() to see those.
    std::vector<std::shared_ptr<test::PropsWindowDoubleBase>> shownWindows() const {
        std::vector<std::shared_ptr<test::PropsWindowDoubleBase>> out;
        for (const auto& w : factory_->windows) {
            if (w->onScreen()) out.push_back(w);
        }
        return out;
    }
    // Class names of the host's subviews, joined with "+" in subview order, pop-ups included; ""
    // means that nothing is shown.
    std::string screen() const {
        std::string out;
        for (const auto& view : host_->window()->subviews()) {
            out += (out.empty() ? "" : "+") + view->className();
        }
        return out;
    }
    static std::vector<std::string> ids(const KXJHMenuList& list) {
        std::vector<std::string> out;
        for (const auto& item : list)
            out.push_back(item->menu_id);
        return out;
    }

    // Declared first and so destroyed last: the server outlives the world that was pointed at it.
    test::OperatorSimServer sim_;
    std::shared_ptr<test::PropsViewFactoryDouble> factory_ = std::make_shared<test::PropsViewFactoryDouble>();
    std::shared_ptr<ToastRecorder> toasts_ = std::make_shared<ToastRecorder>();
    std::shared_ptr<DelegateRecorder> delegate_ = std::make_shared<DelegateRecorder>();
    std::unique_ptr<test::PropsWindowHost> host_;
    test::PropsWorld world_;
};

// Follows one sign-in along a time line: boot and first pop-up at 0 s, a second role update at 10
// s, the next pop-up at 21 s, the online report at 60 s, then the sign-out and a new sign-in.
TEST_F(PropsSDKTest, RoleUpdatesBootTheMallAndStartTheSchedulerOncePerSignIn) {
    serve(R"({"menu_list":[{"menu_id":"3"},{"menu_id":"9"},{"menu_id":"2","first_times":300},{"menu_id":"20"},
                          {"menu_id":"7"}],"level_list":["30,60"]})",
          R"([{"menu_id":"20","is_status":1}])");
    // Taken before the role update, which starts the timers, so the later steps are given as
    // offsets from it.
    const auto start = env.now();
    reportRole();
    EXPECT_TRUE(sdk()->isStartTimer());
    EXPECT_EQ(sdk()->roleModel()->role_id, "r1");
    EXPECT_EQ(ids(tool().mDict["1"]), (std::vector<std::string>{"3", "9"}));
    EXPECT_EQ(ids(tool().mDict["3"]), (std::vector<std::string>{"2", "20", "7"}));
    ASSERT_FALSE(sim_->requests().empty());
    const auto boot = sim_->requests().front();
    EXPECT_EQ(boot.route, "/report/boot");
    EXPECT_EQ(boot.header("devicesInfo"), "0A1B2C3D-0000-4000-8000-00000000000F");
    EXPECT_EQ(boot.header("platformId"), "p1");
    // Level hit: the limit-buy pop-up; the shop offer waits its turn.
    EXPECT_EQ(KXJHTool::pendingPops(), (std::vector<std::string>{"2", "7"}));
    // The pop-up on show keeps its place at the head of the list: "2" is still pending while its
    // view is up, and "7" stays behind it.
    EXPECT_EQ(screen(), "KXJHLimitBuyPopView");

    ASSERT_TRUE(env.advanceTo(start + plat::seconds(10)));
    reportRole();  // a later report boots and checks the level again, but starts no timers
    EXPECT_EQ(requestsTo("/report/boot"), 2u);
    // The repeated level check adds "7" a second time but not "2", and the pop-up on screen is
    // left as it is.
    EXPECT_EQ(KXJHTool::pendingPops(), (std::vector<std::string>{"2", "7", "7"}));
    EXPECT_EQ(screen(), "KXJHLimitBuyPopView");

    ASSERT_TRUE(env.advanceTo(start + plat::seconds(20)));
    ASSERT_FALSE(factory_->limitBuyPops.empty());
    factory_->limitBuyPops.back()->close();
    // One second is allowed for the pending "7" to take the place of the closed pop-up.
    ASSERT_TRUE(env.advanceTo(start + plat::seconds(21)));
    EXPECT_EQ(screen(), "KXJHLimitTimePopView");
    ASSERT_FALSE(factory_->limitTimePops.empty());
    factory_->limitTimePops.back()->close();

    // The report cycle of the first role update: one report at 60 s offers 20, opened by the
    // façade in the discount window at 20.
    ASSERT_TRUE(env.advanceTo(start + plat::seconds(59)));
    // 59 s and 61 s close in on the report at 60 s. The role update at 10 s must not have
    // restarted the cycle, or the first report would be due at 70 s and the count at 61 s would
    // still be 0.
    EXPECT_EQ(requestsTo("/report/online"), 0u);
    ASSERT_TRUE(env.advanceTo(start + plat::seconds(61)));
    EXPECT_EQ(requestsTo("/report/online"), 1u);
    ASSERT_EQ(shownWindows().size(), 1u);
    EXPECT_EQ(shownWindows()[0]->className(), "KXPorPropsDiscountView");
    // The discount menus were served in the order 2, 20, 7, so 20 sits at index 1.
    EXPECT_EQ(shownWindows()[0]->shownIndex, 1);
    EXPECT_TRUE(sdk()->isOpenDiscountProps());
    EXPECT_EQ(tool().isopen, "1");

    std::optional<std::string> logout;
    auto observer = plat::NotificationCenter::defaultCenter().addObserver(
        "KXPROPSLOGOUTNotification",
        [&](const plat::Notification& n) { logout = plat::stringAt(n.userInfo, "islogout"); });
    // A countdown started by the test itself: the sign-out has to empty the whole list, not merely
    // remove the report timer.
    KXJHCountdown::shareInstance().time(100, {}, {}, "20-xyz");
    sdk()->props_logout();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(logout, "1");
    EXPECT_FALSE(sdk()->isStartTimer());
    EXPECT_FALSE(sdk()->isOpenDiscountProps());
    EXPECT_TRUE(shownWindows().empty());
    EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
    EXPECT_TRUE(KXJHTool::pendingPops().empty());
    // Two more report periods: a cycle that outlived the sign-out would raise the count above 1.
    ASSERT_TRUE(env.advance(plat::seconds(120)));
    EXPECT_EQ(requestsTo("/report/online"), 1u);

    reportRole();  // the first role update of the next sign-in starts the timers again
    EXPECT_TRUE(sdk()->isStartTimer());
    EXPECT_EQ(tool().islogout, "0");
    const auto keys = KXJHCountdown::shareInstance().timerDictionary();
    // The report timer's key is back in the list, so the countdown itself was started again and
    // not just the flag set.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "online_time_report"), keys.end());
}

TEST_F(PropsSDKTest, OpenersPickTheFormOfTheStatusBarOrientation) {
    reportRole();
    struct Case {
        Orientation orientation;
        const char* opener;
        const char* windowClass;
        int index;
        std::vector<std::string> menu;
    };
    // SetUp serves 3, 9, 11, 15, 2, 20. Each window must get its own two menus in that order,
    // whichever of them it opens at.
    const std::vector<std::string> gifts{"3", "9"}, hall{"11", "15"}, discount{"2", "20"};
    // Upside down counts as portrait, and so does an unknown orientation. The class names follow
    // no single pattern (KXJHPorPropsGiftsView, but KXPorPropsMallView), so they are spelled out.
    // For openMenuid the index is the position in the window's list: 15 in {11, 15} gives 1.
    const Case cases[] = {
        {Orientation::LandscapeRight, "shop", "KXJHPropsGiftsView", 0, gifts},
        {Orientation::Portrait, "shop", "KXJHPorPropsGiftsView", 0, gifts},
        {Orientation::LandscapeLeft, "resource", "KXJHPropsMallView", 0, hall},
        {Orientation::PortraitUpsideDown, "resource", "KXPorPropsMallView", 0, hall},
        {Orientation::LandscapeRight, "discount", "KXJHPropsDiscountView", 0, discount},
        {Orientation::Unknown, "discount", "KXPorPropsDiscountView", 0, discount},
        {Orientation::LandscapeLeft, "menu15", "KXJHPropsMallView", 1, hall},
        {Orientation::Portrait, "menu20", "KXPorPropsDiscountView", 1, discount},
        {Orientation::Portrait, "menu18", "KXPorPropsDiscountView", 0, discount},  // not listed: first entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " " + c.windowClass);
        // Set before the opener runs, since the form is picked from the orientation when the
        // window opens.
        plat::Application::shared().setStatusBarOrientation(c.orientation);
        const std::map<std::string, std::function<void()>> openers = {
            {"shop", [] { sdk()->props_openPropsShop(); }},
            {"resource", [] { sdk()->props_openResourceStore(); }},
            {"discount", [] { sdk()->props_openSuperDiscount(); }},
            {"menu15", [] { sdk()->openMenuid(15); }},
            {"menu20", [] { sdk()->openMenuid(20); }},
            {"menu18", [] { sdk()->openMenuid(18); }},
        };
        // at() throws for a name that is not in the map, so a mistyped row cannot pass unnoticed.
        openers.at(c.opener)();
        ASSERT_TRUE(env.runUntilIdle());
        const auto shown = shownWindows();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->className(), c.windowClass);
        EXPECT_EQ(shown[0]->shownIndex, c.index);
        EXPECT_EQ(ids(shown[0]->menu), c.menu);
        ASSERT_TRUE(shown[0]->userInfo);
        EXPECT_EQ(shown[0]->userInfo->superrole_id, "sr1");
        // Closes the window and lowers its flag. Otherwise the opener would ignore the next row of
        // the same window type, and a row of another type would find two windows on screen.
        sdk()->removeKxSubviews();
        EXPECT_TRUE(shownWindows().empty());
        EXPECT_FALSE(sdk()->isOpenGiftProps() || sdk()->isOpenHallProps() || sdk()->isOpenDiscountProps());
    }
}

TEST_F(PropsSDKTest, OneWindowPerTypeWhileItIsShown) {
    reportRole();
    // Two calls before the first boot answer: one window.
    sdk()->props_openPropsShop();
    // No time passes between the two calls, so there is no window yet that could stop the second
    // one; the open flag has to do it.
    sdk()->props_openPropsShop();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_EQ(shownWindows().size(), 1u);
    EXPECT_TRUE(sdk()->isOpenGiftProps());
    // Long after the 2 s reset the window is still shown: the opener still does nothing.
    ASSERT_TRUE(env.advance(plat::seconds(5)));
    EXPECT_TRUE(sdk()->isOpenGiftProps());
    // Earlier steps have already asked the boot route, so the count is taken here and compared
    // after the ignored call.
    const auto boots = requestsTo("/report/boot");
    sdk()->props_openPropsShop();
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    EXPECT_EQ(requestsTo("/report/boot"), boots);
    // Counts the windows made, not the ones on screen, so a second one that was made but not shown
    // would be noticed too.
    EXPECT_EQ(factory_->windows.size(), 1u);

    // Closed to recharge: one recharge request, and the opener works again.
    static_cast<test::GiftsWindowDouble&>(*shownWindows()[0]).closeWithCode(1);
    EXPECT_EQ(delegate_->recharges, std::vector<std::string>{"openChargeView"});
    EXPECT_FALSE(sdk()->isOpenGiftProps());
    sdk()->props_openPropsShop();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_EQ(shownWindows().size(), 1u);
    // Code 0 closes without asking for a recharge, so the delegate's count stays at 1; code 1,
    // used above and below, adds one.
    static_cast<test::GiftsWindowDouble&>(*shownWindows()[0]).closeWithCode(0);
    EXPECT_EQ(delegate_->recharges.size(), 1u);

    // The portrait discount window's close to recharge is passed on too.
    sdk()->props_openSuperDiscount();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_EQ(shownWindows().size(), 1u);
    // static_cast does not check the type at run time, so it relies on the orientation: the
    // portrait class here, the landscape one after the switch below.
    static_cast<test::PorDiscountWindowDouble&>(*shownWindows()[0]).closeWithCode(1);
    EXPECT_EQ(delegate_->recharges.size(), 2u);
    EXPECT_FALSE(sdk()->isOpenDiscountProps());
    // And the landscape one's.
    plat::Application::shared().setStatusBarOrientation(Orientation::LandscapeRight);
    sdk()->props_openSuperDiscount();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_EQ(shownWindows().size(), 1u);
    static_cast<test::DiscountWindowDouble&>(*shownWindows()[0]).closeWithCode(1);
    EXPECT_EQ(delegate_->recharges.size(), 3u);
    EXPECT_FALSE(sdk()->isOpenDiscountProps());
}

TEST_F(PropsSDKTest, NoRoleNoWindowAndNoMenusTheNotSetUpPopUpOnce) {
    // No role has been reported yet, so the opener stops at a toast and does not ask the boot
    // route.
    sdk()->props_openResourceStore();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(toasts_->toasts(), std::vector<std::string>{"未检测到您的登录信息"});
    EXPECT_EQ(requestsTo("/report/boot"), 0u);

    serve(R"({"menu_list":[{"menu_id":"11"}],"level_list":[]})");  // no gift menus
    reportRole();
    sdk()->props_openPropsShop();
    // 3 s outlast the 2 s reset of the open flag, so the second call is not swallowed by the
    // first.
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    sdk()->props_openPropsShop();
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    // Both calls make a pop-up, yet one is on screen: the class name appears once in screen(), not
    // twice joined by "+".
    EXPECT_EQ(factory_->noSetPops.size(), 2u);
    EXPECT_EQ(screen(), "KXJHNoSetPopView");
    EXPECT_TRUE(factory_->windows.empty());
    // The flag must be down although no window was ever there to close, or the opener would stay
    // blocked.
    EXPECT_FALSE(sdk()->isOpenGiftProps());
}

TEST_F(PropsSDKTest, OrdersReachTheDelegateOnTheMainQueue) {
    // Called from a background queue, so the order reaches the recorder on the main queue just if
    // the façade moves it there. The text must arrive unchanged.
    plat::DispatchQueue::global().async([] { KXPropsSDK::sharedInstance()->props_order(R"({"good_id":"5"})"); });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(delegate_->orders, std::vector<std::string>{R"({"good_id":"5"})"});
    EXPECT_TRUE(delegate_->onMain);

    delegate_.reset();  // the channel core is gone: the order is dropped, nothing breaks
    sdk()->props_order("x");
    // Getting here is the result: a dropped order leaves nothing to compare.
    ASSERT_TRUE(env.runUntilIdle());
}

TEST_F(PropsSDKTest, SignOutClosesWindowsOfBothFormsAndCancelsEveryKey) {
    reportRole();
    plat::Application::shared().setStatusBarOrientation(Orientation::LandscapeRight);
    sdk()->props_openPropsShop();
    ASSERT_TRUE(env.runUntilIdle());
    // The gifts window was opened in landscape and stays up when the status bar turns, so both
    // forms are on screen together. They are of different types, so the rule of one window per
    // type lets both in.
    plat::Application::shared().setStatusBarOrientation(Orientation::Portrait);
    sdk()->props_openResourceStore();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_EQ(screen(), "KXJHPropsGiftsView+KXPorPropsMallView");
    // Plain names and keys that begin with a menu number: the sign-out must clear them all, along
    // with the timers the role update started.
    for (const char* key : {"luck_time", "shop_time", "2-timeLimit", "7-a1xg", "LimitTimePopClose"}) {
        KXJHCountdown::shareInstance().time(100, {}, {}, key);
    }
    sdk()->props_logout();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(screen(), "");
    EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
    EXPECT_FALSE(sdk()->isOpenGiftProps() || sdk()->isOpenHallProps());
}

}  // namespace
