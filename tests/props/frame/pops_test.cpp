// The mall's pop-ups on the view tree: where each panel goes on the screens whose factors differ,
// the covers that swallow taps, which block each button runs and when the views leave, the reward
// strip and the prize grid for small and large prize lists, and the bug turntable's "再抽一次",
// which draws once, 1 s after the last of a burst of taps, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "props/frame/common_gift_view.h"
#include "props/frame/no_set_pop_view.h"
#include "props/frame/rule_tip_pops.h"
#include "props/frame/turn_table_gift_view.h"
#include "support/frame_fixture.h"

namespace frame_test {
namespace pops_test {

using Orientation = plat::InterfaceOrientation;

// Frames come from design numbers multiplied by factors such as 414 / 375, so an exact comparison
// would fail on the last bits. The four parts are checked one by one so that a failure names the
// part that is off, and the calling test goes on after it.
void expectRect(const plat::Rect& actual, const plat::Rect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// Names and amounts both count from 1, so item i holds "奖励" + (i + 1) and a test can tell from a
// tile which record it shows. A count of 0 gives an empty list.
KXJHItemsList prizes(int count) {
    KXJHItemsList list;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<Items>();
        item->name = "奖励" + std::to_string(i + 1);
        item->amount = i + 1;
        list.push_back(item);
    }
    return list;
}

// Adds the two questions these tests keep asking: what stands on the key window, in which order,
// and whether a cover has the right look. Staging, taps and the virtual clock come from FrameTest.
class Pops : public FrameTest {
protected:
    // Views on the key window, back to front, by class.
    std::vector<std::string> onWindow() const {
        std::vector<std::string> out;
        for (const auto& view : window()->subviews())
            out.push_back(view->className());
        return out;
    }
    // The cover is a plain button, so its class name is "UIButton". Comparing onWindow() with this
    // pair proves three things at once: the cover is there, the panel is in front of it, and no
    // earlier panel or cover is left over.
    std::vector<std::string> only(std::string pop) const { return {"UIButton", std::move(pop)}; }
    // The cover: over the whole window, with the dark blur at 0.5 in it.
    void expectCover(const plat::Button& cover, const plat::Color& colour) {
        // The cover must start at the window's origin and reach its far edges; a strip left
        // uncovered would let taps through to the page behind.
        expectRect(cover.frame(), window()->bounds());
        EXPECT_EQ(cover.backgroundColor(), colour);
        // A fatal check, because the next line indexes the first subview. It ends this helper,
        // while the calling test carries on.
        ASSERT_EQ(cover.subviews().size(), 1u);
        auto blur = std::dynamic_pointer_cast<plat::VisualEffectView>(cover.subviews()[0]);
        ASSERT_TRUE(blur);
        EXPECT_EQ(blur->style(), plat::BlurEffectStyle::Dark);
        EXPECT_DOUBLE_EQ(blur->alpha(), 0.5);
        // The blur's frame is in the cover's coordinates. It can be compared with the cover's own
        // frame because the cover sits at 0, 0, as checked above.
        expectRect(blur->frame(), cover.frame());
    }
};

TEST_F(Pops, RulePanelIsCentredAndItsTextScrollsInside) {
    stage({375, 812}, Orientation::LandscapeRight);  // landscape factor 1
    auto rule = KXJHVoucherRuleView::create();
    std::string text;
    // Forty sentences make the text several times as high as the 165 point box; a text that fits
    // would leave nothing to scroll.
    for (int i = 0; i < 40; ++i)
        text += "活动期间累计充值达到指定档位即可领取对应奖励，奖励通过邮件发放。";
    rule->setContentString(text);
    rule->show();
    EXPECT_EQ(onWindow(), only("KXJHVoucherRuleView"));
    // With factor 1 the panel keeps its design size, so centring on 812 x 375 puts it at (226,
    // 44.5).
    expectRect(rule->frame(), {(812 - 360) / 2.0, (375 - 286) / 2.0, 360, 286});
    expectCover(*rule->coverView(), plat::Color::rgb255(0, 0, 0, 0.3));
    EXPECT_EQ(rule->closeBtn()->superview().get(), rule.get()) << "landscape: in front of the panel";
    // The last subview is drawn in front and is the first to be offered a tap, so the panel's art
    // cannot cover the button.
    EXPECT_EQ(rule->subviews().back(), rule->closeBtn());

    // The content size depends on the laid-out text, so layout runs before it is read.
    ui.layout();
    auto content = rule->content();
    expectRect(content->frame(), {36, 70, 292, 165});
    // Three box heights are 495 points, which leaves ample room for the drag below.
    EXPECT_GT(content->contentSize().height, content->bounds().size.height * 3);
    // The upper bound ties the scrolling area to the text: less than 17 points beyond the label,
    // so the player cannot scroll into a long blank end.
    EXPECT_LT(content->contentSize().height, content->textLabel()->frame().size.height + 17);
    // The finger moves 130 points up inside the 292 x 165 box. The three virtual seconds
    // afterwards let any remaining scrolling settle before the offset is read.
    ui.drag(test::UiDriver::screenPoint(*content, {140, 150}), test::UiDriver::screenPoint(*content, {140, 20}));
    env.advance(plat::seconds(3));
    EXPECT_GT(content->contentOffset().y, 50) << "the rule scrolls";
    // The same frame as before the drag: the text moved, not the panel.
    expectRect(rule->frame(), {(812 - 360) / 2.0, (375 - 286) / 2.0, 360, 286});

    // Portrait: the close button rides on the panel, at the same place.
    stage({375, 667}, Orientation::Portrait);
    // A new view is made after the screen is staged again. There is no show() here, so the check
    // also tells that create() alone has already put the button on the panel.
    auto upright = KXJHVoucherRuleView::create();
    EXPECT_EQ(upright->closeBtn()->superview().get(), upright->backBg().get());
    // These are coordinates within the panel, at portrait factor 375 / 375 = 1.
    expectRect(upright->closeBtn()->frame(), {315, 20, 36, 36});
}

TEST_F(Pops, RuleAndNoticeCloseOnlyByTheirButtons) {
    stage(kWidePhone, Orientation::Portrait);
    // An empty rule: both buttons close it; the cover swallows taps.
    for (bool viaSure : {false, true}) {
        // No content string is set, so this also covers a rule whose text has not been supplied.
        auto rule = KXJHVoucherRuleView::create();
        rule->show();
        EXPECT_EQ(rule->content()->text(), "");
        // A point near the window's corner, outside the panel, so the tap lands on the cover. The
        // loop then runs until idle; without that, a close that was merely queued would go
        // unnoticed.
        ui.tap({4, 4});
        env.runUntilIdle();
        EXPECT_EQ(onWindow(), only("KXJHVoucherRuleView"));
        // The cast gives both arms of the conditional the type plat::View&, so one tap call serves
        // either button.
        ui.tap(viaSure ? static_cast<plat::View&>(*rule->sureBtn()) : *rule->closeBtn());
        EXPECT_EQ(onWindow(), only("KXJHVoucherRuleView")) << "the close is queued";
        env.runUntilIdle();
        EXPECT_TRUE(onWindow().empty());
        // The test still holds the panel, so its button can be asked after the close. In portrait
        // the button is on backBg and not on the window; its null superview shows that closing
        // detaches the button too.
        EXPECT_EQ(rule->closeBtn()->superview(), nullptr);
    }

    auto notice = KXJHNoSetPopView::create();
    notice->show();
    // The notice's cover has a clear colour, yet it still carries the same dark blur and still
    // takes the taps.
    expectCover(*notice->coverView(), plat::Color::clear());
    ui.tap({4, 4});
    // This point is on the panel's art, away from the close button, so a tap on the panel itself
    // is covered as well as one beside it.
    ui.tap(test::UiDriver::screenPoint(*notice->backBg(), {20, 150}));
    env.runUntilIdle();
    EXPECT_EQ(onWindow(), only("KXJHNoSetPopView"));
    ui.tap(*notice->closeBtn());
    env.runUntilIdle();
    EXPECT_TRUE(onWindow().empty());
}

TEST_F(Pops, TipButtonsRunTheirOwnBlockBeforeThePanelLeaves) {
    stage({414, 896}, Orientation::Portrait);  // portrait factor 414 / 375
    struct Case {
        bool sure;
        bool withBlocks;
    };
    // Both buttons, each with and without blocks. The pairs without blocks check that a press
    // still closes the panel when no block has been set.
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        auto tip = KXJHPopTipsView::create();
        tip->setContentString("是否消耗一次机会开始游戏？");
        std::vector<std::string> ran;
        // The blocks are stored in the tip. If they held it by a shared pointer, tip and blocks
        // would keep each other alive.
        std::weak_ptr<KXJHPopTipsView> weak = tip;
        auto record = [&ran, weak](std::string name) {
            // The name is copied, since the block runs long after record() has returned. The lock
            // can be used directly because the local tip outlives the run. A panel that still has
            // a superview gives " shown", one already removed gives " gone".
            return [&ran, weak, name] { ran.push_back(name + (weak.lock()->superview() ? " shown" : " gone")); };
        };
        if (c.withBlocks) {
            tip->setCloseBlock(record("close"));
            tip->setSureBlock(record("sure"));
        }
        tip->show();
        const double f = 414.0 / 375;
        // The factor is 1.104, so 280 x 180 becomes 309.12 x 198.72 and the panel starts at about
        // (52.44, 348.64).
        expectRect(tip->frame(), {(414 - 280 * f) / 2, (896 - 180 * f) / 2, 280 * f, 180 * f}, 1e-9);
        // Plain numbers beside the formula: a wrong factor used on both sides of the comparison
        // above would still be caught here.
        EXPECT_NEAR(tip->frame().size.width, 309.1, 0.1);
        EXPECT_NEAR(tip->frame().size.height, 198.7, 0.1);
        // Unlike the rule panel, the tip keeps its close button as its own front subview in
        // portrait as well.
        EXPECT_EQ(tip->subviews().back(), tip->closeBtn());

        ui.tap(c.sure ? static_cast<plat::View&>(*tip->sureBtn()) : *tip->closeBtn());
        // This second press is on the confirm whichever button came first. For the close case a
        // panel without a guard would record "close shown" and then "sure shown"; the expected
        // list has the first press alone.
        ui.tap(*tip->sureBtn());  // a second press before the close has run
        env.runUntilIdle();
        const std::vector<std::string> expected =
            c.withBlocks ? std::vector<std::string>{std::string(c.sure ? "sure" : "close") + " shown"}
                         : std::vector<std::string>{};
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(onWindow().empty());
    }
}

// The panel is placed by fixed offsets, not by centring. In landscape, 156 is the centred place on
// a 667 wide screen, (667 - 355) / 2, but on 812 the centre would be 228.5 and the panel stays at
// 156.
TEST_F(Pops, NoticeSitsAtItsDesignPlaceOnEveryScreen) {
    struct Case {
        plat::Size upright;
        Orientation orientation;
        plat::Rect panel;
    };
    // Of the screens listed, the 414 wide one alone has a factor other than 1; there the left edge
    // becomes 10.5 * 1.104 = 11.592.
    const double wide = 414.0 / 375;
    // Fixed design coordinates: a wider screen leaves the panel where it is, left of the centre.
    const Case cases[] = {
        {{375, 667}, Orientation::LandscapeLeft, {156, 90, 355, 180}},
        {{375, 812}, Orientation::LandscapeRight, {156, 90, 355, 180}},
        {{375, 667}, Orientation::Portrait, {10.5, 200, 355, 180}},
        {{375, 812}, Orientation::Portrait, {10.5, 200, 355, 180}},
        {{414, 736}, Orientation::Portrait, {10.5 * wide, 200 * wide, 355 * wide, 180 * wide}},
    };
    for (const auto& c : cases) {
        stage(c.upright, c.orientation);
        auto notice = KXJHNoSetPopView::create();
        notice->show();
        expectRect(notice->frame(), c.panel, 1e-9);
        // The button's design place is (315, 15), 36 x 36, on a 355 x 180 panel. Writing it as
        // shares of the panel lets one formula serve all factors: in landscape at factor 1 it
        // gives 156 + 315 = 471 and 90 + 15 = 105 on the screen.
        expectRect(
            test::UiDriver::screenFrame(*notice->closeBtn()),
            {c.panel.origin.x + c.panel.size.width * 315 / 355, c.panel.origin.y + c.panel.size.height * 15 / 180,
             c.panel.size.width * 36 / 355, c.panel.size.height * 36 / 180},
            1e-9);
        // The cover belongs on the application delegate's window, so it is compared with that one
        // by identity.
        EXPECT_EQ(notice->coverView()->superview().get(), plat::Application::shared().delegateWindow().get());
    }
}

TEST_F(Pops, RewardStripPlacesOneTilePerRecordAndScrollsPastFive) {
    for (auto orientation : {Orientation::LandscapeRight, Orientation::Portrait}) {
        SCOPED_TRACE(plat::isLandscape(orientation) ? "landscape" : "portrait");
        stage(kWidePhone, orientation);  // 414 / 375 both ways
        const double f = 414.0 / 375;
        auto reward = KXCommonGiftView::create();
        // An empty list is bound first: the strip must then be 0 wide with no tiles, while the
        // fixed sentence is still shown.
        reward->binData({});
        reward->show();
        EXPECT_EQ(reward->content()->text(), "恭喜获得丰厚奖励, 请前往邮件查收。");
        EXPECT_DOUBLE_EQ(reward->scrollView()->contentSize().width, 0);
        EXPECT_TRUE(ui.findAllOfClass<KXJHPropsButton>().empty());

        struct Case {
            int count;
            double contentWidth;  // canvas units
            bool scrolls;
        };
        // Each record adds 60 canvas units. Five give 300, which fits the strip, and six give 360,
        // which does not. The same view is bound again for each count.
        for (const Case c : {Case{1, 60, false}, Case{5, 300, false}, Case{6, 360, true}, Case{12, 720, true}}) {
            reward->binData(prizes(c.count));
            auto tiles = ui.findAllOfClass<KXJHPropsButton>();
            // Without replacement the tiles would add up, 1, 6, 12 and then 24, instead of 1, 5, 6
            // and 12.
            ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.count)) << "binding again replaces the tiles";
            EXPECT_NEAR(reward->scrollView()->contentSize().width, c.contentWidth * f, 1e-9);
            EXPECT_EQ(reward->scrollView()->contentSize().width > reward->scrollView()->bounds().size.width, c.scrolls);
            // Tiles are 56 wide at a step of 60. The sixth starts at 300 and ends at 356, 4 units
            // short of the content's end.
            expectRect(tiles.back()->frame(), {60 * f * (c.count - 1), 0, 56 * f, 65 * f}, 1e-9);
            // The tiles are for show here and take no touches themselves.
            EXPECT_FALSE(tiles.back()->isUserInteractionEnabled());
            EXPECT_EQ(tiles.back()->model()->name, "奖励" + std::to_string(c.count));
        }
        ui.tap(*reward->sureBtn());
        env.runUntilIdle();
        EXPECT_TRUE(onWindow().empty()) << "the confirm closes as the close button does";
        // The panel has left the window, but reward still holds it, so its frames can still be
        // read.
        expectRect(reward->sureBtn()->frame(), {145 * f, 248 * f, 75 * f, 26 * f}, 1e-9);
    }
}

