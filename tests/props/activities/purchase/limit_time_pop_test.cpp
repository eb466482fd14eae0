// The scheduler's time-limited gift advert on the virtual clock: made by the mall's view factory
// when "2" is pending, its 5 s caption and self-close, the close button and "立即前往", and what
// each leaves in "kPopViewMenu" before the scheduler's next step.
#include <gtest/gtest.h>

#include "props/activities/purchase/limit_time_pop_view.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "props/core/countdown.h"
#include "props/core/tool.h"
#include "props/windows/windows_factory.h"
#include "support/frame_fixture.h"
#include "support/props_world.h"

namespace limit_time_pop_test {

// Joins the ids with commas in their stored order, so one string comparison checks content, order
// and duplicates: "18" and "7" give "18,7", and an empty list gives "".
std::string pending() {
    std::string out;
    for (const auto& id : KXJHTool::pendingPops())
        out += (out.empty() ? "" : ",") + id;
    return out;
}

class LimitTimePopTest : public frame_test::FrameTest,
                         public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    // The factory and the page registrations come before any scheduler step, since the advert is
    // made through them. The opener only records the menu id, so no discount window opens in these
    // tests. The flags are set by hand because the tool is one shared instance that outlives a
    // single test.
    void SetUp() override {
        stage(frame_test::kWidePhone, GetParam());
        KXJHMallViewFactory::install();
        KXJHRegisterTimeLimitGiftPages();
        KXJHRegisterLimitTimePop();
        KXJHTool::setMenuOpener([this](int menuId) { opened_.push_back(menuId); });
        tool().isopen = "0";
        tool().islogout = "0";
    }
    static KXJHTool& tool() { return KXJHTool::sharedInstance(); }

    // A scheduler step with `list` pending; the advert it shows (null when none).
    std::shared_ptr<KXJHLimitTimePopView> schedule(const std::vector<std::string>& list) {
        // The list is stored before the step that reads it. The checks here are EXPECT and not
        // ASSERT, because a fatal assertion cannot be used in a function that returns a value; the
        // caller asserts the advert itself.
        KXJHTool::storePendingPops(list);
        tool().popLogic();
        EXPECT_TRUE(env.runUntilIdle());
        // From here on the scheduler's later steps are only counted.
        tool().popLogicHandler = [this] { ++steps_; };
        return ui.findOfClass<KXJHLimitTimePopView>();
    }
    std::string caption(const KXJHLimitTimePopView& pop) { return pop.countLabel()->text(); }

    // Menu ids handed to the opener, in order; empty means that no discount window was asked for.
    std::vector<int> opened_;
    // Scheduler steps after the one that showed the advert, which is not counted itself.
    int steps_ = 0;
    test::PropsWorld world_;
};

// Not parameterised, because its test stages a screen size and an orientation of its own for each
// case.
class LimitTimePopPlaces : public frame_test::FrameTest {};

// On the virtual clock the caption reads 5 at the start, 4 after 1 s and 1 after 4 s; the advert
// closes at 5 s and the scheduler steps again at 6 s.
TEST_P(LimitTimePopTest, LeftAloneItCountsFiveSecondsAndClosesOnce) {
    // Two equal entries show that one advert answers for both: the close has to take out each "2",
    // or the same offer would still be pending.
    auto pop = schedule({"2", "2"});
    ASSERT_TRUE(pop);
    EXPECT_EQ(tool().isopen, "1");
    ui.layout();
    EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(*pop)));
    ASSERT_TRUE(pop->coverView());
    EXPECT_EQ(pop->coverView()->frame(), window()->bounds());
    EXPECT_EQ(caption(*pop), "5秒后关闭");
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_EQ(caption(*pop), "4秒后关闭");
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    EXPECT_EQ(caption(*pop), "1秒后关闭");
    EXPECT_TRUE(pop->window());
    // The capture spans only the second in which the advert closes. The result of advance is kept
    // and asserted after the capture has ended, since a failing ASSERT returns from the test at
    // once and would leave stderr captured.
    testing::internal::CaptureStderr();
    const bool advanced = env.advance(plat::seconds(1));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(advanced);
    EXPECT_NE(said.find(KXJHLimitTimePopView::kUnansweredLog), std::string::npos)
        << "the log tells an offer left to close itself";
    EXPECT_FALSE(pop->window());
    // The cover fills the window's bounds, so it has to go with the advert or it would stay over
    // the page.
    EXPECT_FALSE(pop->coverView()->window());
    EXPECT_EQ(pending(), "") << "every 2 leaves the list";
    EXPECT_EQ(tool().isopen, "0");
    EXPECT_EQ(steps_, 0);
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_EQ(steps_, 1) << "the next scheduler step 1 s after the close";
    // Ten more seconds catch a countdown or a close that fires again; the count has to stay at 1.
    ASSERT_TRUE(env.advance(plat::seconds(10)));
    EXPECT_EQ(steps_, 1);
    EXPECT_TRUE(opened_.empty());
}

TEST_P(LimitTimePopTest, TheCloseButtonClosesAtOnceAndTheCountdownEndDoesNothingMore) {
    auto pop = schedule({"2"});
    ASSERT_TRUE(pop);
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    EXPECT_EQ(caption(*pop), "3秒后关闭");
    ui.tap(*pop->closeBtn());
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(pop->window());
    EXPECT_EQ(pending(), "");
    EXPECT_EQ(tool().isopen, "0");
    // Six seconds outlast both the 1 s wait before the scheduler's step and the 3 s the countdown
    // had left. A second close at the countdown's end would bring the count to 2.
    ASSERT_TRUE(env.advance(plat::seconds(6)));
    EXPECT_EQ(steps_, 1) << "the close block ran once";
    EXPECT_TRUE(opened_.empty());
}

