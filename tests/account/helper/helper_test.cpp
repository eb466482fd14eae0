// The floating helper through the application's real hit-testing and touch delivery: where a drag
// released at a point docks it (by edge, orientation and home indicator), tap versus drag and the
// drag's arming, the user centre it opens and closes, and the top window it lives on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/core/share_vale.h"
#include "account/helper/tn_game_over_view.h"
#include "account/kit/dwo_message.h"
#include "account/kit/tn_color.h"
#include "helper_fixture.h"
#include "platform/ui/navigation_controller.h"
#include "support/account_world.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace {

using plat::InterfaceOrientation;
using plat::Point;
constexpr auto kPortrait = InterfaceOrientation::Portrait;
constexpr auto kLandscape = InterfaceOrientation::LandscapeRight;

// Each test opens its own stage rather than SetUp, because the tests need different orientations,
// a bare window or a page presented before the helper is shown. TearDown closes the stage in
// either case, which also drops the shared helper.
class HelperTest : public test::EnvTest {
protected:
    // With animations ending at once, the docked centre can be read straight after the release
    // instead of somewhere on the way. The switch belongs to the Animator and not to the test, so
    // TearDown has to turn it off again.
    void SetUp() override { plat::Animator::setCompletesImmediately(true); }
    void TearDown() override {
        stage.close();
        plat::Animator::setCompletesImmediately(false);
    }
    // The stage comes first because showing the helper needs a key window to put it on. The idle
    // run then lets queued work settle before a test measures anything.
    void open(InterfaceOrientation orientation = kPortrait, bool homeIndicator = true) {
        stage.open(helper_test::phone(orientation, homeIndicator));
        DWOHelperBtn::show();
        env.runUntilIdle();
    }
    // A finger from the helper to `to`, released there.
    void dragTo(Point to) {
        // The press must land on the part that is on screen. For the first dock the frame spans x
        // 345 to 405 on a 375 point screen, so the visible part is 345 to 375 and the finger goes
        // down at (360, 75).
        ui.drag(stage.onHelper(), to, 12);
        env.runUntilIdle();
    }
    // Gives null both when nothing is presented and when the presented page is of another type.
    // The stage must be open, since its root is dereferenced.
    std::shared_ptr<TNSuTabBarVC> centre() const {
        return std::dynamic_pointer_cast<TNSuTabBarVC>(stage.root->presentedViewController());
    }
    static bool shows(const DWOHelperBtn& helper, const char* image) {
        // Without the null check a missing picture would equal a button that has no picture, and
        // the comparison would pass for the wrong reason.
        auto art = UIImageTNColor::sdkImageNamed(image);
        return art != nullptr && helper.currentImage() == art;
    }

    helper_test::HelperStage stage;
    test::UiDriver ui;
    test::AccountWorld world_;
};

// ---- Docking ---------------------------------------------------------------------------------------

struct Dock {
    const char* what;
    InterfaceOrientation orientation;
    bool homeIndicator;
    // Where the finger lets go, in screen points of the turned screen; the expected centre below
    // uses the same system.
    Point release;
    Point centre;
    double alpha;
    const char* image;
    // 1 when the helper rests fully on screen, 0 when its centre lies on an edge and half of it
    // hangs outside.
    int status;
};

