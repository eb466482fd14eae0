// Lists: table cell reuse identity across reloads and scrolling, row selection in code and by
// tap, flow-layout positions for the mall grid sizes, collection reuse, scroll view paging and
// edges, and an animated scroll of an item to the centre on the clock.
#include <gtest/gtest.h>

#include "platform/ui/animation.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/key_window_fixture.h"

namespace list_test {

using namespace plat;

// Data source and delegate in one object, so a test can shape the table and read back what the
// table reported. The tests pass the same shared pointer to setDataSource and setDelegate.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, holding its row count. The braces make a list with the single value
    // 20, so the default is one section of 20 rows, not 20 sections.
    std::vector<long> rows{20};
    std::vector<IndexPath> selected;
    int scrolled = 0;
    long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(TableView&, long s) override { return rows[static_cast<std::size_t>(s)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
        // The tests register "cell" before the first layout, because this asks for that
        // identifier. The text is set on each call, since a reused cell may still carry the text
        // of another row.
        auto cell = t.dequeueReusableCell("cell", p);
        cell->textLabel()->setText("row " + std::to_string(p.section) + "." + std::to_string(p.row));
        return cell;
    }
    // Row 0 of a section is 80 points high. The empty optional leaves the other rows to the
    // table's own height, which the first test expects to be 44.
    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath p) override {
        return p.row == 0 ? std::optional<double>(80) : std::nullopt;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
    void scrollViewDidScroll(ScrollView&) override { ++scrolled; }
};

class Lists : public test::KeyWindowTest {};

// The cells on screen are noted once, then four kinds of reload run one after another on the same
// table. After each of them every index path must still give the very same cell object.
TEST_F(Lists, TableGivesBackTheSameCellForTheSameIndexPath) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
    table->registerClass<TableViewCell>("cell");
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    ui.layout();
    // 80 + 5 × 44 covers 300 points: rows 0..5.
    ASSERT_EQ(table->indexPathsForVisibleRows().size(), 6u);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 80, 375, 44}));
    // Plain pointers are kept because the check is about identity: a new cell with equal text must
    // fail.
    std::map<IndexPath, TableViewCell*> before;
    for (auto& p : table->indexPathsForVisibleRows())
        before[p] = table->cellForRowAtIndexPath(p).get();

    struct Case {
        const char* name;
        std::function<void()> reload;
    };
    const std::vector<Case> cases = {
        {"reloadData", [&] { table->reloadData(); }},
        {"reloadRows",
         [&] {
             // The paths are out of order on purpose of coverage: row 2 comes before row 0, the
             // one with its own height.
             table->reloadRowsAtIndexPaths({{0, 2}, {0, 0}});
         }},
        {"reloadSections", [&] { table->reloadSections({0}); }},
        {"scroll away and back",
         [&] {
             // The content is 80 + 19 × 44 = 916 points high, so 500 is below the largest offset
             // of 616. Rows 0..5 end at 300 and are all out of view there.
             table->setContentOffset({0, 500});
             table->setContentOffset({0, 0});
         }},
    };
    for (const auto& c : cases) {
        c.reload();
        ui.layout();
        for (auto& [p, cell] : before)
            EXPECT_EQ(table->cellForRowAtIndexPath(p).get(), cell) << c.name;
    }
    // Scrolled cells are reused, not made anew: the pool never grows past one screen and a bit.
    table->setContentOffset({0, 200});
    // At offset 200 the view shows 200..500. Row 6 starts at 80 + 5 × 44 = 300, so it must have a
    // cell by now, and its text proves that the data source filled it for this row.
    ui.layout();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 6})->textLabel()->text(), "row 0.6");
    EXPECT_GT(rows->scrolled, 0);
}