// The activity type given to binData picks caption and art separately: 19 changes the caption
// alone, 15 changes both, and 12 and 13 share the plain pair.
TEST_F(Pops, PrizeCaptionAndArtFollowTheActivity) {
    stage(kTallPhone, Orientation::LandscapeRight);
    struct Case {
        long type;
        const char* caption;
        const char* art;
    };
    const Case cases[] = {{19, "一键领取", "ZIDUDIRE.bundle/portrait/frame_tablegift"},
                          {12, "确定", "ZIDUDIRE.bundle/portrait/frame_tablegift"},
                          {13, "确定", "ZIDUDIRE.bundle/portrait/frame_tablegift"},
                          {15, "再抽一次", "ZIDUDIRE.bundle/portrait/frame_tablebuggift"}};
    for (const auto& c : cases) {
        auto view = KXTurnTableGiftView::create();
        auto list = std::make_shared<KXJHItemsList>(prizes(3));
        // There is no show() in this test, so caption and art must be in place as soon as the list
        // is bound.
        view->binData(list, c.type);
        EXPECT_EQ(view->type(), c.type);
        EXPECT_EQ(view->sureBtn()->currentTitle(), c.caption);
        // Its light shadow keeps the platform's offset, unlike the confirms that set 1 below.
        EXPECT_EQ(view->sureBtn()->currentAttributedTitle()->attributesAt(0).shadow->offset, plat::Shadow{}.offset);
        EXPECT_EQ(view->backBg()->image(), plat::Image::named(c.art));
        EXPECT_EQ(view->dataArrM(), list) << "the caller's own list";
    }
}