TEST_F(HelperTest, MadeHalfOutsideTheRightEdgeAndHiddenUntilShown) {
    // Uses the stage directly because the fixture's open would also show the helper, and the state
    // before that is what is checked first.
    stage.open(helper_test::phone(kPortrait, true));
    EXPECT_TRUE(DWOHelperBtn::isHidden());
    auto helper = DWOHelperBtn::sharedInstance();
    EXPECT_TRUE(DWOHelperBtn::isHidden());  // made, but not shown
    EXPECT_EQ(helper->frame(), plat::Rect(375 - 30, 30, 60, 90));
    EXPECT_EQ(helper->superview(), stage.window);
    EXPECT_DOUBLE_EQ(helper->alpha(), 0.5);
    EXPECT_TRUE(shows(*helper, DWOHelperBtn::kRightImage));
    // The inset of 30 is half the button's width of 60. It keeps the art out of the right half,
    // which lies beyond x 375, and leaves it the strip from 345 to 375.
    EXPECT_EQ(helper->imageEdgeInsets(), plat::EdgeInsets(0, 0, 0, 30));
    EXPECT_EQ(helper->screenFlag(), 1);
    DWOHelperBtn::show();
    EXPECT_FALSE(DWOHelperBtn::isHidden());
    // Only the visible left half carries the art.
    ui.layout();
    const plat::Rect art = test::UiDriver::screenFrame(helper->imageView());
    EXPECT_LE(art.maxX(), 375.0);
    // An art view collapsed to nothing would also meet the bound above, so the width is checked as
    // well.
    EXPECT_GT(art.width(), 0.0);
    DWOHelperBtn::hide();
    EXPECT_TRUE(DWOHelperBtn::isHidden());
}

