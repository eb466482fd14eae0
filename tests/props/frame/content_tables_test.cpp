// The content tables: which page each activity id gets in each group and orientation (the pages
// of later activities falling back to the base page until they register), the calling order of
// a row, events and tier choices passed up unchanged, and the row height.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/window.h"
#include "support/frame_fixture.h"

namespace frame_test {
namespace content_tables_test {

using Group = KXJHPageGroup;

// Ids of pages, of no page, and texts read as the platform reads integers ("03" and " 3a" are 3).
const char* const kIds[] = {"2",  "3",  "4",  "5",  "03", " 3a", "6",  "7",  "8", "9", "10", "11",  "12", "13",
                            "14", "15", "16", "17", "18", "19",  "20", "21", "1", "0", "",   "abc", "-3"};

// The four combinations of gift or mall with landscape or portrait, for the loops that must hold
// in each of them.
const Group kGroups[] = {Group::GiftLandscape, Group::GiftPortrait, Group::MallLandscape, Group::MallPortrait};

// The four controllers, behind one face for the table-driven cases.
struct Table {
    // The controller is held here and also captured by the bind function, so both members must be
    // cleared before the controller can go away.
    std::shared_ptr<KXJHContentController> controller;
    std::function<void(const std::string&, const KXJHActivityData&, long)> bind;
};

// Hides the difference between the two bind signatures: gift tables take an index, mall tables
// don't.
Table makeTable(Group group) {
    switch (group) {
        case Group::GiftLandscape: {
            auto c = std::make_shared<KXJHRightBaseController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long i) { c->bindViewWithEvent(e, d, i); }};
        }
        case Group::GiftPortrait: {
            auto c = std::make_shared<KXPorContentViewController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long i) { c->bindViewWithEvent(e, d, i); }};
        }
        // The index is accepted and ignored here, so a case can pass one without knowing which
        // kind of table it has.
        case Group::MallLandscape: {
            auto c = std::make_shared<KXPropsMallRightBaseController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long) { c->bindViewWithEvent(e, d); }};
        }
        case Group::MallPortrait: {
            auto c = std::make_shared<KXPorMallContentController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long) { c->bindViewWithEvent(e, d); }};
        }
    }
    // Reached only for a value outside the four groups; the result has no controller and must not
    // be used.
    return {};
}

// Starts each test on the wide phone in landscape; a case that needs another screen calls stage
// again itself.
class ContentTables : public FrameTest {
protected:
    void SetUp() override { stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight); }

    // The table placed in the window and bound; the page cell it shows.
    std::shared_ptr<plat::TableViewCell> show(Table& table, const std::string& id, const KXJHActivityData& data = {},
                                              long index = 0) {
        // Performs one full display: size the table, put it in the window, bind, lay out, then
        // read the row. It can be called repeatedly on one table, and adding the same view again
        // does not duplicate it.
        auto view = table.controller->tableView();
        // One row high, so that the row lies inside the visible area and its cell is made by the
        // layout.
        view->setFrame({0, 0, 500, table.controller->rowHeight()});
        window()->addSubview(view);
        table.bind(id, data, index);
        // Binding alone does not promise a cell; the layout has to run before the row is read.
        view->layoutIfNeeded();
        auto cell = view->cellForRowAtIndexPath({0, 0});
        EXPECT_EQ(view->numberOfRowsInSection(0), 1);
        return cell;
    }
};