// The grid is 165 canvas units high and a row is 65, so two rows (130) fit and three (195) scroll.
// The row count is the prize count divided by five, rounded up: 10 prizes make 2 rows, 11 make 3.
TEST_F(Pops, PrizeGridHoldsFiveARowAndScrollsPastTwoAndAHalf) {
    for (auto orientation : {Orientation::Portrait, Orientation::LandscapeLeft}) {
        SCOPED_TRACE(plat::isLandscape(orientation) ? "landscape" : "portrait");
        stage(kWidePhone, orientation);  // 414 / 375 both ways
        const double f = 414.0 / 375;
        struct Case {
            int count;
            int rows;
            bool scrolls;
        };
        for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{5, 1, false}, Case{10, 2, false},
                             Case{11, 3, true}, Case{16, 4, true}}) {
            auto view = KXTurnTableGiftView::create();
            view->binData(std::make_shared<KXJHItemsList>(prizes(c.count)), 12);
            view->show();
            // The content size and the item frames come from the grid's layout, so it has to run
            // before they are read.
            ui.layout();
            auto grid = view->collectionView();
            expectRect(grid->frame(), {30 * f, 70 * f, 300 * f, 165 * f}, 1e-9);
            EXPECT_EQ(grid->numberOfItemsInSection(0), c.count);
            // With no prizes the content is 0 high, so an empty grid keeps no blank row.
            EXPECT_NEAR(grid->contentSize().height, 65 * f * c.rows, 1e-9);
            EXPECT_EQ(grid->contentSize().height > grid->bounds().size.height, c.scrolls);
            if (c.count >= 5) {
                // A full row spans the grid: first tile at its left edge, fifth at its right.
                EXPECT_NEAR(grid->frameForItemAtIndexPath(plat::IndexPath::forItem(0, 0)).minX(), 0, 1e-9);
                EXPECT_NEAR(grid->frameForItemAtIndexPath(plat::IndexPath::forItem(4, 0)).maxX(), 300 * f, 1e-9);
            }
            if (c.count > 5) {
                // The last row's prizes stand in the columns of the rows above, from the left.
                const long last = c.count - 1;
                // Eleven prizes: the last index is 10, column 0, third row, top at 130. Ten
                // prizes: the last index is 9, column 4, second row, top at 65. A layout that
                // centred or stretched a short last row would fail at eleven.
                const long column = last % 5;
                // (A tile stands at its cell's left edge.)
                EXPECT_NEAR(grid->frameForItemAtIndexPath(plat::IndexPath::forItem(last, 0)).minX(),
                            grid->frameForItemAtIndexPath(plat::IndexPath::forItem(column, 0)).minX(), 1e-6);
                EXPECT_NEAR(grid->frameForItemAtIndexPath(plat::IndexPath::forItem(last, 0)).minY(),
                            65 * f * (c.rows - 1), 1e-9);
            }
            if (c.count > 0) {
                // Item 0 is in view without scrolling, so the grid has a cell for it, and its tile
                // must show the first record.
                auto cell = std::dynamic_pointer_cast<KXJHTurnTableGiftCell>(
                    grid->cellForItemAtIndexPath(plat::IndexPath::forItem(0, 0)));
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->cellBtn()->model()->name, "奖励1");
            }
            // The panel is closed and the loop run until idle, so that the next case starts
            // without this one on the window.
            view->dissmiss();
            env.runUntilIdle();
        }
    }
}