TEST_F(HelperTest, ReleasePointOrientationAndHomeIndicatorDecideTheDock) {
    // Portrait 375 × 812, landscape 812 × 375.
    const Dock cases[] = {
        {"40 pt from the right, half-way down",
         kPortrait,
         true,
         {335, 406},
         {375, 406},
         0.5,
         DWOHelperBtn::kRightImage,
         0},
        {"mid-screen stays", kPortrait, true, {187, 406}, {187, 406}, 0.51, DWOHelperBtn::kCenterImage, 1},
        {"30 pt above the bottom", kPortrait, true, {187, 782}, {187, 812}, 0.51, DWOHelperBtn::kCenterImage, 0},
        {"near the top, portrait: fully shown",
         kPortrait,
         true,
         {187, 20},
         {187, 60},
         0.51,
         DWOHelperBtn::kCenterImage,
         1},
        {"near the top, landscape", kLandscape, true, {400, 20}, {400, 0}, 0.51, DWOHelperBtn::kCenterImage, 0},
        {"left, landscape, home indicator",
         kLandscape,
         true,
         {20, 187},
         {60, 187},
         0.51,
         DWOHelperBtn::kCenterImage,
         1},
        {"left, landscape, no home indicator",
         kLandscape,
         false,
         {20, 187},
         {0, 187},
         0.5,
         DWOHelperBtn::kLeftImage,
         0},
        {"left, portrait, home indicator", kPortrait, true, {20, 400}, {0, 400}, 0.5, DWOHelperBtn::kLeftImage, 0},
        {"right, landscape", kLandscape, false, {790, 200}, {812, 200}, 0.5, DWOHelperBtn::kRightImage, 0},
        {"bottom-right corner goes down", kPortrait, true, {360, 800}, {360, 812}, 0.51, DWOHelperBtn::kCenterImage, 0},
        {"top-right corner goes up", kPortrait, true, {365, 5}, {365, 60}, 0.51, DWOHelperBtn::kCenterImage, 1},
        {"bottom-left corner goes down", kLandscape, false, {20, 362}, {20, 375}, 0.51, DWOHelperBtn::kCenterImage, 0},
        {"top-left corner goes up", kLandscape, true, {30, 10}, {30, 0}, 0.51, DWOHelperBtn::kCenterImage, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the shared helper so that the last row's dock, picture and orientation cannot
        // carry over. On the first pass it has just empty pointers to reset.
        stage.close();
        open(c.orientation, c.homeIndicator);
        auto helper = stage.helper();
        dragTo(c.release);
        // Docking changes one coordinate and keeps the other as released: (360, 800) becomes (360,
        // 812).
        EXPECT_EQ(helper->center(), c.centre);
        EXPECT_DOUBLE_EQ(helper->alpha(), c.alpha);
        EXPECT_TRUE(shows(*helper, c.image));
        EXPECT_EQ(helper->status(), c.status);
        EXPECT_FALSE(helper->isMoving());
        EXPECT_EQ(centre(), nullptr);  // a drag never opens the user centre
    }
}

TEST_F(HelperTest, DockedRightAgainAfterADragToTheLeftRestoresTheRightLook) {
    open(kLandscape, false);
    auto helper = stage.helper();
    dragTo({20, 187});
    // The mirror of the right dock: with the centre at x 0 the right half is on screen, so the
    // inset moves to the left. The second drag has to undo this, or the art would end up in the
    // half outside the right edge.
    EXPECT_EQ(helper->imageEdgeInsets(), plat::EdgeInsets(0, 30, 0, 0));
    dragTo({790, 100});
    EXPECT_EQ(helper->center(), Point(812, 100));
    EXPECT_TRUE(shows(*helper, DWOHelperBtn::kRightImage));
    EXPECT_EQ(helper->imageEdgeInsets(), plat::EdgeInsets(0, 0, 0, 30));
    EXPECT_EQ(helper->btnAnimations(), DWOHelperBtn::kSnapRight);
}

TEST_F(HelperTest, AFullyShownHelperReleasedOnAnEdgeSnapsAndStaysOnScreen) {
    open(kPortrait, true);
    auto helper = stage.helper();
    dragTo({187, 406});
    // The second drag is meant to start from a fully shown helper, so the test stops here if the
    // first one docked it instead.
    ASSERT_EQ(helper->status(), 1);
    // Pushed onto the left edge exactly while fully shown: it snaps there, half outside.
    dragTo({0, 300});
    EXPECT_EQ(helper->center(), Point(0, 300));
    EXPECT_EQ(helper->status(), 0);
}

// ---- Tap and drag ----------------------------------------------------------------------------------

TEST_F(HelperTest, TheFirstMoveOnlyArmsAndADragNeedsThirtyPoints) {
    open();
    auto helper = stage.helper();
    const Point start = helper->center();
    // The press is at (360, 75) while the centre is at (375, 75). The threshold is measured from
    // the centre, so these 15 points count in the distances below.
    const int touch = ui.touchDown(stage.onHelper());
    ui.touchMove(touch, {200, 400});  // far, but only arms
    // The count follows the gesture: 0 with no finger, 1 once a move has armed it, 2 when the drag
    // has begun.
    EXPECT_EQ(helper->touchCount(), 1);
    EXPECT_EQ(helper->center(), start);
    // 20 across and 10 down give √500, about 22.4, which is short of 30.
    ui.touchMove(touch, {start.x - 20, start.y + 10});  // 22 pt from the centre: not yet
    EXPECT_EQ(helper->touchCount(), 1);
    EXPECT_EQ(helper->center(), start);
    EXPECT_DOUBLE_EQ(helper->alpha(), 0.5);
    ui.touchMove(touch, {start.x - 40, start.y});  // 40 pt: the drag starts
    EXPECT_EQ(helper->touchCount(), 2);
    EXPECT_TRUE(helper->isMoving());
    // The centre goes to the finger itself; the 15 points between press and centre are not kept as
    // an offset.
    EXPECT_EQ(helper->center(), Point(start.x - 40, start.y));
    EXPECT_DOUBLE_EQ(helper->alpha(), 0.51);
    EXPECT_TRUE(shows(*helper, DWOHelperBtn::kCenterImage));
    EXPECT_EQ(helper->imageEdgeInsets(), plat::EdgeInsets());
    ui.touchUp(touch, {start.x - 40, start.y});
    env.runUntilIdle();
    EXPECT_EQ(helper->touchCount(), 0);
    EXPECT_EQ(helper->center(), Point(375, start.y));  // 40 pt from the right edge: back right
    EXPECT_EQ(centre(), nullptr);
}

TEST_F(HelperTest, ATapOrASmallWobbleOpensTheCentreAndHidesTheHelperUntilItCloses) {
    open();
    struct Touch {
        const char* what;
        std::vector<Point> moves;  // offsets from the first point
    };
    // The wobble stays under the limit from the centre too. The press is at x 360, so (-12, 9)
    // lands at (348, 84), which is 27 and 9 from (375, 75), or about 28.5 points.
    const Touch touches[] = {{"tap", {}}, {"wobble under 30 pt", {{6, 4}, {-12, 9}, {15, -10}}}};
    for (const auto& t : touches) {
        SCOPED_TRACE(t.what);
        // Read again on each pass, which works because closing the centre at the end of the pass
        // before brought the helper back.
        const Point at = stage.onHelper();
        const int touch = ui.touchDown(at);
        for (const auto& m : t.moves)
            ui.touchMove(touch, {at.x + m.x, at.y + m.y});
        ui.touchUp(touch, at);
        env.runUntilIdle();
        auto tabs = centre();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->modalPresentationStyle(), plat::ModalPresentationStyle::FullScreen);
        EXPECT_TRUE(DWOHelperBtn::isHidden());
        EXPECT_EQ(stage.helper()->center(), Point(375, 75));  // a tap never moves it
        // Back from a tab root: the centre goes and the helper comes back.
        auto mine = helper_test::minePage(*tabs);
        // The centre reaches the helper through the show slot that the stage filled on opening.
        TNUserCentre::closeFromPage(*mine);
        env.runUntilIdle();
        EXPECT_EQ(centre(), nullptr);
        EXPECT_FALSE(DWOHelperBtn::isHidden());
    }
}

