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

struct IdRow {
    const char* id;
    const char* giftLandscape;
    const char* giftPortrait;
    const char* mallLandscape;
    const char* mallPortrait;
};

// The tables as named, ids read as the platform reads integers from texts.
const IdRow kIdTable[] = {
    {"2", "KXLimiltTimeGiftCell", "KXPorLimiltTimeGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"3", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"4", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"5", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"03", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {" 3a", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"6", "KXTotalChargeCell", "KXPorTotalChargeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"7", "KXJHLimitBuyCell", "KXPorJHLimitBuyCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"8", "KXOnlineWelfareCell", "KXPorOnlineWelfareCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"9", "KXDayWelfareCell", "KXPorDayWelfareCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"10", "KXHolidayWelfareCell", "KXPorHolidayWelfareCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"11", "KXRightViewCell", "KXPorContentGiftCell", "KXResourceCabinetCell", "KXPorResourceCabinetCell"},
    {"12", "KXRightViewCell", "KXPorContentGiftCell", "KXWelfareTurnTableCell", "KXPorWelfareTurnTableCell"},
    {"13", "KXRightViewCell", "KXPorContentGiftCell", "KXSuperTurnTableCell", "KXPorSuperTurnTableCell"},
    {"14", "KXRightViewCell", "KXPorContentGiftCell", "KXSponsorVIPPropsCell", "KXPorSponsorVIPPropsCell"},
    {"15", "KXRightViewCell", "KXPorContentGiftCell", "KXBugTurnTableCell", "KXPorBugTurnTableCell"},
    {"16", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"17", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"18", "KXJHLargeBillCell", "KXJHPorLargeBillCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"19", "KXJHLuckyCardCell", "KXJHPorLuckyCardCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"20", "KXJHInfiniteRechargeCell", "KXJHPorInfiniteRechargeCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"21", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"1", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"0", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"abc", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
    {"-3", "KXRightViewCell", "KXPorContentGiftCell", "KXPropsRightBaseCell", "KXPorContentMallCell"},
};

const std::pair<Group, const char * IdRow::*> kColumns[] = {
    {Group::GiftLandscape, &IdRow::giftLandscape},
    {Group::GiftPortrait, &IdRow::giftPortrait},
    {Group::MallLandscape, &IdRow::mallLandscape},
    {Group::MallPortrait, &IdRow::mallPortrait},
};

// The four controllers, behind one face for the table-driven cases.
struct Table {
    std::shared_ptr<KXJHContentController> controller;
    std::function<void(const std::string&, const KXJHActivityData&, long)> bind;
};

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
        case Group::MallLandscape: {
            auto c = std::make_shared<KXPropsMallRightBaseController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long) { c->bindViewWithEvent(e, d); }};
        }
        case Group::MallPortrait: {
            auto c = std::make_shared<KXPorMallContentController>();
            return {c, [c](const std::string& e, const KXJHActivityData& d, long) { c->bindViewWithEvent(e, d); }};
        }
    }
    return {};
}

class ContentTables : public FrameTest {
protected:
    void SetUp() override { stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight); }

    // The table placed in the window and bound; the page cell it shows.
    std::shared_ptr<plat::TableViewCell> show(Table& table, const std::string& id, const KXJHActivityData& data = {},
                                              long index = 0) {
        auto view = table.controller->tableView();
        view->setFrame({0, 0, 500, table.controller->rowHeight()});
        window()->addSubview(view);
        table.bind(id, data, index);
        view->layoutIfNeeded();
        auto cell = view->cellForRowAtIndexPath({0, 0});
        EXPECT_EQ(view->numberOfRowsInSection(0), 1);
        return cell;
    }
};

TEST_F(ContentTables, EveryIdNamesItsPageClassInEachGroup) {
    for (const auto& row : kIdTable) {
        for (const auto& [group, column] : kColumns) {
            SCOPED_TRACE(std::string("id \"") + row.id + "\" group " + std::to_string(static_cast<int>(group)));
            EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(group, row.id), row.*column);
        }
    }
    // Each table registers its base and its page classes: 11 for the gift tables, 6 for the mall.
    EXPECT_EQ(KXJHPageClasses::classNames(Group::GiftLandscape).size(), 11u);
    EXPECT_EQ(KXJHPageClasses::classNames(Group::GiftPortrait).size(), 11u);
    EXPECT_EQ(KXJHPageClasses::classNames(Group::MallLandscape).size(), 6u);
    EXPECT_EQ(KXJHPageClasses::classNames(Group::MallPortrait).size(), 6u);
}

TEST_F(ContentTables, PagesNotBuiltYetShowTheBasePageOfTheirGroup) {
    for (const auto& [group, column] : kColumns) {
        Table table = makeTable(group);
        const std::string base = KXJHPageClasses::baseClassName(group);
        for (const auto& row : kIdTable) {
            SCOPED_TRACE(std::string("id \"") + row.id + "\" in " + table.controller->className());
            auto cell = show(table, row.id, giftData(row.id, 1));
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
            EXPECT_TRUE(ui.visibleTexts(page.get()).empty());
            if (auto gift = std::dynamic_pointer_cast<KXJHGiftPageCell>(page)) {
                EXPECT_TRUE(gift->titleLabel()->text().empty());
            }
        }
    }
}