// Each tap starts the one second wait anew. With taps at 0, 0.4 and 0.8 s the draw falls at 1.8 s,
// not at 1.0 or 1.4.
TEST_F(Pops, DrawAgainWaitsForTheLastTapOfABurst) {
    stage(kTallPhone, Orientation::LandscapeRight);
    auto view = KXTurnTableGiftView::create();
    view->binData(std::make_shared<KXJHItemsList>(prizes(2)), 15);
    int draws = 0;
    int closes = 0;
    plat::TimePoint drawnAt{};
    // The block is stored in the view, so it holds the view weakly to avoid a cycle.
    std::weak_ptr<KXTurnTableGiftView> weak = view;
    view->setMoreBlock([&, weak] {
        ++draws;
        drawnAt = env.now();
        EXPECT_TRUE(weak.lock()->superview()) << "the draw comes before the panel leaves";
    });
    view->setCloseBlock([&] { ++closes; });
    view->show();

    const auto start = env.now();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) env.advance(plat::seconds(0.4));
        ui.tap(*view->sureBtn());
    }
    // The time is now 1.79 s, just before the draw is due; the next step of 0.02 s passes it.
    env.advance(plat::seconds(0.99));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(onWindow(), only("KXTurnTableGiftView"));
    env.advance(plat::seconds(0.02));
    EXPECT_EQ(draws, 1);
    // Measured from before the first tap. The small tolerance means that the taps themselves take
    // no virtual time.
    EXPECT_NEAR(std::chrono::duration<double>(drawnAt - start).count(), 1.8, 1e-6);
    // The panel has gone within the same 0.02 s step, so the draw and the close follow each other
    // without another wait.
    EXPECT_TRUE(onWindow().empty());
    // Long enough for a wait left over from the first two taps to show itself as a second draw.
    env.advance(plat::seconds(5));
    EXPECT_EQ(draws, 1);
    // Leaving by way of the draw does not count as a close, so a caller hears from one block, not
    // both.
    EXPECT_EQ(closes, 0);
}