// The first loop needs an empty registry: with no page registered, every id gives the base class
// of its group. The rest then registers pages step by step and depends on that order.
TEST_F(ContentTables, AnIdNamesThePageRegisteredForItInItsGroupOnly) {
    for (const Group group : kGroups) {
        for (const char* id : kIds)
            EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(group, id), KXJHPageClasses::baseClassName(group)) << id;
        // The base class is in the list even when no page is registered, so a table can fall back
        // to it.
        EXPECT_EQ(KXJHPageClasses::classNames(group), std::vector<std::string>{KXJHPageClasses::baseClassName(group)});
    }
    // Each page's group follows from its base: gift or mall, and the base's orientation.
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorPrivilegeCell", {3, 4, 5});
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorLimiltTimeGiftCell", {2});
    // Registering the mall's landscape base directly puts id 11 in that group alone; the portrait
    // mall still answers with its own base below.
    KXJHPageClasses::registerPage<KXPropsRightBaseCell>("KXResourceCabinetCell", {11});
    struct Row {
        const char* id;
        Group group;
        const char* name;
    };
    // Ids are read as integers before the lookup, so "05" finds page 5 and " 4a" finds page 4. An
    // id missing from the group, one registered only in another group, and empty text all give the
    // base class.
    const Row rows[] = {
        {"3", Group::GiftPortrait, "KXPorPrivilegeCell"},      {"05", Group::GiftPortrait, "KXPorPrivilegeCell"},
        {" 4a", Group::GiftPortrait, "KXPorPrivilegeCell"},    {"2", Group::GiftPortrait, "KXPorLimiltTimeGiftCell"},
        {"6", Group::GiftPortrait, "KXPorContentGiftCell"},    {"3", Group::GiftLandscape, "KXRightViewCell"},
        {"11", Group::MallLandscape, "KXResourceCabinetCell"}, {"11", Group::MallPortrait, "KXPorContentMallCell"},
        {"11", Group::GiftPortrait, "KXPorContentGiftCell"},   {"", Group::MallLandscape, "KXPropsRightBaseCell"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(row.group, row.id), row.name) << row.id;
    // The table's classes: the base, then the pages in id order.
    EXPECT_EQ(KXJHPageClasses::classNames(Group::GiftPortrait),
              (std::vector<std::string>{"KXPorContentGiftCell", "KXPorLimiltTimeGiftCell", "KXPorPrivilegeCell"}));

    // A later registration replaces the earlier, of the name's ids and of an id's name.
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorPrivilegeCell", {4});
    // Together the two calls show both kinds of replacement. Registering the first name with {4}
    // alone drops its old ids 3 and 5, and the second name then takes 5 while keeping 2.
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorLimiltTimeGiftCell", {2, 5});
    // Id 3 has no page left after that, so it falls back to the base instead of keeping its old
    // name.
    EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(Group::GiftPortrait, "3"), "KXPorContentGiftCell");
    EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(Group::GiftPortrait, "4"), "KXPorPrivilegeCell");
    EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(Group::GiftPortrait, "5"), "KXPorLimiltTimeGiftCell");
}

// Uses one table per group for the whole id list, so each bind also follows a bind of another id
// and nothing may be carried over.
TEST_F(ContentTables, PagesNotBuiltYetShowTheBasePageOfTheirGroup) {
    for (const Group group : kGroups) {
        Table table = makeTable(group);
        const std::string base = KXJHPageClasses::baseClassName(group);
        for (const char* id : kIds) {
            SCOPED_TRACE(std::string("id \"") + id + "\" in " + table.controller->className());
            // The data holds one entry, so the notice has to stay hidden even though the base page
            // shows none of that content.
            auto cell = show(table, id, giftData(id, 1));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->className(), base);
            EXPECT_EQ(table.controller->cellClassWithEvent("2"), base);
            // An empty page: clear, no texts, the notice hidden, the gift button without art.
            auto page = std::dynamic_pointer_cast<KXJHActivityPageCell>(cell);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->backgroundColor(), plat::Color::clear());
            EXPECT_EQ(page->selectionStyle(), plat::TableViewCellSelectionStyle::None);
            EXPECT_TRUE(page->nosetLabel()->isHidden());
            EXPECT_FALSE(page->dayGiftImage()->currentBackgroundImage());
            // Without a page of its own, an activity must not show leftover or default text.
            EXPECT_TRUE(ui.visibleTexts(page.get()).empty());
            // Only the gift pages have a title label; for the mall pages the cast gives null and
            // the check is skipped.
            if (auto gift = std::dynamic_pointer_cast<KXJHGiftPageCell>(page)) {
                EXPECT_TRUE(gift->titleLabel()->text().empty());
            }
        }
    }
}

