// The four menus against the simulator's props server: one contract (bind with a queued
// selection and one call of the block, red dots on every bind and tap, the selection kept when
// the dots arrive), then what each look adds (the expand toggle and its rectangle, the strips'
// scroll to the centre, the staggered plates, the looks of the states) and the tier sub-menu.
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "support/menus_fixture.h"

namespace menus_test {
namespace {

const Look kLooks[] = {Look::Gift, Look::GiftStrip, Look::Props, Look::MallStrip};

std::string lookCase(const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); }

class MenuContract : public MenuTest, public ::testing::WithParamInterface<Look> {};

// Binding five entries at index 3 selects the fourth, reports it once, and asks for the dots once
// with the role; the dots arrive and the selection stays.
TEST_P(MenuContract, BindSelectsOnceAndAsksForTheDots) {
    setRedDots(plat::Json::parse(R"([{"menu_id": "9", "red_status": 1}, {"menu_id": "12", "red_status": 1}])"));
    auto menu = show(GetParam());
    const auto list = isLandscape(GetParam()) && GetParam() == Look::Props ? items({"11", "12", "13", "14", "15"})
                      : GetParam() == Look::MallStrip                      ? items({"11", "12", "13", "14", "15"})
                                                                           : items({"8", "9", "3", "18", "6"});
    menu->contract().bindMeniWithArray(list, 3);
    EXPECT_TRUE(selections.empty()) << "the selection is queued";
    EXPECT_FALSE(menu->contract().selectedIndexPath());
    ASSERT_TRUE(env.runUntilIdle());

    EXPECT_EQ(selections, std::vector<std::string>{list[3]->menu_id + "@3"});
    EXPECT_EQ(menu->contract().selectedIndexPath(), (plat::IndexPath{0, 3}));
    EXPECT_EQ(menu->shownSelection(), 3);
    ASSERT_EQ(redDotRequests(), 1u);
    const auto request = sim_->requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.param("role_id"), "sr1");
    EXPECT_EQ(request.param("server_id"), "s1");
    EXPECT_EQ(request.param("player_id"), "r1");
    EXPECT_TRUE(request.param("game_id"));

    for (long i = 0; i < 5; ++i) {
        const auto entry = menu->entry(i);
        ASSERT_TRUE(entry) << i;
        EXPECT_EQ(entry.selected, i == 3) << i;
        EXPECT_EQ(entry.label->text().rfind(list[static_cast<std::size_t>(i)]->menu_name, 0), 0u) << i;
        const bool dot =
            list[static_cast<std::size_t>(i)]->menu_id == "9" || list[static_cast<std::size_t>(i)]->menu_id == "12";
        EXPECT_EQ(!entry.hint->isHidden(), dot) << "entry " << i;
    }
}

// A table of taps: each tap asks for the dots (which changed on the server meanwhile), moves the
// selection, reports the entry; the dots follow the server and the selection survives them.
TEST_P(MenuContract, TapsFollowTheServersDots) {
    const bool mall = GetParam() == Look::Props || GetParam() == Look::MallStrip;
    const auto list = mall ? items({"11", "12", "13", "14"}) : items({"8", "9", "2", "3"});
    const std::string a = list[0]->menu_id, b = list[1]->menu_id;
    setRedDots({{{"menu_id", a}, {"red_status", 1}}, {{"menu_id", b}, {"red_status", 0}}});
    auto menu = show(GetParam());
    menu->contract().bindMeniWithArray(list, 0);
    ASSERT_TRUE(env.runUntilIdle());
    selections.clear();

    struct Tap {
        long index;
        plat::Json dots;          // the server's list before the tap
        std::vector<bool> shown;  // the dot of each entry after it
    };
    const Tap taps[] = {
        {2,
         plat::Json::array({{{"menu_id", a}, {"red_status", 0}}, {{"menu_id", b}, {"red_status", 1}}}),
         {false, true, false, false}},
        {2,
         plat::Json::array({{{"menu_id", b}, {"red_status", 1}}, {{"menu_id", list[3]->menu_id}, {"red_status", 2}}}),
         {false, true, false, true}},
        {1, plat::Json::array(), {false, false, false, false}},
        {3, plat::Json::array({{{"menu_id", a}, {"red_status", 1}}}), {true, false, false, false}},
    };
    std::size_t asked = redDotRequests();
    for (const auto& tap : taps) {
        SCOPED_TRACE("tap " + std::to_string(tap.index));
        setRedDots(tap.dots);
        ui.tap(*menu->entry(tap.index).cell);
        ASSERT_TRUE(env.advance(plat::seconds(1)));  // the strips' scroll animation too
        EXPECT_EQ(redDotRequests(), ++asked);
        ASSERT_FALSE(selections.empty());
        EXPECT_EQ(selections.back(),
                  list[static_cast<std::size_t>(tap.index)]->menu_id + "@" + std::to_string(tap.index));
        EXPECT_EQ(menu->contract().selectedIndexPath(), (plat::IndexPath{0, tap.index}));
        for (long i = 0; i < 4; ++i) {
            const auto entry = menu->entry(i);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry.selected, i == tap.index) << "entry " << i;
            EXPECT_EQ(!entry.hint->isHidden(), tap.shown[static_cast<std::size_t>(i)]) << "dot of entry " << i;
        }
    }
    EXPECT_EQ(selections.size(), std::size(taps)) << "one report per tap, the selected entry's too";
}