TEST_F(Pops, ClosingDropsADrawStillWaiting) {
    // The player taps "再抽一次" and then closes the result within the second: no draw follows.
    stage(kTallPhone, Orientation::LandscapeRight);
    auto view = KXTurnTableGiftView::create();
    view->binData(std::make_shared<KXJHItemsList>(prizes(1)), 15);
    int draws = 0;
    int closes = 0;
    view->setMoreBlock([&] { ++draws; });
    view->setCloseBlock([&] { ++closes; });
    view->show();
    ui.tap(*view->sureBtn());
    env.advance(plat::seconds(0.5));
    // Half a second in, the draw is still waiting. The second tap comes before the queued close
    // has run and must not run the close block again.
    ui.tap(*view->closeBtn());
    ui.tap(*view->closeBtn());
    // This goes well past the moment the draw was due, so a wait that was not cancelled would be
    // seen.
    env.advance(plat::seconds(3));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(onWindow().empty());
}

TEST_F(Pops, OtherConfirmsCloseAtOnce) {
    stage(kTallPhone, Orientation::Portrait);
    // These types do not have the one second wait of type 15: runUntilIdle is enough, with no step
    // of the clock.
    for (long type : {12L, 13L, 19L}) {
        auto view = KXTurnTableGiftView::create();
        view->binData(std::make_shared<KXJHItemsList>(prizes(4)), type);
        int more = 0;
        // Type 19 is left without a block, so its confirm has to close the panel with nothing to
        // run.
        if (type != 19) view->setMoreBlock([&] { ++more; });
        view->show();
        EXPECT_EQ(view->closeBtn()->superview().get(), view->backBg().get()) << "portrait: on the panel";
        ui.tap(*view->sureBtn());
        env.runUntilIdle();
        EXPECT_EQ(more, type == 19 ? 0 : 1);
        EXPECT_TRUE(onWindow().empty());
    }
}

