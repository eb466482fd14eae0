// The four base cells: where their pieces go on screens of different factors, the ended-activity
// notice, a page's notice shown for an empty bind and hidden when content comes, the daily gift
// art, and countdowns armed under the page's prefix that refresh the page when they end.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/scaling.h"
#include "platform/ui/image.h"
#include "props/core/countdown.h"
#include "support/frame_fixture.h"

namespace frame_test {
namespace base_cells_test {

using Piece = KXJHActivityPageCell::Piece;

// One line of a layout table: the name for failure messages, a getter for the piece, and its place
// in unscaled units.
struct FrameRow {
    const char* what;
    std::function<std::shared_ptr<plat::View>(KXJHActivityPageCell&)> piece;
    plat::Rect canvas;  // every number scaled
};

// Wraps a getter of a concrete cell so that getters of different return types fit in one table;
// the shared pointer converts to a plain view. A cell of another class makes the reference cast
// throw, so a wrong row fails instead of reading a wrong object.
template <class Cell, class Getter>
std::function<std::shared_ptr<plat::View>(KXJHActivityPageCell&)> get(Getter g) {
    return [g](KXJHActivityPageCell& cell) -> std::shared_ptr<plat::View> { return (dynamic_cast<Cell&>(cell).*g)(); };
}

// Compares with a small tolerance because the scaled numbers are floating-point products and need
// not be bit-identical.
void expectFrame(const plat::Rect& actual, const plat::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Both the origin and the size are multiplied. For example, a width of 62 at a factor of 1024 /
// 667 (about 1.535) becomes about 95.2.
plat::Rect scaled(const plat::Rect& r, double f) {
    return {r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f};
}

class BaseCells : public FrameTest {};

TEST_F(BaseCells, PiecesFollowTheLayoutTablesOnEachScale) {
    struct Screen {
        plat::Size size;
        double landscape;  // the landscape rule's factor on the landscape screen
    };
    // Landscape: height / 375 when width / height > 1.7, else width / 667.
    const Screen screens[] = {{kTallPhone, 1}, {kWidePhone, 414.0 / 375}, {kTablet, 1024.0 / 667}};
    // Runs every screen in both orientations, because each cell uses its own scaling rule even
    // when the screen is turned the other way.
    for (const auto& screen : screens) {
        // The cells keep their own rule whatever the orientation they are built in.
        for (auto orientation : {plat::InterfaceOrientation::LandscapeRight, plat::InterfaceOrientation::Portrait}) {
            // The screen must be set before the factors are read and the cells are made, since
            // both depend on its current size.
            stage(screen.size, orientation);
            SCOPED_TRACE(std::to_string(screen.size.width) +
                         (plat::isLandscape(orientation) ? " landscape" : " portrait"));
            // Each cell keeps its own rule; either reads the screen as it is turned now.
            const double L = scaling::landscapeScale(), P = scaling::portraitScale();
            // The table lists only the factor for landscape screens. In portrait the landscape
            // rule gives another value, and L is then used as read.
            if (plat::isLandscape(orientation)) {
                EXPECT_NEAR(L, screen.landscape, 1e-12);
            }

            // The two gift cells and the two mall cells come in landscape and portrait versions;
            // the landscape ones are measured with L and the portrait ones with P.
            auto gift = KXJHMakePageCell<KXRightViewCell>("KXRightViewCell");
            const FrameRow giftRows[] = {
                {"dayGiftImage", get<KXRightViewCell>(&KXRightViewCell::dayGiftImage), {483, 307, 62, 60}},
                {"topTipLabel", get<KXRightViewCell>(&KXRightViewCell::topTipLabel), {12, 22, 533, 22}},
                {"titleLeftLine", get<KXRightViewCell>(&KXRightViewCell::titleLeftLine), {20, 70, 2, 16}},
                {"titleBottomLine", get<KXRightViewCell>(&KXRightViewCell::titleBottomLine), {28, 90, 125, 1}},
                {"ruleLabel",
                 get<KXRightViewCell>(&KXRightViewCell::ruleLabel),
                 {28, 90, 452, 40}},  // under the title + 2
                {"nosetLabel", get<KXRightViewCell>(&KXRightViewCell::nosetLabel), {150, 180, 480, 46}},
            };
            for (const auto& row : giftRows) {
                SCOPED_TRACE(row.what);
                expectFrame(row.piece(*gift)->frame(), scaled(row.canvas, L));
            }
            // The title reaches the right edge of the content view as it was at creation (320).
            expectFrame(gift->titleLabel()->frame(), {28 * L, 63 * L, 320 - 28 * L, 25 * L});
            EXPECT_EQ(gift->topTipLabel()->font().name(), "FZCuYuan-M03S");
            EXPECT_NEAR(gift->titleLabel()->font().pointSize(), 20 * L, 1e-9);
            // Zero lines means no limit, so a long rule text can wrap.
            EXPECT_EQ(gift->ruleLabel()->numberOfLines(), 0);

            // The portrait gift page uses P for its places, with one exception below: the daily
            // gift keeps its size. With P at 1 that button sits at x 320 - 62 = 258 and y 44 - 60
            // = -16, so its top edge lies above its parent's origin.
            auto porGift = KXJHMakePageCell<KXPorContentGiftCell>("KXPorContentGiftCell");
            expectFrame(porGift->bottomTipLabel()->frame(), scaled({22, 484, 320, 22}, P));
            expectFrame(porGift->titleLabel()->frame(), scaled({30, 15, 150, 30}, P));
            expectFrame(porGift->ruleLabel()->frame(), {30 * P, 57 * P, 220 * P, 40 * P});
            expectFrame(porGift->nosetLabel()->frame(), scaled({80, 220, 260, 46}, P));
            // The daily gift keeps 62 x 60 unscaled; its place scales the creation-time content size.
            expectFrame(porGift->dayGiftImage()->frame(), {(320 - 62) * P, (44 - 60) * P, 62, 60});
            EXPECT_EQ(porGift->bottomTipLabel()->textAlignment(), plat::TextAlignment::Center);
            EXPECT_EQ(porGift->titleLabel()->textAlignment(), plat::TextAlignment::Center);

            auto mall = KXJHMakePageCell<KXPropsRightBaseCell>("KXPropsRightBaseCell");
            expectFrame(mall->dayGiftImage()->frame(), scaled({456, 305, 52, 55}, L));
            expectFrame(mall->topTipLabel()->frame(), scaled({15, 48, 150, 25}, L));
            expectFrame(mall->cellContentImage()->frame(), scaled({10, 85, 445, 245}, L));
            expectFrame(mall->nosetLabel()->frame(), scaled({120, 180, 480, 46}, L));
            // The content image starts without art; a page has to supply it.
            EXPECT_FALSE(mall->cellContentImage()->image());
            EXPECT_NEAR(mall->topTipLabel()->font().pointSize(), 8 * L, 1e-9);

            auto porMall = KXJHMakePageCell<KXPorContentMallCell>("KXPorContentMallCell");
            expectFrame(porMall->bottomBg()->frame(), scaled({8, 361, 365, 84}, P));
            expectFrame(porMall->bottomTips()->frame(), scaled({32, 25, 270, 40}, P));
            // The tips are a child of the background, so their frame is relative to it. With P at
            // 1 they start at 8 + 32 = 40 and 361 + 25 = 386 in the background's parent.
            EXPECT_EQ(porMall->bottomTips()->superview(), porMall->bottomBg());
            expectFrame(porMall->dayGiftImage()->frame(), scaled({313, 390, 52, 55}, P));
            expectFrame(porMall->nosetLabel()->frame(), scaled({80, 180, 260, 46}, P));
            EXPECT_TRUE(porMall->bottomBg()->image());

            // Later pieces lie above earlier ones.
            const auto& order = gift->contentView()->subviews();
            // Checked first because taking the front or back of an empty list is undefined. The
            // seven are the six pieces in the table and the title label.
            ASSERT_EQ(order.size(), 7u);
            EXPECT_EQ(order.front(), gift->dayGiftImage());
            // The notice comes last so that it is drawn over the other pieces when it is shown.
            EXPECT_EQ(order.back(), gift->nosetLabel());
            EXPECT_EQ(porMall->contentView()->subviews().front(), porMall->bottomBg());
        }
    }
}

// The notice has the same content on the four cells; only the factor differs, and it follows the
// cell's own orientation rule, not the screen's.
TEST_F(BaseCells, TheEndedNoticeIsTheLoweredIconThenTheFixedText) {
    stage(kTablet, plat::InterfaceOrientation::LandscapeRight);
    const double L = scaling::landscapeScale(), P = scaling::portraitScale();
    // Each cell is paired with the factor it must use; the landscape cells take L and the portrait
    // cells P, though they share one screen.
    const std::pair<std::shared_ptr<KXJHActivityPageCell>, double> cells[] = {
        {KXJHMakePageCell<KXRightViewCell>("a"), L},
        {KXJHMakePageCell<KXPorContentGiftCell>("b"), P},
        {KXJHMakePageCell<KXPropsRightBaseCell>("c"), L},
        {KXJHMakePageCell<KXPorContentMallCell>("d"), P},
    };
    for (const auto& [cell, f] : cells) {
        SCOPED_TRACE(cell->className());
        auto noset = cell->nosetLabel();
        // Hidden at creation: it appears only once a page is bound to empty data.
        EXPECT_TRUE(noset->isHidden());
        const auto& text = noset->attributedText();
        // The icon is one attachment character in front of the text, which is why the attributes
        // at index 0 describe the icon.
        EXPECT_EQ(text.string(), std::string(plat::kAttachmentCharacter) + kKXJHActivityEndedText);
        const auto attachment = text.attributesAt(0).attachment;
        ASSERT_TRUE(attachment);
        EXPECT_TRUE(attachment->image);
        // A negative y lowers the icon below the text's baseline, so a 46-unit square lines up
        // with much smaller letters. At a factor of 1.5 it would be 69 square and 30 down.
        expectFrame(attachment->bounds, {0, -20 * f, 46 * f, 46 * f});
        EXPECT_EQ(noset->textColor(), plat::Color::rgb255(136, 98, 69));
        EXPECT_EQ(noset->font().name(), "FZLanTingKanHei-R-GBK");
        EXPECT_NEAR(noset->font().pointSize(), 12 * f, 1e-9);
        EXPECT_EQ(noset->numberOfLines(), 1);
    }
}

TEST_F(BaseCells, TheNoticeShowsForAnEmptyBindAndGoesWhenContentComes) {
    stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
    // Gives activity 8 a page of its own, so the cast in the helper below can tell that page from
    // the plain base page.
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXOnlineWelfareCell", {8});
    auto controller = std::make_shared<KXJHRightBaseController>();
    auto table = controller->tableView();
    // The table is exactly one row high and is placed in the window, so the row is really
    // displayed and the visibility checks mean something.
    table->setFrame({0, 0, 560, controller->rowHeight()});
    window()->addSubview(table);
    // Binds, then forces a layout so that the row exists before it is asked for. The cast gives
    // null when the table shows a cell of another class.
    auto bind = [&](const KXJHActivityData& data, const std::string& id = "8") {
        controller->bindViewWithEvent(id, data, 0);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<ContractPage<KXRightViewCell>>(table->cellForRowAtIndexPath({0, 0}));
    };
    auto page = bind(giftData("8", 0));
    ASSERT_TRUE(page);
    EXPECT_TRUE(test::UiDriver::isVisible(*page->nosetLabel()));
    // The same cell object must come back, which shows that the rebind hides the notice and not a
    // freshly made cell.
    EXPECT_EQ(bind(giftData("8", 3)), page);
    EXPECT_FALSE(test::UiDriver::isVisible(*page->nosetLabel()));
    bind(giftData("8", 0));
    EXPECT_TRUE(test::UiDriver::isVisible(*page->nosetLabel()));
    // Another activity's data leaves the page as it was.
    bind(giftData("8", 2), "10");
    // Activity 10 has no page here, so the base page is shown in the row.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->className(), "KXRightViewCell");
    // Coming back to activity 8 finds the earlier page again, and its notice, last left visible,
    // is hidden by the new content.
    EXPECT_EQ(bind(giftData("8", 2)), page);
    EXPECT_FALSE(test::UiDriver::isVisible(*page->nosetLabel()));
}

TEST_F(BaseCells, DailyGiftArtFollowsTheModel) {
    stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
    auto page = KXJHMakePageCell<ContractPage<KXRightViewCell>>("p");
    auto button = page->dayGiftImage();
    struct Row {
        std::int64_t dayGiftGet;
        const char* art;
        bool interaction;
    };
    // Only 0 means the gift can still be taken; 1 and -1 both give the collected art. The final 0
    // repeats the first row to show that a page can go back to the active state.
    const Row rows[] = {{0, "ZIDUDIRE.bundle/gifts/img_float_gift", true},
                        {1, "ZIDUDIRE.bundle/mall/img_float_giftgeted", false},
                        {-1, "ZIDUDIRE.bundle/mall/img_float_giftgeted", false},
                        {0, "ZIDUDIRE.bundle/gifts/img_float_gift", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dayGiftGet);
        page->binDataWithEvent("8", giftData("8", 1, row.dayGiftGet), 0);
        EXPECT_EQ(button->currentBackgroundImage(), plat::Image::named(row.art));
        // Touches are switched off through interaction while the button stays enabled, so the
        // enabled state can't be used to tell whether the gift was taken.
        EXPECT_EQ(button->isUserInteractionEnabled(), row.interaction);
        EXPECT_TRUE(button->isEnabled());
    }
    // A caller may pass its own rectangle in unscaled units and the page scales it: x 478 becomes
    // 478 * 414 / 375, about 527.7.
    page->showDayGift(1, plat::Rect{478, 305, 68, 55});
    expectFrame(button->frame(), scaled({478, 305, 68, 55}, 414.0 / 375));
}

TEST_F(BaseCells, ACountdownUnderThePagePrefixRefreshesThePageWhenItEnds) {
    stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
    // The countdowns live in a shared instance, so leftovers from another test would show up in
    // the key list checked below.
    KXJHCountdown::resetForTesting();
    auto page = KXJHMakePageCell<ContractPage<KXRightViewCell>>("p");
    std::vector<std::pair<long, std::string>> events;
    // Reads each event's data as text; data of another kind would throw here and fail the test.
    page->setEventHandlerBlock(
        [&](long type, const KXJHCellEventData& data) { events.emplace_back(type, std::get<std::string>(data)); });
    std::vector<double> ticks;
    page->armCountdown("2", "refresh", 3, [&](double left) { ticks.push_back(left); });
    // An empty tick handler is allowed. This long countdown also gives the prefix cancel below
    // something that is still running.
    page->armCountdown("2", "pack", 100, {});
    // Keys are the prefix, a dash and the name. They are listed in sorted order, so "2-pack" comes
    // first although it was armed second.
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), (std::vector<std::string>{"2-pack", "2-refresh"}));
    env.advance(plat::seconds(3.5));
    // The three-second countdown reports 3, 2 and 1 but no 0; its end is told by the refresh event
    // instead.
    EXPECT_EQ(ticks, (std::vector<double>{3, 2, 1}));
    // The event has type 1 and carries the prefix as its data, so the receiver knows which entry
    // to refresh.
    EXPECT_EQ(events, (std::vector<std::pair<long, std::string>>{{1, "2"}}));
    // The window leaving the entry cancels by prefix: nothing more comes.
    KXJHCountdown::shareInstance().cancelTimersWithPrefix("2-");
    // 200 seconds is well past the 100 of "2-pack", so that countdown would have ended by now if
    // the cancel had missed it.
    env.advance(plat::seconds(200));
    EXPECT_EQ(events.size(), 1u);
    // A page gone before its countdown ends sends nothing.
    page->armCountdown("2", "refresh", 2, {});
    // Drops the test's reference to the page while its countdown is pending. A countdown that held
    // the page strongly would keep it alive and still send the event.
    page.reset();
    env.advance(plat::seconds(5));
    EXPECT_EQ(events.size(), 1u);
    // Clears the shared countdowns again, since handlers left there could refer to this test's
    // locals.
    KXJHCountdown::resetForTesting();
}

}  // namespace base_cells_test
}  // namespace frame_test