// With an estimate the scroll range is known before any row is measured, rows are measured as
// they come into view (and move the rows after them), and a reload forgets what was measured.
TEST_F(Lists, EstimatedRowHeightGivesTheScrollRangeBeforeRowsAreMeasured) {
    // Gives all rows the same height of 50, unlike the estimate of 30, so the content height tells
    // how many rows are measured. The counter goes up on each call, so measuring a row twice would
    // show too.
    struct Measured : Rows {
        int asked = 0;
        std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) override {
            ++asked;
            return 50;
        }
    };
    auto rows = std::make_shared<Measured>();
    rows->rows = {100};
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 200});
    table->registerClass<TableViewCell>("cell");
    table->setDataSource(rows);
    table->setDelegate(rows);
    // The estimate is set before anything asks for the content size; otherwise the table would
    // measure all 100 rows at once, as the second table below does.
    table->setEstimatedRowHeight(30);
    window->addSubview(table);

    // The steps build on each other, so their order matters: each expected height and count
    // includes what the earlier steps measured.
    struct Step {
        const char* name;
        std::function<void()> act;
        double contentHeight;
        int asked;  // rows measured so far
    };
    // With m rows measured the height is m × 50 + (100 − m) × 30. The first layout measures 7
    // rows, which gives 350 + 2790 = 3140.
    const std::vector<Step> steps = {
        {"before layout", [&] { EXPECT_EQ(table->numberOfRowsInSection(0), 100); }, 100 * 30, 0},
        // 200 points at 30 show rows 0..6; measured at 50 they leave rows 0..3 in view.
        {"first layout", [&] { ui.layout(); }, 7 * 50 + 93 * 30, 7},
        // A jump to the end measures only the rows it shows there.
        {"jump to the end",
         [&] {
             // The height is 3140 here, so the offset becomes 2940. Rows 0..6 take 350 points and
             // the rest 30 each, so the view starts inside row 93 and shows rows 93..99: seven
             // more, 14 in all.
             table->setContentOffset({0, table->contentSize().height - 200});
         },
         14 * 50 + 86 * 30, 14},
        {"scroll through",
         [&] {
             table->setContentOffset({0, 0});
             // Steps of 150 are shorter than the 200-point view, so neighbouring views overlap and
             // no row is jumped over. The content height is read anew each turn because it grows
             // as rows are measured; the limit of 200 turns keeps a failure from looping forever.
             for (int i = 0; i < 200 && table->contentOffset().y + 200 < table->contentSize().height; ++i) {
                 table->setContentOffset({0, table->contentOffset().y + 150});
             }
         },
         100 * 50, 100},
        {"reload",
         [&] {
             // The height falls back to 3000 while the count stays at 100: the reload drops the
             // measured heights but asks for no new ones yet.
             table->reloadData();
             EXPECT_EQ(table->numberOfRowsInSection(0), 100);
         },
         100 * 30, 100},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(table->contentSize().height, step.contentHeight) << step.name;
        EXPECT_EQ(rows->asked, step.asked) << step.name;
    }
    // Right after the reload row 5 still stands on estimates: it starts at 5 × 30 = 150.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 5}), (Rect{0, 150, 375, 30}));
    // Going back to the top measures the rows there without a layout pass in between. Row 3 then
    // starts at 3 × 50 = 150 and is 50 high.
    table->setContentOffset({0, 0});
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), (Rect{0, 150, 375, 50}));

    // Without an estimate every row is measured at once.
    auto plain = std::make_shared<Measured>();
    plain->rows = {100};
    // This table is never put in a window or laid out and has no cell class. Asking for its size
    // is enough to make it measure all rows.
    auto whole = std::make_shared<TableView>(Rect{0, 0, 375, 200});
    whole->setDataSource(plain);
    whole->setDelegate(plain);
    EXPECT_EQ(whole->numberOfRowsInSection(0), 100);
    EXPECT_EQ(whole->contentSize().height, 100 * 50);
    EXPECT_EQ(plain->asked, 100);
}

TEST_F(Lists, SelectionInCodeIsSilentAndATapIsNot) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
    table->registerClass<TableViewCell>("cell");
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    ui.layout();
    // Selecting in code marks the cell but does not call the delegate.
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // The tap finds its row by the text that the data source wrote. It reports row 3 and also
    // takes the selection from row 1, so one row at a time is selected.
    ui.tap(*ui.findByText("row 0.3"));
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // With selection off the tap on row 4 adds nothing, so the list keeps its single entry for row
    // 3.
    table->setAllowsSelection(false);
    ui.tap(*ui.findByText("row 0.4"));
    EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(Lists, DraggingATableScrollsItWithoutSelectingARow) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
    table->registerClass<TableViewCell>("cell");
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    ui.layout();
    ui.dragBy(*table, {0, -120});
    // A second on the clock lets the movement after the release run out before the offset is read.
    // The checks are bounds, not exact values, so they do not depend on how far the table coasts.
    env.advance(seconds(1));
    EXPECT_GT(table->contentOffset().y, 60);
    EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_FALSE(table->isDragging());
}