TEST_F(Pops, FrameFactoryMakesTheNoticeAndPassesTheRestOn) {
    stage(kTallPhone, Orientation::Portrait);
    auto rest = std::make_shared<test::PropsViewFactoryDouble>();
    // The double goes in first, so that the frame factory, installed next, has a factory to hand
    // other requests to.
    KXJHPropsViewFactory::install(rest);
    KXJHFrameViewFactory::install();
    KXJHFrameViewFactory::install();  // a second launch: still one layer over the same factory
    auto factory = KXJHPropsViewFactory::sharedInstance();
    auto notice = factory->makeNoSetPopView();
    ASSERT_TRUE(notice);
    // The notice is a real view made by the frame layer, and the empty list below shows that the
    // double was not asked for one.
    EXPECT_TRUE(std::dynamic_pointer_cast<KXJHNoSetPopView>(notice->propsView()));
    EXPECT_TRUE(rest->noSetPops.empty());
    EXPECT_TRUE(factory->makeGiftsView(false));
    EXPECT_TRUE(factory->makeLimitBuyPopView());
    // One record in each list: both requests reached the double, and each arrived once.
    EXPECT_EQ(rest->windows.size(), 1u);
    EXPECT_EQ(rest->limitBuyPops.size(), 1u);
    // The factory is shared by the whole process, so it is reset here; tests that run later would
    // otherwise get this double.
    KXJHPropsViewFactory::resetForTesting();
}

}  // namespace pops_test
}  // namespace frame_test
