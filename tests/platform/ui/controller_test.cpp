// Controllers: lifecycle order across push, pop, present and dismiss (animated on the clock and
// not), presentations over the presenter, refused presentations, dismissal from a child, the
// navigation bar's title view and back button, tab bar selection, and alert actions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/orientation.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/key_window_fixture.h"

namespace controller_test {

using namespace plat;
using Log = std::vector<std::string>;

// Every lifecycle callback becomes one "name.event" entry in a log that several pages share, so a
// single list shows how the callbacks of two controllers interleave, which separate logs could not
// show.
class Page : public ViewController {
public:
    Page(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    // A reference, not a copy: clearing the fixture's log restarts the record for every page made
    // from it, and the log has to outlive any callback.
    Log& log_;
};

class Controllers : public test::KeyWindowTest {
protected:
    // Hands the fixture's own log to each page, which is what makes entries of different pages
    // comparable in order.
    std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, log); }

    Log log;
};

TEST_F(Controllers, RootControllerAppearsWithItsWindow) {
    auto a = page("A");
    // No clock runs between this call and the check, so loading and both appearance callbacks have
    // to happen inside it.
    window->setRootViewController(a);
    EXPECT_EQ(log, (Log{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(a->view()->superviewPtr(), window.get());
    EXPECT_EQ(a->view()->frame(), window->bounds());
    log.clear();
    // Hiding the window alone, with the controller still its root, has to give the full
    // disappearance pair.
    window->setHidden(true);
    EXPECT_EQ(log, (Log{"A.willDisappear", "A.didDisappear"}));
}

// The parameter says whether the transitions are animated; both values share one table of expected
// orders.
class Lifecycle : public Controllers, public ::testing::WithParamInterface<bool> {};

TEST_P(Lifecycle, PushPopPresentDismissInPlatformOrder) {
    const bool animated = GetParam();
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    // Drops the entries from A's first appearance, which belong to the setup.
    log.clear();

    // One step on the shared controller stack, with the exact log it must leave behind.
    struct Case {
        std::function<void()> act;
        Log expected;
    };
    // Both pages live across all the steps, so "B.load" and "M.load" are expected only in the step
    // that first shows each of them.
    auto b = page("B");
    auto m = page("M");
    // The steps depend on their order: the second pops the page the first pushed, and the fourth
    // dismisses the page the third presented. In each, the outgoing page hears its "will" first,
    // then the incoming one, and the "did" pair follows in the same order. A completion comes
    // after the last "did". The lambdas capture by reference, so they must run inside this test.
    const std::vector<Case> cases = {
        {[&] { nav->pushViewController(b, animated); },
         {"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}},
        {[&] { nav->popViewControllerAnimated(animated); },
         {"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}},
        {[&] { nav->presentViewController(m, animated, [&] { log.push_back("completion"); }); },
         {"M.load", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear", "completion"}},
        {[&] { m->dismissViewControllerAnimated(animated, [&] { log.push_back("completion"); }); },
         {"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear", "completion"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        log.clear();
        cases[i].act();
        // One second is enough for an animated transition to end. Running it in the unanimated
        // variant too lets the same expected list hold for both.
        env.advance(seconds(1));
        EXPECT_EQ(log, cases[i].expected) << "case " << i;
    }
    // The push and pop cancel out, as do the presentation and dismissal, so only A is left on the
    // stack.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The covered page's view came back where it was.
    EXPECT_EQ(nav->view()->superviewPtr(), window.get());
}

// Bool() yields false and true, so the whole sequence runs once without animation and once with
// it.
INSTANTIATE_TEST_SUITE_P(AnimatedOrNot, Lifecycle, ::testing::Bool());

TEST_F(Controllers, AnimatedPushFinishesOnlyWhenTheClockHasRun) {
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    log.clear();
    nav->pushViewController(page("B"), true);
    // Before any time passes, the load and the two "will" callbacks are already in; the "did" pair
    // has to wait for the animation.
    EXPECT_EQ(log, (Log{"B.load", "A.willDisappear", "B.willAppear"}));
    env.advance(seconds(0.2));
    // The two advances bracket the push: after 0.2 s the log still has its three entries, after
    // 0.4 s in total the last "did" has arrived. A push duration changed to lie outside that range
    // breaks this test.
    EXPECT_EQ(log.size(), 3u);
    env.advance(seconds(0.2));
    EXPECT_EQ(log.back(), "B.didAppear");
}

TEST_F(Controllers, PresentingOverKeepsThePresenterOnScreen) {
    auto a = page("A");
    window->setRootViewController(a);
    // These three styles leave the presenter uncovered. A is reused in every round while the sheet
    // is new, so "S.load" is expected each time and each round also needs the previous dismissal
    // to have completed.
    for (auto style : {ModalPresentationStyle::OverFullScreen, ModalPresentationStyle::OverCurrentContext,
                       ModalPresentationStyle::Custom}) {
        log.clear();
        auto sheet = page("S");
        sheet->setModalPresentationStyle(style);
        sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
        a->presentViewController(sheet, true);
        env.advance(seconds(1));
        sheet->dismissViewControllerAnimated(true);
        env.advance(seconds(1));
        // The point is what is absent: no entry of A, since a presenter that stays visible must
        // not hear about appearing or disappearing.
        EXPECT_EQ(log, (Log{"S.load", "S.willAppear", "S.didAppear", "S.willDisappear", "S.didDisappear"}))
            << static_cast<int>(style);
        EXPECT_EQ(a->view()->superviewPtr(), window.get());
    }
}

TEST_F(Controllers, DismissalBeforeThePresentationFinishedLeavesThePresenterOnScreen) {
    auto a = page("A");
    window->setRootViewController(a);
    auto sheet = page("S");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    a->presentViewController(sheet, true);
    // Only a tenth of a second runs, so the dismissal arrives mid-presentation. A completed
    // full-screen presentation takes the presenter's view out of the window; here the interrupted
    // one must not still do that after the dismissal has put things back.
    env.advance(seconds(0.1));
    sheet->dismissViewControllerAnimated(true);
    env.advance(seconds(1));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->view()->superviewPtr(), window.get());
    // And the presenter can present again.
    auto next = page("N");
    // A presenter that still counted the old sheet as presented would refuse this one. Without
    // animation, the result can be checked at once.
    a->presentViewController(next, false);
    EXPECT_EQ(a->presentedViewController(), next);
}

// The window turns while a full-screen presentation covers the presenter (its view is off screen,
// so autoresizing does not reach it), and turns back after the dismissal: the presenter's view
// fills the window again instead of keeping a size from before the turns.
TEST_F(Controllers, PresenterFillsAWindowThatTurnedWhileItWasCovered) {
    auto a = page("A");
    window->setRootViewController(a);
    const Rect wide = window->bounds();
    // The same window with its sides swapped and its origin at zero, as after a quarter turn.
    const Rect tall{0, 0, wide.height(), wide.width()};
    auto sheet = page("S");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    a->presentViewController(sheet, true);
    env.advance(seconds(1));
    // An assertion that stops the test: if A's view were still in the window, ordinary
    // autoresizing would size it and the later checks would prove nothing about covered views.
    ASSERT_EQ(a->view()->superviewPtr(), nullptr);
    window->setFrame(tall);
    sheet->dismissViewControllerAnimated(true);
    env.advance(seconds(1));
    // The turn happened while A's view had no superview, so this size can only come from the
    // dismissal fitting the view to the window as it is now.
    EXPECT_EQ(a->view()->frame(), tall);
    // The second turn comes with the view back in the window, which checks that it follows the
    // window's size again after being put back.
    window->setFrame(wide);
    EXPECT_EQ(a->view()->frame(), wide);
}

// A tab bar presented with a slide-in on a screen with a bottom safe area ends at the window's
// bottom, as tall as the bar and the inset, also when a layout ran while it was below the window.
TEST_F(Controllers, SlidInTabBarSitsOnTheSafeAreaAtTheBottom) {
    // Changes a copy of the current profile and installs it before any controller exists, so all
    // of them are laid out with the insets. The third inset, 34, is the bottom one that the bar's
    // height must include.
    InterfaceProfile profile = Screen::main().profile();
    profile.safeAreaPortrait = EdgeInsets{44, 0, 34, 0};
    Application::shared().setInterfaceProfile(profile);
    auto game = page("game");
    window->setRootViewController(game);
    auto tabs = std::make_shared<TabBarController>();
    tabs->addTab(page("tab"));
    tabs->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    game->presentViewController(tabs, true);
    // Stops the slide part way, then forces a layout while the tab bar controller's view is still
    // displaced. An inset worked out from that passing position would give the bar a wrong height
    // that lasts after the slide.
    env.advance(seconds(0.1));
    tabs->view()->setNeedsLayout();
    ui.layout();
    env.advance(seconds(1));
    ui.layout();
    // The bar's frame is relative to its own superview, so it is converted to window coordinates
    // before its lower edge is compared with the window's.
    const Rect bar = tabs->tabBar()->convertRectTo(tabs->tabBar()->bounds(), window.get());
    EXPECT_EQ(tabs->view()->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(bar.maxY(), window->bounds().maxY());
    // The bar grows by the inset and reaches the screen's edge; it does not keep its plain height
    // and float 34 points above it.
    EXPECT_DOUBLE_EQ(bar.height(), TabBar::kHeight + 34);
}

TEST_F(Controllers, SecondPresentationIsRefusedAndDismissFromAChildReachesThePresenter) {
    auto a = page("A");
    window->setRootViewController(a);
    auto tabRoot = page("T");
    auto nav = std::make_shared<NavigationController>(tabRoot);
    a->presentViewController(nav, false);
    EXPECT_EQ(a->presentedViewController(), nav);
    // A presented the navigation controller, not T, yet T must report A: the lookup climbs through
    // the containing controller.
    EXPECT_EQ(tabRoot->presentingViewController(), a.get());

    bool second = false;
    // While A already presents something, another request is dropped: its completion does not run
    // and the first presentation stays.
    a->presentViewController(page("X"), false, [&] { second = true; });
    EXPECT_FALSE(second);
    EXPECT_EQ(a->presentedViewController(), nav);

    bool done = false;
    // T itself was not presented, so the call has to climb to A, which then takes down the whole
    // navigation controller. It is animated, so the completion is checked only after the clock has
    // run.
    tabRoot->dismissViewControllerAnimated(true, [&] { done = true; });
    env.advance(seconds(1));
    EXPECT_TRUE(done);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(nav->view()->superviewPtr(), nullptr);
}

// A tab bar that lets dismissal through only while something is presented over it (the user
// centre's rule) shows the override is reached.
class GuardedTabs : public TabBarController {
public:
    bool allow = false;
    // A blocked call returns without running or keeping the completion, so a caller waiting for it
    // hears nothing.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion) override {
        if (presentedViewController() || allow)
            TabBarController::dismissViewControllerAnimated(animated, std::move(completion));
    }
};

TEST_F(Controllers, TabBarSelectsAndOverridesDismissal) {
    auto root = page("R");
    window->setRootViewController(root);
    auto tabs = std::make_shared<GuardedTabs>();
    auto one = page("1");
    auto two = page("2");
    one->tabBarItem().title = "我的";
    two->tabBarItem().title = "福利";
    // Each page sits in its own navigation controller, which matters below: the pushed page and
    // the last dismissal both go through the second one.
    tabs->setViewControllers(
        {std::make_shared<NavigationController>(one), std::make_shared<NavigationController>(two)});
    root->presentViewController(tabs, false);
    ui.layout();
    EXPECT_TRUE(one->isVisible());
    log.clear();
    // The tap goes through the bar's button, found by its title, so selection is tested the way a
    // user makes it.
    ui.tap(*ui.findByText("福利"));
    // The log was cleared after the tabs were shown, so "2.load" here means a tab's view is loaded
    // when first selected and not when the tabs are set. The "will" and "did" callbacks interleave
    // as in a push.
    EXPECT_EQ(log, (Log{"1.willDisappear", "2.load", "2.willAppear", "1.didDisappear", "2.didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    // A pushed page that hides the bottom bar hides the tab bar.
    auto pushed = page("P");
    // Set before the push, because the flag takes effect when the page is pushed; popping the page
    // has to bring the bar back.
    pushed->setHidesBottomBarWhenPushed(true);
    two->navigationController()->pushViewController(pushed, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    two->navigationController()->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    bool ran = false;
    // Nothing is presented over the tabs and allow is false, so the override swallows this call.
    // If the base class called its own version directly, the tabs would disappear here.
    tabs->dismissViewControllerAnimated(false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(root->presentedViewController(), tabs);
    // A tab's navigation controller asks the presenter directly.
    two->navigationController()->dismissViewControllerAnimated(false, [&] { ran = true; });
    // This dismissal does not pass through the guarded override, and being unanimated it completes
    // before the call returns.
    EXPECT_TRUE(ran);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Controllers, NavigationBarShowsTitleViewByTagAndBackButtonPops) {
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    auto title = std::make_shared<View>(Rect{0, 0, 120, 30});
    // The tag lets the test find this very view inside the bar without knowing how the bar nests
    // it.
    title->setTag(10001);
    auto b = page("B");
    b->navigationItem().titleView = title;
    // With only the root on the stack there is nothing to go back to, so the pop gesture is off;
    // the push below turns it on.
    EXPECT_FALSE(nav->interactivePopAllowed());
    nav->pushViewController(b, false);
    ui.layout();
    EXPECT_TRUE(nav->interactivePopAllowed());
    EXPECT_EQ(nav->navigationBar()->viewWithTag(10001), title);
    // The bar is 375 wide, so a centred title view has its centre at 187.5 even though the back
    // button takes room on one side only.
    EXPECT_EQ(title->center().x, 375.0 / 2);
    ui.tap(*ui.findByText("返回"));
    // The back button pops with animation, so the stack and the bar are checked after the clock
    // has run.
    env.advance(seconds(1));
    EXPECT_EQ(nav->topViewController(), a);
    // The title view belongs to B's navigation item and has to leave the bar together with B.
    EXPECT_EQ(nav->navigationBar()->viewWithTag(10001), nullptr);

    nav->setNavigationBarHidden(true);
    ui.layout();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
}

// The application-wide bar-button title colour reaches the text buttons of every bar shown after
// it is set, the back button included; custom views keep their own look.
TEST_F(Controllers, BarButtonAppearanceColoursEveryNewBar) {
    const Color red = Color::rgb255(200, 0, 0);
    // The unset appearance comes first and the red one second, so the second round also shows that
    // a later setting reaches a newly built bar.
    struct Case {
        std::optional<Color> appearance;
        bool tinted;  // the bar's tint (none set) rather than the appearance
    } cases[] = {{std::nullopt, true}, {red, false}};
    for (const auto& c : cases) {
        // Set before the navigation controller is made, because the colour is promised only for
        // bars shown afterwards.
        BarButtonItemAppearance::setTitleColor(c.appearance);
        auto b = page("B");
        b->navigationItem().rightBarButtonItems.push_back({"完成", nullptr, {}});
        auto nav = std::make_shared<NavigationController>(page("A"));
        window->setRootViewController(nav);
        nav->pushViewController(b, false);
        ui.layout();
        for (const char* text : {"返回", "完成"}) {
            // The text may belong to some other kind of view, so the cast is asserted before the
            // button's colour is read.
            auto button = std::dynamic_pointer_cast<Button>(ui.findByText(text));
            ASSERT_TRUE(button) << text;
            // With no appearance set, the expected colour is read from the bar itself, so the test
            // does not fix what the default tint is.
            const Color expected = c.tinted ? nav->navigationBar()->tintColor() : red;
            EXPECT_EQ(button->titleColorForState(control_state::Normal), expected) << text;
        }
    }
    // The colour is application-wide and would carry over into later tests; the reset has to clear
    // it.
    Application::shared().resetForTesting();
    EXPECT_EQ(BarButtonItemAppearance::titleColor(), std::nullopt);
}

// The title takes the room the bar's items leave, centred while it fits, cut only when full.
TEST_F(Controllers, NavigationTitleUsesTheRoomBetweenTheItems) {
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    struct Case {
        std::string title;
        double leftWidth;  // 0: no left item
        double rightWidth;
    };
    const std::string longTitle = "支付宝支付支付宝支付支付宝支付支付宝支付支付宝支付支付宝支付";
    // The four cases are a bare bar, one narrow left item, a long title between two items, and a
    // long title beside one wide item, where the free room lies far off centre.
    for (const Case& c : {Case{"支付宝支付收银台页面", 0, 0}, Case{"支付宝支付收银台页面", 25, 0},
                          Case{longTitle, 25, 25}, Case{longTitle, 100, 0}}) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.leftWidth) + " " + std::to_string(c.rightWidth));
        a->navigationItem().title = c.title;
        // The same item is edited in every case, so buttons from the case before have to go first.
        a->navigationItem().leftBarButtonItems.clear();
        a->navigationItem().rightBarButtonItems.clear();
        if (c.leftWidth > 0)
            a->navigationItem().leftBarButtonItems = {{"", std::make_shared<View>(Rect{0, 0, c.leftWidth, 25}), {}}};
        if (c.rightWidth > 0)
            a->navigationItem().rightBarButtonItems = {{"", std::make_shared<View>(Rect{0, 0, c.rightWidth, 25}), {}}};
        // Tells the navigation controller that the item was edited in place, so that the layout
        // below works from the new title and buttons.
        nav->navigationItemDidChange(*a);
        ui.layout();
        auto label = nav->navigationBar()->titleLabel();
        const Rect f = label->frame();
        // Rounded up to a whole point, so a fractional text width does not cost the title its last
        // character.
        const double natural = std::ceil(label->intrinsicContentSize().width);
        // The outer margin is 16 and the gap beside an item 8. A left item 25 wide gives 16 + 25 +
        // 8 = 49, and a right one gives 375 - 16 - 25 - 8 = 326, leaving 277 for the title. With
        // only a left item 100 wide the room runs from 124 to 359, which is 235.
        const double leftEnd = c.leftWidth > 0 ? 16 + c.leftWidth + 8 : 16;
        const double rightStart = c.rightWidth > 0 ? 375 - 16 - c.rightWidth - 8 : 375 - 16;
        EXPECT_GE(f.origin.x, leftEnd - 1e-9);
        EXPECT_LE(f.origin.x + f.size.width, rightStart + 1e-9);
        // The title gets its full width if that fits between the items and otherwise exactly the
        // room there is, so it is never cut while space is left.
        EXPECT_DOUBLE_EQ(f.size.width, std::min(natural, rightStart - leftEnd));
        // Centring is possible only if half the title fits on the tighter side of the middle. With
        // one left item 25 wide the sides are 187.5 - 49 = 138.5 and 359 - 187.5 = 171.5, so
        // titles up to 277 wide must be centred. Wider ones may shift, and then only the bounds
        // and the width are checked.
        if (natural <= 2 * std::min(375.0 / 2 - leftEnd, rightStart - 375.0 / 2)) {
            EXPECT_DOUBLE_EQ(f.center().x, 375.0 / 2);
        }
    }
    // A label given as the title view shows its whole text, whatever frame it came with.
    auto label = std::make_shared<Label>(Rect{0, 0, 95, 30});
    label->setFont(Font::boldSystemFont(20));
    label->setText("支付宝支付");
    // Removes the text left by the last loop case, so the label is the only title the item offers.
    a->navigationItem().title.clear();
    a->navigationItem().titleView = label;
    // This item ends at 16 + 70 + 8 = 94, which leaves 93.5 before the middle, so a label up to
    // 187 wide can still be centred.
    a->navigationItem().leftBarButtonItems = {{"", std::make_shared<View>(Rect{0, 0, 70, 30}), {}}};
    nav->navigationItemDidChange(*a);
    ui.layout();
    // The label came with a width of 95, too narrow for its text: the bar has to replace the width
    // while keeping the height of 30.
    EXPECT_GT(label->frame().size.width, 95);
    EXPECT_DOUBLE_EQ(label->frame().size.width, std::ceil(label->intrinsicContentSize().width));
    EXPECT_DOUBLE_EQ(label->frame().size.height, 30);
    EXPECT_DOUBLE_EQ(label->center().x, 375.0 / 2);
}

// What the screen's front controllers want: the top-most stated preference, and whether any of
// them refuses to rotate; an alert over them changes neither.
TEST_F(Controllers, FrontControllersStateTheOrientation) {
    // States a preference and refuses rotation, while a plain Page does neither, so a change in
    // the answers below comes from this controller.
    class Portrait : public ViewController, public PrefersOrientation {
    public:
        bool shouldAutorotate() const override { return false; }
        InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
            return InterfaceOrientation::Portrait;
        }
    };
    auto game = page("game");
    window->setRootViewController(game);
    EXPECT_EQ(preferredOrientationOfFrontControllers(), std::nullopt);
    EXPECT_TRUE(frontControllersAutorotate());

    auto sheet = std::make_shared<NavigationController>(page("sheet"));
    game->presentViewController(sheet, false);
    // Neither the navigation controller nor its page states a preference, so the answer stays
    // empty and does not fall back to a default.
    EXPECT_EQ(preferredOrientationOfFrontControllers(), std::nullopt);
    // The preference belongs to a page inside the presented navigation controller, so the search
    // has to look into the container's top page.
    sheet->pushViewController(std::make_shared<Portrait>(), false);
    EXPECT_EQ(preferredOrientationOfFrontControllers(), InterfaceOrientation::Portrait);
    EXPECT_FALSE(frontControllersAutorotate());
    auto alert = AlertController::alertControllerWithTitle("t", "m", AlertControllerStyle::Alert);
    sheet->presentViewController(alert, false);
    // The alert is now top-most but states nothing, so the search goes on to the portrait page
    // beneath it.
    EXPECT_EQ(preferredOrientationOfFrontControllers(), InterfaceOrientation::Portrait);
    alert->dismissViewControllerAnimated(false);
    sheet->popViewControllerAnimated(false);
    EXPECT_EQ(preferredOrientationOfFrontControllers(), std::nullopt);
    EXPECT_TRUE(frontControllersAutorotate());

    // A tab bar that prefers portrait states it whatever tab shows.
    class Centre : public TabBarController, public PrefersOrientation {
    public:
        // Here the container states the preference itself, while the page in its tab states none.
        InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
            return InterfaceOrientation::Portrait;
        }
    };
    // The first sheet has to go before the tab bar is presented, since a second presentation from
    // the same controller is refused.
    game->dismissViewControllerAnimated(false);
    auto centre = std::make_shared<Centre>();
    centre->addTab(std::make_shared<NavigationController>(page("tab")));
    game->presentViewController(centre, false);
    EXPECT_EQ(preferredOrientationOfFrontControllers(), InterfaceOrientation::Portrait);
    centre->dismissViewControllerAnimated(false);
    EXPECT_EQ(preferredOrientationOfFrontControllers(), std::nullopt);
}

TEST_F(Controllers, AlertActionsDismissThenRunTheirHandler) {
    auto a = page("A");
    window->setRootViewController(a);
    // One alert: the actions in the order they are added, the button to tap, and the order in
    // which the buttons must appear.
    struct Case {
        std::vector<std::pair<std::string, AlertActionStyle>> actions;
        std::string tap;
        std::vector<std::string> order;  // button titles left to right / top to bottom
    };
    // The cancel action's place does not follow the order of adding: of two buttons it comes first
    // although added last, and of three it comes last although added first. The others keep their
    // order.
    const std::vector<Case> cases = {
        {{{"确定", AlertActionStyle::Default}}, "确定", {"确定"}},
        {{{"确定", AlertActionStyle::Default}, {"取消", AlertActionStyle::Cancel}}, "取消", {"取消", "确定"}},
        {{{"取消", AlertActionStyle::Cancel},
          {"删除", AlertActionStyle::Destructive},
          {"好", AlertActionStyle::Default}},
         "删除",
         {"删除", "好", "取消"}},
    };
    for (const auto& c : cases) {
        auto alert = AlertController::alertControllerWithTitle("提示", "内容", AlertControllerStyle::Alert);
        std::vector<std::string> ran;
        for (auto& [title, style] : c.actions) {
            // The alert holds the action and the action holds its handler, so a shared pointer
            // captured in the handler would keep the alert alive in a cycle.
            std::weak_ptr<AlertController> weak = alert;
            alert->addAction(AlertAction::actionWithTitle(title, style, [&ran, weak](AlertAction& act) {
                // The alert is gone by the time the handler runs.
                auto shown = weak.lock();
                // An alert still presented would add "+shown" to the entry, so the comparison with
                // the bare title below also proves that the dismissal came first.
                ran.push_back(act.title() + (shown && shown->presentingViewController() ? "+shown" : ""));
            }));
        }
        a->presentViewController(alert, true);
        env.advance(seconds(1));
        ui.layout();
        // The log is not cleared in this test, so A's own appearance stays the last entry as long
        // as no alert makes A disappear or appear again.
        EXPECT_EQ(log.back(), "A.didAppear") << "the presenter stays on screen";
        std::vector<std::pair<double, std::string>> placed;
        for (auto& b : alert->actionButtons()) {
            // The key sorts by x first and then by y: buttons at (10, 50), (10, 94) and (150, 50)
            // get 10050, 10094 and 150050. One rule thus reads a row left to right and a column
            // top to bottom, provided y stays below 1000.
            placed.push_back({b->frame().origin.x * 1000 + b->frame().origin.y, test::UiDriver::textOf(*b)});
        }
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> order;
        for (auto& p : placed)
            order.push_back(p.second);
        EXPECT_EQ(order, c.order);
        ui.tap(*ui.findByText(c.tap));
        // The tap only starts the animated dismissal; the handler must not run until that has
        // ended.
        EXPECT_TRUE(ran.empty());
        env.advance(seconds(1));
        EXPECT_EQ(ran, std::vector<std::string>{c.tap});
        EXPECT_EQ(a->presentedViewController(), nullptr);
    }
    // Only one cancel action.
    auto alert = AlertController::alertControllerWithTitle("t", std::nullopt, AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("a", AlertActionStyle::Cancel));
    alert->addAction(AlertAction::actionWithTitle("b", AlertActionStyle::Cancel));
    // The second cancel action is ignored rather than replacing the first or being added beside
    // it.
    EXPECT_EQ(alert->actions().size(), 1u);
}

TEST_F(Controllers, AlertTextFieldsTakeTypedText) {
    auto a = page("A");
    window->setRootViewController(a);
    auto alert = AlertController::alertControllerWithTitle("登录", std::nullopt, AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setPlaceholder("账号"); });
    std::string typed;
    // The handler runs after the dismissal and still reads the field, so the alert has to keep its
    // text fields until then. It captures the local alert pointer by reference, which makes no
    // ownership cycle but ties the handler to this scope.
    alert->addAction(AlertAction::actionWithTitle("好", AlertActionStyle::Default,
                                                  [&](AlertAction&) { typed = alert->textFields()[0]->text(); }));
    a->presentViewController(alert, false);
    ui.layout();
    ui.tap(*alert->textFields()[0]);
    // Asserted because the next line dereferences the focused input; the tap on the field is what
    // gives it focus.
    ASSERT_NE(TextInput::focused(), nullptr);
    TextInput::focused()->insertText("玩家一");
    // Runs the only action by its index, without a tap. The clock then has to run before the
    // handler has copied the text.
    alert->performAction(0);
    env.advance(seconds(1));
    EXPECT_EQ(typed, "玩家一");
}

}  // namespace controller_test