TEST_F(ContentTables, ARegisteredPageIsMadeForItsIdsOnly) {
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXJHPrivilegeCell", {3, 4, 5});
    Table table = makeTable(Group::GiftLandscape);
    for (const char* id : {"3", "4", "05"}) {
        auto cell = show(table, id);
        // The cell reports the class name of the test page, while the controller reports the name
        // it was registered under, so the two checks differ on purpose.
        EXPECT_EQ(cell->className(), "ContractPage") << id;
        EXPECT_EQ(table.controller->cellClassWithEvent(id), "KXJHPrivilegeCell");
    }
    // Keeps the cell so that the next line can compare object identity, not just the class.
    auto privilege = show(table, "3");
    EXPECT_EQ(show(table, "3"), privilege) << "the same entry binds the same cell again";
    EXPECT_EQ(show(table, "2")->className(), "KXRightViewCell");
    EXPECT_EQ(show(table, "13")->className(), "KXRightViewCell");
    // The mall tables do not know the gift pages.
    Table mall = makeTable(Group::MallLandscape);
    // The two groups have separate entries, so id 3 gives the mall's base page although a gift
    // page is registered for it.
    EXPECT_EQ(show(mall, "3")->className(), "KXPropsRightBaseCell");
    // A page registered after the table was set up is made by it from then on.
    EXPECT_EQ(show(table, "6")->className(), "KXRightViewCell");
    // The table has just shown a base cell for id 6. The next display must pick up the new class
    // and not reuse that cell.
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXTotalChargeCell", {6});
    EXPECT_EQ(show(table, "6")->className(), "ContractPage");
    EXPECT_EQ(table.controller->cellClassWithEvent("6"), "KXTotalChargeCell");
}

// Checks what a page holds after a display: the role record, one bind with the right index, and
// both handlers.
TEST_F(ContentTables, ARowGetsRoleThenBindThenHandlerOnEveryDisplay) {
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorOnlineWelfareCell", {8});
    auto controller = std::make_shared<KXPorContentViewController>();
    // Built by hand instead of with makeTable because the test also needs the concrete controller,
    // to give it the user record.
    Table table{controller, [controller](const std::string& e, const KXJHActivityData& d, long i) {
                    controller->bindViewWithEvent(e, d, i);
                }};
    auto info = std::make_shared<KXJSuperRoleModel>(role());
    controller->setUserInfo(info);
    auto page = std::dynamic_pointer_cast<ContractPage<KXPorContentGiftCell>>(show(table, "8", giftData("8", 2), 4));
    ASSERT_TRUE(page);
    // Compares pointers, not contents: the page shares the window's record, so later changes to
    // that record are visible to the page.
    EXPECT_EQ(page->userInfo(), info) << "the window's very record";
    // Exactly one bind per display; the 4 is the index passed to show.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"bind 8 4"}));
    EXPECT_TRUE(page->eventHandlerBlock());
    EXPECT_TRUE(page->selectBlock());
    EXPECT_EQ(page->titleLabel()->text(), "每日福利");
    EXPECT_EQ(page->bottomTipLabel()->text(), "每日 0 点刷新，奖励通过邮件发放");
    show(table, "8", giftData("8", 2), 1);
    // The second display uses the same page and binds it again with index 1, although the activity
    // and the data are the same.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"bind 8 4", "bind 8 1"}));
}

