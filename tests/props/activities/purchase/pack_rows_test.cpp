// The level-limited rows' countdowns on the virtual clock as a table of bind sequences (a reused
// row shows only its own pack's time; a bought or expired pack clears the caption; an abandoned
// countdown still ends with event 1), and the level advert's tile placement for few and many
// tiles, with what its two buttons leave in "kPopViewMenu".
#include <gtest/gtest.h>

#include "kit/scaling.h"
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "props/activities/purchase/pack_rows.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "props/core/countdown.h"
#include "props/core/tool.h"
#include "props/windows/windows_factory.h"
#include "support/frame_fixture.h"

namespace pack_rows_test {

// A pack is on sale unless isBuy says otherwise. The price is the same for each pack, as no test
// here looks at it.
std::shared_ptr<List> pack(const char* id, const char* name, std::int64_t lostTime, std::int64_t isBuy = 0) {
    auto p = std::make_shared<List>();
    p->good_id = id;
    p->good_name = name;
    p->lost_time = lostTime;
    p->is_buy = isBuy;
    p->money = "6";
    return p;
}

// Needs just a staged screen: the rows are bound directly to packs made by hand, with no window or
// server.
class PackRowsTest : public frame_test::FrameTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override { stage(frame_test::kWidePhone, GetParam()); }
};

struct BindCase {
    const char* name;
    std::vector<std::shared_ptr<List>> binds;  // in order, into one row
    std::string caption;                       // right after the last bind
    std::string captionLater;                  // 2 s later
    std::vector<std::string> keys;             // running after the last bind
};

TEST_P(PackRowsTest, AReusedRowShowsOnlyItsOwnPacksTime) {
    // Going back to a pack restarts its countdown under the same key: A returns with 30 s, shows
    // 00:00:30 and still has one entry. Binding the same pack as bought removes its countdown,
    // while a different bought pack leaves A's running unseen. An is_buy of 2 counts as bought
    // too, and zero or negative time starts nothing. Hours are not wrapped: 100 * 3600 s reads
    // 100:00:00.
    const std::vector<BindCase> cases = {
        {"one pack", {pack("12", "Gold", 3725)}, "01:02:05", "01:02:03", {"7-12Goldxg"}},
        {"hundred hours", {pack("1", "A", 100 * 3600)}, "100:00:00", "99:59:58", {"7-1Axg"}},
        {"other pack", {pack("1", "A", 3725), pack("2", "B", 59)}, "00:00:59", "00:00:57", {"7-1Axg", "7-2Bxg"}},
        {"back again",
         {pack("1", "A", 3725), pack("2", "B", 59), pack("1", "A", 30)},
         "00:00:30",
         "00:00:28",
         {"7-1Axg", "7-2Bxg"}},
        {"bought", {pack("1", "A", 3725), pack("1", "A", 3725, 1)}, "", "", {}},
        {"another bought", {pack("1", "A", 3725), pack("2", "B", 59, 2)}, "", "", {"7-1Axg"}},
        {"out of time", {pack("1", "A", 3725), pack("2", "B", 0)}, "", "", {"7-1Axg"}},
        {"negative", {pack("1", "A", -5)}, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The countdowns are shared between rows and cases, so without the reset a key from the
        // case before would turn up in the list compared below.
        KXJHCountdown::resetForTesting();
        std::shared_ptr<KXJHPackRow> row = KXJHPackRow::create<KXPorLimitBuyChildCell>("KXPorLimitBuyChildCell");
        if (GetParam() != plat::InterfaceOrientation::Portrait) {
            row = KXJHPackRow::create<KXLimitBuyChildCell>("KXLimitBuyChildCell");
        }
        for (const auto& p : c.binds) {
            row->binData(p);
            // Lets each bind settle before the next, as when a row is reused on screen, so an
            // earlier pack's first caption cannot arrive after the later bind.
            ASSERT_TRUE(env.runUntilIdle());
        }
        EXPECT_EQ(row->countLabel()->text(), c.caption);
        EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), c.keys);
        // Goes a second at a time so that an empty caption is checked after each tick; a tick of
        // the abandoned pack would write its time there.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(env.advance(plat::seconds(1)));
            if (c.caption.empty()) {
                EXPECT_EQ(row->countLabel()->text(), "");
            }
        }
        EXPECT_EQ(row->countLabel()->text(), c.captionLater);
    }
}

// Uses the landscape row class in both orientations, as the countdown is what matters here and not
// the row's layout.
TEST_P(PackRowsTest, AnAbandonedCountdownStillEndsWithItsRefresh) {
    auto row = KXJHPackRow::create<KXLimitBuyChildCell>("KXLimitBuyChildCell");
    std::vector<std::pair<long, std::string>> events;
    row->eventHandlerBlock = [&](long type, const KXJHCellEventData& data) {
        // The event data is a variant; anything other than a string is recorded as "?", which
        // fails the comparison below.
        const auto* text = std::get_if<std::string>(&data);
        events.emplace_back(type, text ? *text : "?");
    };
    row->binData(pack("1", "A", 1));
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(row->countLabel()->text(), "00:00:01");
    // The row leaves A with 1 s still to run. A's countdown goes on without it, so its end has to
    // be reported although the row now shows B.
    row->binData(pack("2", "B", 100));
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_EQ(row->countLabel()->text(), "00:01:39") << "never 00:00:00 nor A's time";
    // One event, of type 1, carrying the name of the pack that ran out. B's caption stands at 100
    // - 1 = 99 s, or 00:01:39.
    EXPECT_EQ(events, (std::vector<std::pair<long, std::string>>{{1, "A"}}));
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), std::vector<std::string>{"7-2Bxg"});
}