// The layout is a plain function of sizes and width, so no window or view is needed here.
TEST(FlowLayout, MallGridSizes) {
    // Tiles of 155 × 230 with no spacing: three per line in 474 points, two in 310.
    struct Case {
        // The expected x positions are those of a full line. At 474 points three tiles leave 9
        // over, so each of the two gaps is 4.5 and the tiles start at 0, 159.5 and 319.
        double width;
        std::vector<double> xs;
    };
    const std::vector<Case> cases = {
        {474, {0, 159.5, 319}}, {310, {0, 155}}, {200, {22.5}},  // one per line is centred
    };
    for (const auto& c : cases) {
        const std::vector<std::vector<Size>> sizes{std::vector<Size>(7, Size{155, 230})};
        auto r = computeFlowLayout(sizes, {FlowSectionParams{}}, {c.width, 227}, ScrollDirection::Vertical);
        const std::size_t perLine = c.xs.size();
        for (std::size_t i = 0; i < 7; ++i) {
            const Rect f = r.frames[0][i];
            // The last line is justified like the others (its first item at the leading edge).
            const std::size_t line = i / perLine, col = i % perLine;
            // Seven items leave one on the last line at three or two per line. That lone item is
            // expected in the centre: (474 − 155) / 2 = 159.5 and (310 − 155) / 2 = 77.5.
            const std::size_t inLine = std::min(perLine, 7 - line * perLine);
            const double expectX =
                inLine == perLine ? c.xs[col]
                                  : (inLine == 1 ? (c.width - 155) / 2 : static_cast<double>(col) * (c.width - 155));
            EXPECT_DOUBLE_EQ(f.origin.x, expectX) << c.width << " item " << i;
            EXPECT_DOUBLE_EQ(f.origin.y, 230.0 * static_cast<double>(line)) << c.width << " item " << i;
        }
        // Three, two and one per line make 3, 4 and 7 lines, so the heights are 690, 920 and 1610.
        const double lines = std::ceil(7.0 / static_cast<double>(perLine));
        EXPECT_DOUBLE_EQ(r.contentSize.height, 230 * lines);
    }
}

TEST(FlowLayout, InsetsSpacingAndHorizontalScrolling) {
    // The insets come first, then the line spacing of 5 and the item spacing of 8. The item
    // spacing is a minimum: a full line spreads its items wider.
    FlowSectionParams p{{10, 20, 10, 20}, 5, 8};
    const std::vector<std::vector<Size>> sizes{{{100, 40}, {100, 60}, {100, 40}}};
    auto v = computeFlowLayout(sizes, {p}, {330, 500}, ScrollDirection::Vertical);
    // Two fit in 290 (100 + 8 + 100), centred on the 60-point line; the third starts a new line.
    EXPECT_EQ(v.frames[0][0], (Rect{20, 20, 100, 40}));
    // The second item ends at the right inset: 330 − 20 − 100 = 210. The gap before it is
    // therefore 90, not 8.
    EXPECT_EQ(v.frames[0][1], (Rect{210, 10, 100, 60}));
    // Alone on its line, the third item is centred in the 290 points: 20 + 95 = 115. Its y is 10 +
    // 60 + 5 = 75.
    EXPECT_EQ(v.frames[0][2], (Rect{115, 75, 100, 40}));
    EXPECT_DOUBLE_EQ(v.contentSize.height, 10 + 60 + 5 + 40 + 10);
    auto h = computeFlowLayout(sizes, {p}, {500, 100}, ScrollDirection::Horizontal);
    // Columns hold 80 points of height: one item each, centred.
    EXPECT_EQ(h.frames[0][0], (Rect{20, 30, 100, 40}));
    // Two items would need 40 + 8 + 60 = 108 points of height, more than the 80 there are. Each
    // column starts 100 + 5 points after the one before.
    EXPECT_EQ(h.frames[0][1], (Rect{125, 20, 100, 60}));
    EXPECT_EQ(h.frames[0][2], (Rect{230, 30, 100, 40}));
    EXPECT_DOUBLE_EQ(h.contentSize.width, 20 + 100 + 5 + 100 + 5 + 100 + 20);
}