// An index outside the list, or an empty list, selects nothing and reports nothing; the dots are
// still asked for. A binding the menu outlives its window for does nothing either.
TEST_P(MenuContract, NothingToSelect) {
    auto menu = show(GetParam());
    struct Case {
        KXJHMenuList list;
        long index;
    };
    const Case cases[] = {{{}, 0}, {items({"8", "9"}), 2}, {items({"8", "9"}), -1}, {items({"8"}), 5}};
    std::size_t asked = 0;
    for (const auto& c : cases) {
        menu->contract().bindMeniWithArray(c.list, c.index);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(redDotRequests(), ++asked);
        EXPECT_TRUE(selections.empty());
        EXPECT_FALSE(menu->contract().selectedIndexPath());
        EXPECT_FALSE(menu->shownSelection());
    }

    // A list replaced by a shorter one before the queued selection runs: nothing selected.
    menu->contract().bindMeniWithArray(items({"8", "9", "10"}), 2);
    menu->contract().bindMeniWithArray(items({"8"}), 5);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(selections.empty());

    // The window closed before its menu's queued selection and dots: nothing runs.
    menu->contract().bindMeniWithArray(items({"8", "9"}), 1);
    menu->list()->removeFromSuperview();
    menu.reset();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(selections.empty());
}

// A failed or refused red-dot answer keeps the dots and the selection as they are.
TEST_P(MenuContract, AFailedDotAnswerChangesNothing) {
    const auto list = items({"8", "9", "3"});
    setRedDots(plat::Json::parse(R"([{"menu_id": "9", "red_status": 1}])"));
    auto menu = show(GetParam());
    menu->contract().bindMeniWithArray(list, 1);
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_FALSE(menu->entry(1).hint->isHidden());

    setRedDots(plat::Json::array());
    sim_->addFault(opsim::Fault::httpStatus("/props/boot/redlist", 500));
    menu->contract().refreshRedList();
    ASSERT_TRUE(env.runUntilIdle());
    sim_->clearFaults();
    sim_->fixedReply("GET", "/props/boot/redlist", opsim::SimReply::json({{"code", 201}, {"msg", "no"}, {"data", {}}}));
    menu->contract().refreshRedList();
    ASSERT_TRUE(env.runUntilIdle());

    EXPECT_EQ(redDotRequests(), 3u);
    EXPECT_FALSE(menu->entry(1).hint->isHidden());
    EXPECT_EQ(menu->shownSelection(), 1);
    EXPECT_EQ(selections.size(), 1u);
}

