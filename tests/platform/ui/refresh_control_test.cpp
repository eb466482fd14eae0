// The pull-to-refresh control: the header refreshes on a pull past the top (drag or wheel), the
// automatic footer loads when the end comes into view, stays quiet while loading and in its
// no-more-data state, and the wheel reaches the scroll view under the pointer (and, past its end,
// the one around it).
#include <gtest/gtest.h>

#include "platform/ui/animation.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/key_window_fixture.h"

namespace refresh_control_test {

using namespace plat;

// A test that changes the count must call reloadData afterwards for the table to take it up.
class Rows : public TableViewDataSource {
public:
    long count = 30;
    long numberOfRowsInSection(TableView&, long) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
        return t.dequeueReusableCell("cell", p);
    }
};

// Makes a table, a header and a footer whose actions only count their runs. Neither control is
// attached here; each test attaches what it needs. An action does not end its own refresh, so a
// control stays refreshing until the test ends it.
class RefreshControl : public test::KeyWindowTest {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        table = std::make_shared<TableView>(Rect{0, 0, 375, 440});
        table->registerClass<TableViewCell>("cell");
        table->setDataSource(rows);
        window->addSubview(table);
        header = std::make_shared<RefreshHeader>();
        header->setRefreshingAction([this] { ++headerRuns; });
        footer = std::make_shared<RefreshAutoFooter>();
        footer->setNoMoreDataTitle("已全部加载完毕");
        footer->setRefreshingAction([this] { ++footerRuns; });
        settle();
    }
    // Lays out first, then gives animations two seconds to finish, then runs the work that is
    // still queued. Tests call this before they read offsets and states that need time to come to
    // rest.
    void settle() {
        ui.layout();
        env.advance(std::chrono::seconds(2));
        env.runUntilIdle();
    }
    // A positive dy scrolls down. The turns follow each other without a pause and settle only
    // after the last one, so their distances add up as one movement.
    void wheel(double dy, int times = 1) {
        for (int i = 0; i < times; ++i)
            test::UiDriver::scrollWheel(*table, {0, dy});
        settle();
    }

    // Made with the fixture object itself, so it exists when SetUp hands it to the table.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
    std::shared_ptr<RefreshHeader> header;
    std::shared_ptr<RefreshAutoFooter> footer;
    int headerRuns = 0;
    int footerRuns = 0;
};

TEST_F(RefreshControl, HeaderRefreshesOnlyWhenPulledPastItsHeight) {
    table->setRefreshHeader(header);
    ui.dragBy(*table, {0, 60});  // half speed past the edge: 30 points, too little
    settle();
    EXPECT_EQ(headerRuns, 0);
    EXPECT_EQ(header->state(), RefreshState::Idle);

    // At half speed 160 points pull the list 80 past the top, which is enough to start a refresh.
    ui.dragBy(*table, {0, 160});
    settle();
    EXPECT_EQ(headerRuns, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_DOUBLE_EQ(table->contentOffset().y, -RefreshHeader::kHeight);  // held in view

    // The refresh lasts until this call, however long the clock runs. Ending it must also give
    // back the room held at the top, so both the offset and the inset return to 0.
    header->endRefreshing();
    settle();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(table->contentInset().top, 0);
}

TEST_F(RefreshControl, WheelPastTheTopRefreshesTheHeaderButNotFromTheMiddle) {
    table->setRefreshHeader(header);
    wheel(300);
    wheel(-40, 2);  // back up to 220: still inside the list
    EXPECT_EQ(headerRuns, 0);
    wheel(-200);    // at 20
    wheel(-30, 2);  // 10 then 30 past the top: 40, not yet the header's height
    EXPECT_EQ(headerRuns, 0);
    // The 40 points from before still count after settling, so this turn makes 70 and starts the
    // refresh. Thirty points from rest would not be enough.
    wheel(-30);
    EXPECT_EQ(headerRuns, 1);
    EXPECT_TRUE(header->isRefreshing());
    wheel(-30, 3);  // already refreshing: no second run
    EXPECT_EQ(headerRuns, 1);
}

TEST_F(RefreshControl, FooterLoadsAtTheEndOnceUntilItEndsAndNeverInNoMoreData) {
    table->setRefreshFooter(footer);
    // The footer sits directly below the last row, so its top must follow the content height after
    // each reload.
    EXPECT_DOUBLE_EQ(footer->frame().minY(), table->contentSize().height);
    wheel(200);
    EXPECT_EQ(footerRuns, 0);
    // Far more than the list can scroll: the offset stops at the end, which brings the footer into
    // view.
    wheel(2000);  // to the end
    EXPECT_EQ(footerRuns, 1);
    wheel(40, 3);
    EXPECT_EQ(footerRuns, 1) << "no second load while one runs";

    // The new rows go in before the refresh ends, so the end of the list has already moved down
    // when the footer is free to load again.
    rows->count = 40;
    table->reloadData();
    footer->endRefreshing();
    settle();
    EXPECT_DOUBLE_EQ(footer->frame().minY(), table->contentSize().height);
    wheel(2000);
    EXPECT_EQ(footerRuns, 2);

    footer->endRefreshingWithNoMoreData();
    settle();
    EXPECT_EQ(footer->caption(), "已全部加载完毕");
    // Leaves the end and returns to it, by wheel and then by drag, since either way could start a
    // load. The count must stay at 2.
    wheel(-100);
    wheel(300);
    ui.dragBy(*table, {0, -200});
    settle();
    EXPECT_EQ(footerRuns, 2);

    // After the reset the same trip away from the end and back loads again.
    footer->resetNoMoreData();
    wheel(-100);
    wheel(300);
    EXPECT_EQ(footerRuns, 3);
}

TEST_F(RefreshControl, ShortListLoadsMoreOnADragUpOrAWheelTurnDown) {
    // Two rows do not fill the 440 points, so the list has nothing to scroll and the gesture
    // itself must start the load.
    rows->count = 2;
    table->reloadData();
    table->setRefreshFooter(footer);
    settle();
    ui.dragBy(*table, {0, -40});
    settle();
    EXPECT_EQ(footerRuns, 1);
    footer->endRefreshing();
    wheel(40);
    EXPECT_EQ(footerRuns, 2);
    footer->endRefreshing();
    // A turn up loads nothing, and neither does ending the refresh while the footer is in view:
    // the count stays the same through both calls.
    wheel(-40);
    EXPECT_EQ(footerRuns, 2);
}

TEST_F(RefreshControl, AttachingTwiceMakesOneAndDetachingRemovesIt) {
    // Counts the table's direct subviews that are refresh controls. Header and footer share the
    // base class RefreshComponent, so one cast finds both.
    auto count = [this] {
        int n = 0;
        for (const auto& v : table->subviews())
            n += dynamic_cast<RefreshComponent*>(v.get()) != nullptr;
        return n;
    };
    table->setRefreshFooter(footer);
    table->setRefreshFooter(footer);
    table->setRefreshHeader(header);
    table->setRefreshHeader(header);
    EXPECT_EQ(count(), 2);
    // The footer's height is in the inset once, although the footer was attached twice. Attaching
    // nullptr takes the view out and gives the inset back.
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, RefreshAutoFooter::kHeight);
    table->setRefreshFooter(nullptr);
    table->setRefreshHeader(nullptr);
    EXPECT_EQ(count(), 0);
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0);
}