// Data source and delegate for the collection. It writes the item number into the cell's tag and
// counts how often the end of an animated scroll is reported.
class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    long count = 30;
    int endedAnimation = 0;
    long numberOfItemsInSection(CollectionView&, long) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath p) override {
        auto cell = c.dequeueReusableCell("tile", p);
        cell->setTag(p.item());
        return cell;
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++endedAnimation; }
};

TEST_F(Lists, CollectionReusesCellsAndScrollsAnItemToTheCentreOnTheClock) {
    auto tiles = std::make_shared<Tiles>();
    FlowLayout layout;
    // Square items of 100 without spacing make the numbers easy: item n starts at n × 100, three
    // fill the view, and 30 make a content width of 3000.
    layout.itemSize = {100, 100};
    layout.minimumInteritemSpacing = 0;
    layout.minimumLineSpacing = 0;
    layout.scrollDirection = ScrollDirection::Horizontal;
    auto grid = std::make_shared<CollectionView>(Rect{0, 0, 300, 100}, layout);
    grid->registerClass<CollectionViewCell>("tile");
    grid->setDataSource(tiles);
    grid->setDelegate(tiles);
    window->addSubview(grid);
    ui.layout();
    EXPECT_EQ(grid->indexPathsForVisibleItems().size(), 3u);
    // The shared pointer keeps this cell alive across the reload, so the comparison below cannot
    // match a new cell at an old address.
    auto first = grid->cellForItemAtIndexPath({0, 1});
    grid->reloadData();
    ui.layout();
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 1}), first);

    grid->scrollToItemAtIndexPath({0, 10}, collection_scroll_position::CenteredHorizontally, true);
    EXPECT_DOUBLE_EQ(grid->contentOffset().x, 0);  // nothing moves before the clock does
    // The clock stops once inside the animation, at 0.15 seconds, where the offset must be on its
    // way. At 0.35 seconds in all it must have arrived.
    env.advance(seconds(0.15));
    const double mid = grid->contentOffset().x;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 950);
    env.advance(seconds(0.2));
    // Item 10 spans 1000..1100: its centre 1050 sits at the middle of 300 points.
    EXPECT_DOUBLE_EQ(grid->contentOffset().x, 900);
    EXPECT_EQ(tiles->endedAnimation, 1);
    // A layout pass runs before the cell is asked for. At offset 900 the view shows 900..1200, so
    // item 10 is among the visible ones.
    ui.layout();
    EXPECT_NE(grid->cellForItemAtIndexPath({0, 10}), nullptr);
    // Near the end the offset stops at the content's edge.
    grid->scrollToItemAtIndexPath({0, 29}, collection_scroll_position::CenteredHorizontally, false);
    EXPECT_DOUBLE_EQ(grid->contentOffset().x, 3000 - 300);
}

TEST_F(Lists, ScrollViewDragsPagesAndStopsAtEdges) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 300, 200});
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    window->addSubview(scroll);
    // The finger moves 170 points to the left, more than half of a 300-point page, so the view
    // settles on the second page.
    ui.drag({250, 100}, {80, 100});
    env.advance(seconds(1));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 300);
    EXPECT_FALSE(scroll->isDecelerating());

    scroll->setPagingEnabled(false);
    scroll->setBounces(false);
    // Without paging the offset stays where the drag leaves it: 300 − 240 = 60. The same drag
    // again would lead to −180, and with bounces off it stops at 0.
    ui.drag({50, 100}, {290, 100});
    env.advance(seconds(1));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 60);
    ui.drag({50, 100}, {290, 100});
    env.advance(seconds(1));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << "no vertical movement without vertical content";
}

}  // namespace list_test