// Bound again with the menus in another order: each entry shows its own menu's dot, never the one
// its reused cell showed before.
TEST_P(MenuContract, AReusedEntryShowsItsOwnDot) {
    setRedDots(plat::Json::parse(R"([{"menu_id": "8", "red_status": 1}])"));
    auto menu = show(GetParam());
    menu->contract().bindMeniWithArray(items({"8", "9"}), 0);
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_FALSE(menu->entry(0).hint->isHidden());
    const auto firstCell = menu->entry(0).cell;

    menu->contract().bindMeniWithArray(items({"9", "8"}), 0);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(menu->entry(0).cell, firstCell) << "the same cell shows the row again";
    EXPECT_TRUE(menu->entry(0).hint->isHidden()) << "menu 9 has no record";
    EXPECT_FALSE(menu->entry(1).hint->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Looks, MenuContract, ::testing::ValuesIn(kLooks), lookCase);

// ---- Landscape gift menu ------------------------------------------------------------------------

TEST_F(MenuTest, GiftMenuExpandsCollapsesAndKeepsTheRowsRectangle) {
    auto menu = show(Look::Gift);
    auto gifts = menu->as<KXJHGiftsMenuController>();
    const auto list = items({"3", "4", "8"});
    menu->contract().bindMeniWithArray(list, 0);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(gifts->isExpand());

    // The selected row three times: expanded, collapsed, expanded; each tap reports and asks.
    const std::size_t asked = redDotRequests();
    for (const bool expanded : {true, false, true}) {
        ui.tap(*menu->entry(0).cell);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(gifts->isExpand(), expanded);
        EXPECT_EQ(list[0]->isExpand, expanded);
    }
    EXPECT_EQ(redDotRequests(), asked + 3);
    EXPECT_EQ(selections, (std::vector<std::string>{"3@0", "3@0", "3@0", "3@0"}));
    const KXJHRect first = list[0]->touchRect;

    // Another row: expanded, its rectangle in the window's coordinates (the view holding the table).
    ui.tap(*menu->entry(0).cell);  // collapse first
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_FALSE(gifts->isExpand());
    EXPECT_EQ(list[0]->touchRect, first) << "a collapsing tap keeps the last rectangle";
    ui.tap(*menu->entry(1).cell);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(gifts->isExpand());
    EXPECT_TRUE(list[1]->isExpand);
    const auto row = menu->entry(1).cell;
    const plat::Rect expected = row->convertRectTo(row->bounds(), window().get());
    EXPECT_EQ(list[1]->touchRect,
              (KXJHRect{expected.origin.x, expected.origin.y, expected.size.width, expected.size.height}));
    EXPECT_DOUBLE_EQ(list[1]->touchRect.height, 40 * scaling::landscapeScale());

    // Binding again keeps the flags.
    menu->contract().bindMeniWithArray(list, 1);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(gifts->isExpand());
    EXPECT_TRUE(list[1]->isExpand);
}

TEST_F(MenuTest, GiftMenuRowsLookAndArrows) {
    auto menu = show(Look::Gift);
    const double f = scaling::landscapeScale();
    menu->contract().bindMeniWithArray(items({"3", "4", "18", "8"}), 2);
    ASSERT_TRUE(env.runUntilIdle());
    struct Row {
        long index;
        const char* art;
        plat::Color colour;
        double labelWidth;
        const char* arrow;  // null: plain text
    };
    const Row rows[] = {
        {0, "ZIDUDIRE.bundle/gifts/page_menu_unselected", plat::Color::rgb255(103, 81, 48), 80,
         "ZIDUDIRE.bundle/gifts/page_menu_down"},
        {1, "ZIDUDIRE.bundle/gifts/page_discount_unselected", plat::Color::rgb255(87, 115, 130), 80,
         "ZIDUDIRE.bundle/gifts/page_dis_down"},
        {2, "ZIDUDIRE.bundle/gifts/page_discount_selected", plat::Color::rgb255(6, 60, 118), 96, nullptr},
        {3, "ZIDUDIRE.bundle/gifts/page_menu_unselected", plat::Color::rgb255(103, 81, 48), 80, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const auto entry = menu->entry(row.index);
        EXPECT_EQ(entry.bg->image(), plat::Image::named(row.art));
        EXPECT_EQ(entry.label->textColor(), row.colour);
        EXPECT_DOUBLE_EQ(entry.label->frame().width(), row.labelWidth * f);
        expectNear(entry.hint->frame(), plat::Rect{0, 0, 10 * f, 10 * f});
        const auto& runs = entry.label->attributedText().runs();
        const bool hasArrow = !runs.empty() && runs.back().attributes.attachment.has_value();
        EXPECT_EQ(hasArrow, row.arrow != nullptr);
        if (hasArrow) {
            EXPECT_EQ(runs.back().attributes.attachment->image, plat::Image::named(row.arrow));
            EXPECT_EQ(runs.back().attributes.attachment->bounds, (plat::Rect{2 * f, 0, 10 * f, 6 * f}));
        }
    }
}

// ---- Portrait strips --------------------------------------------------------------------------------

// A tapped tab scrolls to the strip's centre, as far as the content allows.
TEST_F(MenuTest, StripsScrollTheTappedTabToTheCentre) {
    for (const Look look : {Look::GiftStrip, Look::MallStrip}) {
        SCOPED_TRACE(lookName(look));
        auto menu = show(look);
        const auto list = items({"2", "3", "4", "5", "6", "7", "8", "9", "10", "18", "19", "20"});
        menu->contract().bindMeniWithArray(list, 0);
        ASSERT_TRUE(env.runUntilIdle());
        auto strip = menu->list();
        const double width = strip->bounds().width();
        const double content = strip->contentSize().width;
        ASSERT_GT(content, width) << "the strip is wider than the window";
        // The chevrons beside the strip tell of the tabs beyond its ends, and only of them.
        const KXJHStripMoreMark more{std::weak_ptr<plat::ScrollView>(strip)};
        const KXJHStripMoreMark before{std::weak_ptr<plat::ScrollView>(strip), KXJHStripMoreMark::End::Left};
        EXPECT_TRUE(more.showsMore());
        EXPECT_FALSE(before.showsMore());
        struct Tap {
            long index;
            const char* where;
        };
        for (const Tap tap : {Tap{10, "near the end"}, Tap{5, "middle"}, Tap{1, "near the start"}, Tap{11, "last"}}) {
            SCOPED_TRACE(tap.where);
            ui.tap(*menu->entry(tap.index).cell);
            ASSERT_TRUE(env.advance(plat::seconds(1)));
            auto collection = std::dynamic_pointer_cast<plat::CollectionView>(strip);
            const plat::Rect frame = collection->frameForItemAtIndexPath({0, tap.index});
            const double centred = std::clamp(frame.midX() - width / 2, 0.0, content - width);
            EXPECT_NEAR(strip->contentOffset().x, centred, 0.01);
            if (tap.index == 5) {
                EXPECT_NEAR(strip->contentOffset().x + width / 2, frame.midX(), 0.01) << "exactly centred";
            }
            EXPECT_EQ(menu->shownSelection(), tap.index);
            const bool atTheEnd = centred >= content - width - 0.01;
            EXPECT_EQ(more.showsMore(), !atTheEnd) << "no chevron once the last tab is in view";
            EXPECT_EQ(before.showsMore(), centred > 0.01) << "a chevron once the first tab has scrolled away";
        }
        selections.clear();
    }
}

TEST_F(MenuTest, GiftStripTabsLook) {
    auto menu = show(Look::GiftStrip);
    const double f = scaling::portraitScale();
    menu->contract().bindMeniWithArray(items({"18", "8", "9"}), 0);
    ASSERT_TRUE(env.runUntilIdle());
    const auto blue = menu->entry(0), brown = menu->entry(1), coins = menu->entry(2);
    EXPECT_EQ(blue.bg->image(), plat::Image::named("ZIDUDIRE.bundle/portrait/pagedis_menu_selected"));
    EXPECT_EQ(blue.label->textColor(), plat::Color::rgb255(6, 60, 118));
    EXPECT_EQ(brown.bg->image(), plat::Image::named("ZIDUDIRE.bundle/portrait/page_menu_unselected"));
    EXPECT_EQ(brown.label->textColor(), plat::Color::rgb255(103, 81, 48));
    EXPECT_DOUBLE_EQ(brown.label->font().pointSize(), 12 * f);
    EXPECT_DOUBLE_EQ(coins.label->font().pointSize(), 11 * f);
    expectNear(brown.hint->frame(), plat::Rect{45 * f, 5 * f, 10 * f, 10 * f});
    expectNear(brown.label->frame(), plat::Rect{0, 15 * f, 55 * f, 18 * f});
    EXPECT_DOUBLE_EQ(brown.cell->frame().width(), 55 * f);
}

TEST_F(MenuTest, MallStripSelectedTabGrowsAndRises) {
    auto menu = show(Look::MallStrip);
    const double f = scaling::portraitScale();
    menu->contract().bindMeniWithArray(items({"11", "12"}), 1);
    ASSERT_TRUE(env.runUntilIdle());
    struct Tab {
        long index;
        const char* art;
        double size;
        double top;
        plat::Color colour;
    };
    for (const Tab& tab :
         {Tab{0, "ZIDUDIRE.bundle/portrait/pagemall_menu_unselected", 17, 2, plat::Color::rgb255(113, 51, 39)},
          Tab{1, "ZIDUDIRE.bundle/portrait/pagemall_menu_selected", 19, 0, plat::Color::rgb255(155, 66, 17)}}) {
        const auto entry = menu->entry(tab.index);
        EXPECT_EQ(entry.bg->image(), plat::Image::named(tab.art)) << tab.index;
        EXPECT_DOUBLE_EQ(entry.label->font().pointSize(), tab.size * f) << tab.index;
        EXPECT_DOUBLE_EQ(entry.label->frame().minY(), tab.top * f) << tab.index;
        EXPECT_EQ(entry.label->textColor(), tab.colour) << tab.index;
        expectNear(entry.hint->frame(), plat::Rect{86 * f, 5 * f, 10 * f, 10 * f});
    }
}

// ---- Landscape props menu -------------------------------------------------------------------------

TEST_F(MenuTest, PropsMenuStaggersThePlatesAndRedrawsTheRowLeft) {
    setRedDots(plat::Json::parse(R"([{"menu_id": "11", "red_status": 1}, {"menu_id": "12", "red_status": 1},
        {"menu_id": "13", "red_status": 1}, {"menu_id": "14", "red_status": 1}, {"menu_id": "15", "red_status": 1}])"));
    auto menu = show(Look::Props);
    const double f = scaling::landscapeScale();
    menu->contract().bindMeniWithArray(items({"11", "12", "13", "14", "15"}), 0);
    ASSERT_TRUE(env.runUntilIdle());
    const double offsets[] = {0, 0, 1, 3, 5};
    for (long i = 0; i < 5; ++i) {
        const auto entry = menu->entry(i);
        EXPECT_NEAR(entry.bg->frame().minX(), offsets[i] * f, 1e-9) << i;
        EXPECT_NEAR(entry.hint->frame().minX(), offsets[i] * f, 1e-9) << "the dot moves with its plate " << i;
        EXPECT_FALSE(entry.hint->isHidden()) << i;
        expectNear(entry.label->frame(), plat::Rect{0, 0, 75 * f, 52 * f});
        EXPECT_DOUBLE_EQ(entry.cell->frame().height(), 52 * f);
    }
    EXPECT_EQ(menu->entry(0).bg->image(), plat::Image::named("ZIDUDIRE.bundle/mall/page_menu_selected"));
    EXPECT_DOUBLE_EQ(menu->entry(0).label->font().pointSize(), 12 * f);

    ui.tap(*menu->entry(3).cell);
    ASSERT_TRUE(env.runUntilIdle());
    const auto left = menu->entry(0), now = menu->entry(3);
    EXPECT_FALSE(left.selected);
    EXPECT_EQ(left.bg->image(), plat::Image::named("ZIDUDIRE.bundle/mall/page_menu_unselected"));
    EXPECT_DOUBLE_EQ(left.label->font().pointSize(), 10 * f);
    EXPECT_EQ(left.label->textColor(), plat::Color::rgb255(113, 51, 39));
    EXPECT_EQ(now.bg->image(), plat::Image::named("ZIDUDIRE.bundle/mall/page_menu_selected"));
    EXPECT_DOUBLE_EQ(now.label->font().pointSize(), 12 * f);
    EXPECT_EQ(now.label->textColor(), plat::Color::rgb255(155, 66, 17));
    EXPECT_EQ(selections, (std::vector<std::string>{"11@0", "14@3"}));
}

// ---- Tier sub-menu ---------------------------------------------------------------------------------

std::shared_ptr<Menu_Info> tiers(std::initializer_list<std::pair<const char*, int>> rows) {
    auto info = std::make_shared<Menu_Info>();
    for (const auto& [title, open] : rows) {
        auto tier = std::make_shared<List>();
        tier->title = title;
        tier->is_open = open;
        info->list.push_back(tier);
    }
    return info;
}

TEST_F(MenuTest, SubMenuLocksAndSelection) {
    stage(Look::Gift);
    const double f = scaling::landscapeScale();
    auto sub = KXJHMenuSubView::create();
    std::vector<long> picked;
    sub->setSelectBlock([&](long index) { picked.push_back(index); });
    sub->setFrame({40, 40, 90 * f, 120 * f});
    window()->addSubview(sub);

    struct Case {
        const char* menu;
        const char* lock;
        const char* selectedArt;
    };
    for (const Case c :
         {Case{"4", "ZIDUDIRE.bundle/gifts/image_blue_lock", "ZIDUDIRE.bundle/gifts/page_subdis_selected"},
          Case{"3", "ZIDUDIRE.bundle/gifts/image_lock", "ZIDUDIRE.bundle/gifts/page_submenu_selected"}}) {
        SCOPED_TRACE(c.menu);
        auto item = items({c.menu}).front();
        sub->setMenuInfoModel(tiers({{"V1", 1}, {"V2", 0}, {"V3", 0}}), item, 0);
        if (std::string(c.menu) == "4") {
            EXPECT_FALSE(sub->indexPathForSelectedRow()) << "queued";
        }
        ASSERT_TRUE(env.runUntilIdle());
        sub->layoutIfNeeded();
        EXPECT_EQ(sub->indexPathForSelectedRow(), (plat::IndexPath{0, 0}));
        EXPECT_TRUE(picked.empty()) << "binding reports nothing";

        auto open = std::dynamic_pointer_cast<KXJHMenuSubViewCell>(sub->plat::TableView::cellForRowAtIndexPath({0, 0}));
        auto locked =
            std::dynamic_pointer_cast<KXJHMenuSubViewCell>(sub->plat::TableView::cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(open && locked);
        EXPECT_EQ(open->label()->text(), "V1");
        const auto& pieces = open->contentView()->subviews();
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces.front(), open->bgImage());
        EXPECT_EQ(pieces.back(), open->label()) << "the title above its art";
        EXPECT_EQ(open->bgImage()->image(), plat::Image::named(c.selectedArt));
        const auto& runs = locked->label()->attributedText().runs();
        ASSERT_FALSE(runs.empty());
        ASSERT_TRUE(runs.front().attributes.attachment);
        EXPECT_EQ(runs.front().attributes.attachment->image, plat::Image::named(c.lock));
        EXPECT_EQ(runs.front().attributes.attachment->bounds, (plat::Rect{-2 * f, 0, 10 * f, 10 * f}));
        EXPECT_NE(locked->label()->text().find("V2"), std::string::npos);
        expectNear(locked->bgImage()->frame(), plat::Rect{0, 0, 90 * f, 30 * f});

        ui.tap(*locked);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(picked, std::vector<long>{1});
        EXPECT_TRUE(locked->isSelected());
        EXPECT_FALSE(open->isSelected());
        picked.clear();
    }

    // No tiers: a new sub-menu stays empty and unselected.
    auto empty = KXJHMenuSubView::create();
    empty->setFrame({40, 200, 90 * f, 120 * f});
    window()->addSubview(empty);
    empty->setMenuInfoModel(tiers({}), items({"5"}).front(), 0);
    ASSERT_TRUE(env.runUntilIdle());
    empty->layoutIfNeeded();
    EXPECT_TRUE(empty->visibleCells().empty());
    EXPECT_FALSE(empty->indexPathForSelectedRow());
}

}  // namespace
}  // namespace menus_test