TEST_F(ContentTables, ARegisteredPageIsMadeForItsIdsOnly) {
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXJHPrivilegeCell");
    Table table = makeTable(Group::GiftLandscape);
    for (const char* id : {"3", "4", "05"}) {
        auto cell = show(table, id);
        EXPECT_EQ(cell->className(), "ContractPage") << id;
        EXPECT_EQ(table.controller->cellClassWithEvent(id), "KXJHPrivilegeCell");
    }
    auto privilege = show(table, "3");
    EXPECT_EQ(show(table, "3"), privilege) << "the same entry binds the same cell again";
    EXPECT_EQ(show(table, "2")->className(), "KXRightViewCell");
    EXPECT_EQ(show(table, "13")->className(), "KXRightViewCell");
    // The mall tables do not know the gift pages.
    Table mall = makeTable(Group::MallLandscape);
    EXPECT_EQ(show(mall, "3")->className(), "KXPropsRightBaseCell");
}

TEST_F(ContentTables, ARowGetsRoleThenBindThenHandlerOnEveryDisplay) {
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorOnlineWelfareCell");
    auto controller = std::make_shared<KXPorContentViewController>();
    Table table{controller, [controller](const std::string& e, const KXJHActivityData& d, long i) {
                    controller->bindViewWithEvent(e, d, i);
                }};
    auto info = std::make_shared<KXJSuperRoleModel>(role());
    controller->setUserInfo(info);
    auto page = std::dynamic_pointer_cast<ContractPage<KXPorContentGiftCell>>(show(table, "8", giftData("8", 2), 4));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userInfo(), info) << "the window's very record";
    EXPECT_EQ(page->calls, (std::vector<std::string>{"bind 8 4"}));
    EXPECT_TRUE(page->eventHandlerBlock());
    EXPECT_TRUE(page->selectBlock());
    EXPECT_EQ(page->titleLabel()->text(), "每日福利");
    EXPECT_EQ(page->bottomTipLabel()->text(), "每日 0 点刷新，奖励通过邮件发放");
    show(table, "8", giftData("8", 2), 1);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"bind 8 4", "bind 8 1"}));
}

TEST_F(ContentTables, EventsAndTierChoicesGoUpUnchanged) {
    KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorOnlineWelfareCell");
    auto controller = std::make_shared<KXPorContentViewController>();
    Table table{controller, [controller](const std::string& e, const KXJHActivityData& d, long i) {
                    controller->bindViewWithEvent(e, d, i);
                }};
    std::vector<std::pair<long, KXJHCellEventData>> events;
    std::vector<long> choices;
    auto page = std::dynamic_pointer_cast<KXJHActivityPageCell>(show(table, "8"));
    ASSERT_TRUE(page);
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
    ASSERT_EQ(events.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].first, sent[i].first);
        EXPECT_EQ(events[i].second.index(), sent[i].second.index());
    }
    EXPECT_EQ(std::get<plat::Json>(events[0].second), pack);
    EXPECT_EQ(std::get<std::string>(events[1].second), "8");
    EXPECT_EQ(std::get<RPList>(events[2].second).ID, "1101");
    EXPECT_EQ(std::get<RPList>(events[2].second).money, "30");
    EXPECT_EQ(std::get<KXJHTierChoice>(events[3].second).menuId, "4");
    EXPECT_EQ(std::get<KXJHTierChoice>(events[3].second).tier.title, "至尊特权");

    auto gift = std::dynamic_pointer_cast<KXPorContentGiftCell>(page);
    gift->selectBlock()(2);
    gift->selectBlock()(0);
    EXPECT_EQ(choices, (std::vector<long>{2, 0}));

    // Once the controller is gone its pages' events go nowhere.
    auto handler = page->eventHandlerBlock();
    auto select = gift->selectBlock();
    controller->tableView()->removeFromSuperview();
    table = {};
    controller.reset();
    handler(1, std::string("8"));
    select(3);
    EXPECT_EQ(events.size(), sent.size());
    EXPECT_EQ(choices.size(), 2u);
}

TEST_F(ContentTables, RowHeightIsTheTablesWhateverThePage) {
    KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXLimiltTimeGiftCell");
    using O = plat::InterfaceOrientation;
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
    for (const auto& row : rows) {
        stage(row.screen, row.orientation);
        Table table = makeTable(row.group);
        for (const char* id : {"2", "19", ""}) {
            SCOPED_TRACE(table.controller->className() + " id " + id);
            auto cell = show(table, id);
            EXPECT_NEAR(table.controller->rowHeight(), row.expected, 1e-9);
            EXPECT_NEAR(cell->frame().size.height, row.expected, 1e-9);
        }
    }
}

}  // namespace content_tables_test
}  // namespace frame_test