TEST_P(LimitTimePopTest, GoOpensTheDiscountWindowAtMenuTwoAfterTheListEdit) {
    auto pop = schedule({"2"});
    ASSERT_TRUE(pop);
    // Starts as "?" so that an opener that never ran can be told from one that ran and found the
    // list empty.
    std::string pendingWhenOpened = "?";
    // Takes the place of the fixture's opener, so it has to fill opened_ itself. It reads the list
    // at the moment of the call, which is how the test knows that the edit came first.
    KXJHTool::setMenuOpener([&](int menuId) {
        opened_.push_back(menuId);
        pendingWhenOpened = pending();
    });
    ui.tap(*pop->toLimitTimeBtn());
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(pop->window());
    EXPECT_EQ(opened_, std::vector<int>{2});
    EXPECT_EQ(pendingWhenOpened, "");
    testing::internal::CaptureStderr();
    // Longer than the 5 s countdown, so its end falls inside the capture and would be seen if it
    // still logged or closed.
    const bool advanced = env.advance(plat::seconds(6));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(advanced);
    EXPECT_EQ(opened_, std::vector<int>{2}) << "the countdown's end does not close it again";
    EXPECT_EQ(said.find(KXJHLimitTimePopView::kUnansweredLog), std::string::npos)
        << "an answered offer is not told as unanswered";
    // Going to the window does not run the scheduler on, unlike the close button, which leads to a
    // step 1 s later.
    EXPECT_EQ(steps_, 0);
}

TEST_P(LimitTimePopTest, OnlyTheTwosLeaveTheList) {
    struct Case {
        std::vector<std::string> before;
        bool go;
        std::string after;
    };
    // The cases cover a "2" at the end, a doubled one and one in the middle. "18", "2", "7"
    // becomes "18,7", so the remaining ids keep their order.
    const Case cases[] = {{{"7", "2"}, true, "7"}, {{"2", "2"}, false, ""}, {{"18", "2", "7"}, false, "18,7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        KXJHTool::storePendingPops(c.before);
        // Taken from the factory and not from schedule(), so that the test can set its own blocks
        // and count which of them runs.
        auto pop = std::dynamic_pointer_cast<KXJHLimitTimePopView>(
            KXJHPropsViewFactory::sharedInstance()->makeLimitTimePopView());
        ASSERT_TRUE(pop);
        int views = 0, closes = 0;
        pop->setViewBlock([&] { ++views; });
        pop->setCloseBlock([&] { ++closes; });
        pop->show();
        if (c.go) {
            // Called directly instead of tapped, so that nothing runs between this call and the
            // second close below; the blocks are counted after the loop has gone idle.
            pop->toLimitTimeBtnClick();
        } else {
            pop->dissmiss();
        }
        pop->dissmiss();  // a second close before the first has run counts for nothing
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(pending(), c.after);
        // Exactly one of the two blocks runs: the view block after going, the close block after
        // closing.
        EXPECT_EQ(views, c.go ? 1 : 0);
        EXPECT_EQ(closes, c.go ? 0 : 1);
    }
}

// Landscape: centred across the screen's width at the design's height; portrait: fixed design
// coordinates, so a taller or wider screen does not move it with the mall's canvas.
TEST_F(LimitTimePopPlaces, TheAdvertSitsAtItsDesignPlace) {
    using O = plat::InterfaceOrientation;
    // The portrait scale of a 414-wide screen, about 1.104. It multiplies position and size alike,
    // so 295 becomes about 325.7.
    const double wide = 414.0 / 375;
    // In landscape x is half the screen's long side less 147: 667 / 2 - 147 = 186.5 and 812 / 2 -
    // 147 = 259. The two 375-wide portrait screens share one frame although their heights differ.
    const struct {
        plat::Size upright;
        O orientation;
        plat::Rect frame;
    } cases[] = {
        {{375, 667}, O::LandscapeLeft, {186.5, 75, 295, 133}},
        {{375, 812}, O::LandscapeRight, {406 - 147, 75, 295, 133}},
        {{375, 667}, O::Portrait, {40.5, 260, 295, 133}},
        {{375, 812}, O::Portrait, {40.5, 260, 295, 133}},
        {{414, 736}, O::Portrait, {40.5 * wide, 260 * wide, 295 * wide, 133 * wide}},
    };
    for (const auto& c : cases) {
        stage(c.upright, c.orientation);
        // popFrame is static and works from the current screen, so it is read after stage() and
        // needs no advert.
        const plat::Rect frame = KXJHLimitTimePopView::popFrame();
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-9);
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-9);
        EXPECT_NEAR(frame.size.width, c.frame.size.width, 1e-9);
        EXPECT_NEAR(frame.size.height, c.frame.size.height, 1e-9);
    }
}

// Runs each TEST_P above once per orientation; the placement test is a TEST_F and is not repeated.
INSTANTIATE_TEST_SUITE_P(Orientations, LimitTimePopTest,
                         ::testing::Values(plat::InterfaceOrientation::LandscapeRight,
                                           plat::InterfaceOrientation::Portrait));

}  // namespace limit_time_pop_test