TEST_F(HelperTest, ASwitchedOffHelperStaysHiddenWhenTheCentreCloses) {
    open();
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    auto tabs = centre();
    ASSERT_NE(tabs, nullptr);
    // Set while the centre is already open, so the switch has to be read when the centre closes,
    // not when the tap opened it.
    ShareVale::sharedInstance()->setIsHideSuspend(true);
    TNUserCentre::closeFromPage(*helper_test::minePage(*tabs));
    env.runUntilIdle();
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(DWOHelperBtn::isHidden());
}

TEST_F(HelperTest, LogOutInTheCentreRunsTheSignInFailureBlockAndStopsTheHeartbeat) {
    open();
    auto helper = stage.helper();
    std::vector<std::pair<std::string, std::string>> failures;
    // The block refers to the local list, so it may run just while this test body does. A missing
    // message is recorded as "(null)" to tell it from an empty one.
    helper->setFailedBlock([&](std::optional<std::string> message, plat::Json code) {
        failures.emplace_back(message.value_or("(null)"), plat::describe(code));
    });
    helper->startTimer();
    ASSERT_NE(helper->timer(), nullptr);
    // A reference of the test's own: log-out makes the helper let go of its timer, and the
    // cancelled state could not be read through the helper afterwards.
    auto timer = helper->timer();
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    auto tabs = centre();
    ASSERT_NE(tabs, nullptr);
    auto mine = helper_test::minePage(*tabs);
    ASSERT_NE(mine, nullptr);
    mine->doLogout();
    env.runUntilIdle();
    // Comparing the whole list also fails if the block runs twice.
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_EQ(helper->timer(), nullptr);
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(DWOHelperBtn::isHidden());  // log-out does not bring the helper back
}

TEST_F(HelperTest, ADragTheSystemCancelsStillDocksAndTheNextTapIsATap) {
    open();
    auto helper = stage.helper();
    const int touch = ui.touchDown(stage.onHelper());
    // This move arms the drag and the next one starts it, so two are needed before there is a drag
    // to cancel.
    ui.touchMove(touch, {300, 300});
    ui.touchMove(touch, {200, 300});
    ASSERT_TRUE(helper->isMoving());
    plat::Application::shared().cancelTouch(touch);
    env.runUntilIdle();
    EXPECT_FALSE(helper->isMoving());
    // Back at 0, so the next finger has to arm the drag anew and can count as a tap.
    EXPECT_EQ(helper->touchCount(), 0);
    EXPECT_EQ(helper->status(), 1);  // mid-screen: stays where it was let go
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    EXPECT_NE(centre(), nullptr);
}

TEST_F(HelperTest, WithNoPageToPresentOnATapKeepsTheHelper) {
    plat::setInterfaceProfile(helper_test::phone(kPortrait, true));
    // A window without a root page leaves the tap nothing to present the centre on. The stage
    // stays unopened, so the result is read from the helper's visibility and not through centre().
    auto bare = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    bare->makeKeyAndVisible();
    DWOHelperBtn::show();
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    EXPECT_FALSE(DWOHelperBtn::isHidden());
}