TEST_F(RefreshControl, WheelGoesToTheScrollViewThatTakesItsDirection) {
    // A vertical list on the second page of a horizontal pager, as the welfare hub has them.
    auto pager = std::make_shared<ScrollView>(Rect{0, 0, 375, 500});
    pager->setPagingEnabled(true);
    // A content height of 0 leaves the pager no vertical range, so vertical turns have to stay
    // with the table.
    pager->setContentSize({750, 0});
    pager->setContentOffset({375, 0});
    table->removeFromSuperview();
    table->setFrame({375, 0, 375, 440});
    pager->addSubview(table);
    window->addSubview(pager);
    ui.layout();
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {0, 120}));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 120);
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 375);
    // The raw call is used instead of the wheel helper, so nothing settles in between. The offset
    // is read at 375 − 100 = 275, between two pages.
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {-100, 0}));
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 275);
}

TEST_F(RefreshControl, WheelPastAnInnerListsEndScrollsTheListAroundIt) {
    // A small list on a tile of a taller list, both upright, as the holiday tiers have them.
    auto outer = std::make_shared<ScrollView>(Rect{0, 0, 375, 440});
    outer->setContentSize({375, 1000});
    table->removeFromSuperview();
    table->setFrame({0, 0, 375, 200});
    outer->addSubview(table);
    window->addSubview(outer);
    ui.layout();
    const double end = table->maximumContentOffset().y;
    // Without a scroll range in the inner list the steps below would prove nothing, so the test
    // stops here.
    ASSERT_GT(end, 0);
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {0, end - 10}));
    EXPECT_DOUBLE_EQ(outer->contentOffset().y, 0) << "the inner list moves first";
    // The inner list has 10 points left and takes them; the other 30 of this turn are dropped, not
    // passed on. Only a turn that starts at the end goes to the outer list as a whole.
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {0, 40}));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, end);
    EXPECT_DOUBLE_EQ(outer->contentOffset().y, 0) << "what the inner list could still take, it takes";
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {0, 40}));
    EXPECT_DOUBLE_EQ(outer->contentOffset().y, 40) << "at its end the turn goes to the list around it";
    EXPECT_DOUBLE_EQ(table->contentOffset().y, end);
    // Back up: the inner list (under the pointer) takes the turns again first.
    EXPECT_TRUE(test::UiDriver::scrollWheel(*table, {0, -30}));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, end - 30);
    EXPECT_DOUBLE_EQ(outer->contentOffset().y, 40);
}

// Counts the reports that a pager has come to rest after a drag.
class PagerEnds : public ScrollViewDelegate {
public:
    int decelerated = 0;
    void scrollViewDidEndDecelerating(ScrollView&) override { ++decelerated; }
};

TEST_F(RefreshControl, ASidewaysDragOnAListPagesItsPagerWhichReportsTheEnd) {
    auto pager = std::make_shared<ScrollView>(Rect{0, 0, 375, 500});
    auto ends = std::make_shared<PagerEnds>();
    pager->setDelegate(ends);
    pager->setPagingEnabled(true);
    pager->setBounces(false);
    pager->setContentSize({1500, 0});
    // Starts on the last of four pages, 3 × 375 = 1125.
    pager->setContentOffset({1125, 0});
    table->removeFromSuperview();
    table->setFrame({1125, 0, 375, 440});
    pager->addSubview(table);
    window->addSubview(pager);
    ui.layout();
    // The drag leaves the offset at 1125 − 200 = 925. That is 175 from the page at 750 and 200
    // from the one at 1125, so the pager goes on to 750.
    ui.dragBy(*table, {200, 0});  // released 175 points from the page it settles on
    settle();
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 750);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(ends->decelerated, 1);
}

}  // namespace refresh_control_test