TEST_P(PackRowsTest, TheAdvertPlacesFewTilesRightToLeftAndManyLeftToRight) {
    KXJHMallViewFactory::install();
    KXJHRegisterLimitBuyPop();
    const bool landscape = GetParam() != plat::InterfaceOrientation::Portrait;
    // Frames are divided by this scale before they are compared, so the expected numbers can be
    // given in design units.
    const double f = landscape ? scaling::landscapeScale() : scaling::portraitScale();
    const double width = landscape ? 354 : 280;
    // Tiles are 60 apart, so 354 / 60 leaves room for 5 in landscape and 280 / 60 for 4 in
    // portrait.
    const std::size_t fit = landscape ? 5 : 4;
    // The counts lie below the limit, on it, one past it and well past it, so the change of
    // direction is checked on both sides.
    for (const std::size_t count : {std::size_t{3}, fit, fit + 1, std::size_t{9}}) {
        SCOPED_TRACE(count);
        auto pop = std::dynamic_pointer_cast<KXJHLimitBuyPopView>(
            KXJHPropsViewFactory::sharedInstance()->makeLimitBuyPopView());
        ASSERT_TRUE(pop);
        std::vector<KXJHTLFitems> items(count);
        for (std::size_t i = 0; i < count; ++i)
            items[i].name = "i" + std::to_string(i);
        pop->binData(items);
        const auto tiles = pop->tiles();
        ASSERT_EQ(tiles.size(), count);
        EXPECT_NEAR(pop->scrollView()->frame().size.width / f, width, 1e-9);
        for (std::size_t i = 0; i < count; ++i) {
            // Up to the limit the first tile is at the right end: three in landscape start at 294,
            // 234 and 174. Past it they run from the left, at 0, 60, 120 and so on, which keeps
            // each x from going below 0 once the tiles no longer fit.
            const double x = count <= fit ? width - 60.0 * static_cast<double>(i + 1) : 60.0 * static_cast<double>(i);
            const plat::Rect frame = tiles[i]->frame();
            EXPECT_NEAR(frame.minX() / f, x, 1e-9) << i;
            EXPECT_NEAR(frame.size.width / f, 56, 1e-9);
            EXPECT_NEAR(frame.size.height / f, 65, 1e-9);
            EXPECT_GE(frame.minX(), 0) << "every tile within the scrollable content";
            // Few tiles can lie beyond the content's own width: three in landscape make it 180,
            // yet the first ends at 294 + 56 = 350. The visible width of 354 is the limit then;
            // with many tiles the content is wider and takes over.
            const double reach =
                std::max(pop->scrollView()->contentSize().width, pop->scrollView()->frame().size.width);
            EXPECT_LE(frame.maxX(), reach + 1e-9);
            EXPECT_FALSE(tiles[i]->isUserInteractionEnabled());
        }
        // The content is 60 per tile even when that is less than the visible width.
        EXPECT_NEAR(pop->scrollView()->contentSize().width / f, 60.0 * static_cast<double>(count), 1e-9);
    }
}

TEST_P(PackRowsTest, TheAdvertsButtonsTakeEverySevenOutBeforeTheirBlock) {
    for (const bool go : {false, true}) {
        SCOPED_TRACE(go ? "go" : "close");
        // Both entries of "7" have to go with one tap, while "2" belongs to another advert and
        // must stay.
        KXJHTool::storePendingPops({"2", "7", "7"});
        auto pop = KXJHLimitBuyPopView::create();
        pop->binData({KXJHTLFitems{}});
        std::vector<std::string> ran;
        // Each block records how many ids are pending when it runs. "close 1" therefore shows that
        // the list had been cut from three to one before the block was called.
        pop->setCloseBlock([&] { ran.push_back("close " + std::to_string(KXJHTool::pendingPops().size())); });
        pop->setPopBlock([&] { ran.push_back("pop " + std::to_string(KXJHTool::pendingPops().size())); });
        pop->show();
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
        // Full width in portrait: within a rounding of the window's edges.
        const plat::Rect shown = test::UiDriver::screenFrame(*pop);
        const plat::Rect bounds = window()->bounds();
        EXPECT_GE(shown.minX(), bounds.minX() - 1e-6);
        EXPECT_LE(shown.maxX(), bounds.maxX() + 1e-6);
        EXPECT_GE(shown.minY(), bounds.minY() - 1e-6);
        EXPECT_LE(shown.maxY(), bounds.maxY() + 1e-6);
        if (go) {
            ui.tap(*pop->toLimitBuyView());
        } else {
            ui.tap(*pop->closeBtn());
        }
        // Has to stay ahead of runUntilIdle: after the loop has run, this could no longer tell an
        // edit made at the tap from one made later during the close.
        EXPECT_EQ(KXJHTool::pendingPops(), std::vector<std::string>{"2"}) << "edited at the tap";
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_FALSE(pop->window());
        // The close button and the cover are checked on their own, so that neither stays on screen
        // after the advert has gone.
        EXPECT_FALSE(pop->closeBtn()->window());
        EXPECT_FALSE(pop->coverView()->window());
        EXPECT_EQ(ran, std::vector<std::string>{go ? "pop 1" : "close 1"});
    }
}

// Both runs use the same wide phone, so the landscape and portrait branches in the tests above are
// each taken.
INSTANTIATE_TEST_SUITE_P(Orientations, PackRowsTest,
                         ::testing::Values(plat::InterfaceOrientation::LandscapeRight,
                                           plat::InterfaceOrientation::Portrait));

}  // namespace pack_rows_test