TEST_F(ContentTables, EventsAndTierChoicesGoUpUnchanged) {
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorOnlineWelfareCell", {8});
    auto controller = std::make_shared<KXPorContentViewController>();
    Table table{controller, [controller](const std::string& e, const KXJHActivityData& d, long i) {
                    controller->bindViewWithEvent(e, d, i);
                }};
    std::vector<std::pair<long, KXJHCellEventData>> events;
    std::vector<long> choices;
    // The page is displayed before the controller has any handler. The events below still arrive,
    // so the page must reach the controller's current handler when it sends, not a copy taken at
    // bind time.
    auto page = std::dynamic_pointer_cast<KXJHActivityPageCell>(show(table, "8"));
    ASSERT_TRUE(page);
    // Dropped, not stored for later: the count check below would find one event too many if it
    // were replayed.
    page->sendEvent(1, std::string("8"));  // no handler on the controller yet: dropped
    controller->setEventHandlerBlock(
        [&](long type, const KXJHCellEventData& data) { events.emplace_back(type, data); });
    controller->setSelectBlock([&](long index) { choices.push_back(index); });

    RPList tier;
    tier.ID = "1101";
    tier.money = "30";
    List privilege;
    privilege.ID = "41";
    privilege.title = "至尊特权";
    const plat::Json pack = {{"good_id", "g7"}, {"remarks", "r7"}, {"title", "超值礼包"}, {"money", "6"}};
    // Covers different kinds of event data: JSON, text, two record types and no data. It also has
    // the type -1 and an empty text, which must pass without being filtered.
    const std::vector<std::pair<long, KXJHCellEventData>> sent = {
        {0, pack},
        {1, std::string("8")},
        {7, tier},
        {8, KXJHTierChoice{"4", privilege}},
        {9, std::string("charge")},
        {12, std::monostate{}},
        {-1, std::string("")},
    };
    for (const auto& [type, data] : sent)
        page->sendEvent(type, data);
    // Stops here on a wrong count, because the loop below indexes both lists in step.
    ASSERT_EQ(events.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].first, sent[i].first);
        // Compares which kind of data each event holds; the contents are then compared one by one
        // below, through the matching type.
        EXPECT_EQ(events[i].second.index(), sent[i].second.index());
    }
    EXPECT_EQ(std::get<plat::Json>(events[0].second), pack);
    EXPECT_EQ(std::get<std::string>(events[1].second), "8");
    EXPECT_EQ(std::get<RPList>(events[2].second).ID, "1101");
    EXPECT_EQ(std::get<RPList>(events[2].second).money, "30");
    EXPECT_EQ(std::get<KXJHTierChoice>(events[3].second).menuId, "4");
    EXPECT_EQ(std::get<KXJHTierChoice>(events[3].second).tier.title, "至尊特权");

    auto gift = std::dynamic_pointer_cast<KXPorContentGiftCell>(page);
    // Choices take their own path, separate from events. The 0 shows that the first tier counts as
    // a choice too.
    gift->selectBlock()(2);
    gift->selectBlock()(0);
    EXPECT_EQ(choices, (std::vector<long>{2, 0}));

    // Once the controller is gone its pages' events go nowhere.
    auto handler = page->eventHandlerBlock();
    // Copies of the blocks outlive the controller; calling them later stands for a page that
    // reacts after its table is gone.
    auto select = gift->selectBlock();
    // The window holds the table view, so the view is taken out before the controller is released.
    controller->tableView()->removeFromSuperview();
    // Clears the wrapper's controller and the reference captured in its bind function; the line
    // after this drops the test's own. If one of them stayed, the controller would live on and the
    // check below would prove nothing.
    table = {};
    controller.reset();
    handler(1, std::string("8"));
    select(3);
    // Both calls must return quietly, without reaching the handlers and without touching the
    // released controller.
    EXPECT_EQ(events.size(), sent.size());
    EXPECT_EQ(choices.size(), 2u);
}

TEST_F(ContentTables, RowHeightIsTheTablesWhateverThePage) {
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXLimiltTimeGiftCell", {2});
    using O = plat::InterfaceOrientation;
    // One expected height for a screen, its orientation and a table group; it holds for every id
    // shown.
    struct HeightRow {
        plat::Size screen;
        O orientation;
        Group group;
        double expected;
    };
    // Each table scales by its own rule on the screen as it is turned now.
    const HeightRow rows[] = {
        {kWidePhone, O::LandscapeRight, Group::GiftLandscape, 367 * 414.0 / 375},
        {kWidePhone, O::LandscapeRight, Group::MallLandscape, 375 * 414.0 / 375},
        {kWidePhone, O::LandscapeRight, Group::GiftPortrait, 525 * 414.0 / 667},
        {kWidePhone, O::Portrait, Group::GiftPortrait, 525 * 414.0 / 375},
        {kWidePhone, O::Portrait, Group::MallPortrait, 440 * 414.0 / 375},
        {kTablet, O::LandscapeRight, Group::GiftLandscape, 367 * 1024.0 / 667},
        {kTablet, O::Portrait, Group::MallPortrait, 440 * 1024.0 / 667},
        {kTallPhone, O::Portrait, Group::GiftPortrait, 525},
    };
    // The screen is set before the table is made, as the scale depends on it. On the wide phone in
    // landscape the gift row is 367 * 414 / 375, about 405.2, while the portrait gift table gets
    // only 525 * 414 / 667, about 325.9.
    for (const auto& row : rows) {
        stage(row.screen, row.orientation);
        Table table = makeTable(row.group);
        // Id 2 has its own page in the landscape gift group and the other two ids have none, so
        // custom and base pages are compared at the same height.
        for (const char* id : {"2", "19", ""}) {
            SCOPED_TRACE(table.controller->className() + " id " + id);
            auto cell = show(table, id);
            EXPECT_NEAR(table.controller->rowHeight(), row.expected, 1e-9);
            // Also checks the cell itself, since a table could report the right height and still
            // lay the row out differently.
            EXPECT_NEAR(cell->frame().size.height, row.expected, 1e-9);
        }
    }
}

}  // namespace content_tables_test
}  // namespace frame_test