TEST_F(HelperTest, ATapWhileTheGamePresentsAnotherPageKeepsTheHelper) {
    // First shown while the game presents a page, the helper lies above that page.
    stage.open(helper_test::phone(kPortrait, true));
    auto other = std::make_shared<plat::ViewController>();
    stage.root->presentViewController(other, false);
    env.runUntilIdle();
    ASSERT_EQ(stage.root->presentedViewController(), other);
    DWOHelperBtn::show();
    env.runUntilIdle();
    ui.tap(stage.onHelper());
    env.runUntilIdle();
    // Comparing with the game's page shows that it was left in place, which a null centre() alone
    // would not.
    EXPECT_EQ(stage.root->presentedViewController(), other) << "the centre is refused";
    EXPECT_FALSE(DWOHelperBtn::isHidden()) << "a refused centre must not take the helper away";
}

TEST_F(HelperTest, TurningThePhoneKeepsADockedHelperOnItsEdge) {
    open(kLandscape, false);
    auto helper = stage.helper();
    dragTo({790, 300});  // right edge, low in landscape
    ASSERT_EQ(helper->center(), Point(812, 300));
    plat::Application::shared().setStatusBarOrientation(kPortrait);
    env.runUntilIdle();
    EXPECT_EQ(helper->keyWindowWidth(), 375);
    EXPECT_EQ(helper->keyWindowHeight(), 812);
    EXPECT_EQ(helper->screenFlag(), 1);
    // The x follows the right edge from 812 to 375 while y stays at 300, which still fits the
    // taller screen.
    EXPECT_EQ(helper->center(), Point(375, 300));
    EXPECT_TRUE(test::UiDriver::isVisible(*helper));
    dragTo({187, 790});  // bottom in portrait
    ASSERT_EQ(helper->center(), Point(187, 812));
    plat::Application::shared().setStatusBarOrientation(kLandscape);
    env.runUntilIdle();
    // The bottom edge moves up from 812 to 375. Left at its old y, the helper would be far below
    // the turned screen.
    EXPECT_EQ(helper->center(), Point(187, 375));
}

TEST_F(HelperTest, TheLockPageStillCoversTheWholeGameAfterTheScreenTurns) {
    open(kPortrait, true);
    auto page = TNGameOverView::showOnTopWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TNGameOverView::showOnTopWindow(), page);  // one page, however often play ends
    plat::Application::shared().setStatusBarOrientation(kLandscape);
    env.runUntilIdle();
    EXPECT_EQ(page->frame(), plat::Screen::main().bounds());
    // Half of the landscape size, 812 × 375.
    EXPECT_EQ(page->panel()->center(), Point(406, 187.5));
    // This point lies outside the old portrait width of 375, so a page still at its portrait size
    // would not be hit here.
    auto hit = ui.hitTest({800, 360});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == page || hit->isDescendantOf(page.get()));
}

// ---- The top window --------------------------------------------------------------------------------

TEST_F(HelperTest, TheHelperGoesOnTheFrontMostOpaqueFullScreenWindow) {
    plat::setInterfaceProfile(helper_test::phone(kPortrait, true));
    auto game = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    game->makeKeyAndVisible();
    auto glass = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    glass->setOpaque(false);
    glass->makeKeyAndVisible();  // key and screen-sized, but see-through
    // The glass window is in front and key, yet being see-through it is passed over for the game's
    // window behind it.
    EXPECT_EQ(DWOWindowManager::topWindow(), game);
    DWOHelperBtn::show();
    EXPECT_EQ(DWOHelperBtn::sharedInstance()->superview(), game);
    glass->setOpaque(true);
    // Just opacity changed, so the choice is made afresh on each call and not remembered from the
    // first one.
    EXPECT_EQ(DWOWindowManager::topWindow(), glass);
}

}  // namespace
