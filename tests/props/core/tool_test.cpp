// Boot answers against the menu catalogue: the menu lists of the three window types.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "props/core/tool.h"
#include "support/props_world.h"

namespace tool_test {

plat::Json J(const char* text) { return plat::Json::parse(text); }

// Keeps the list's own order and any duplicates, so a comparison with an expected vector checks
// positions as well as membership.
std::vector<std::string> idsOf(const KXJHMenuList& list) {
    std::vector<std::string> ids;
    for (const auto& item : list)
        ids.push_back(item->menu_id);
    return ids;
}

// Builds the boot record directly instead of decoding it, so the ordering cases depend on
// buildMenuLists alone. Each element must be a JSON string, and the two numeric members stay 0.
KXJHBootIndex bootOf(const char* menuIds) {
    KXJHBootIndex boot;
    for (const auto& id : J(menuIds))
        boot.menu_list.push_back({id.get<std::string>(), 0, 0});
    return boot;
}

// The cases fit one rule: entries follow the boot order, but "15" is inserted at position 1 when
// the boot names "11" anywhere, and at position 0 otherwise. For 11 to 15 in order, the list is
// 11, 12, 13, 14 before "15" goes in at 1, giving 11, 15, 12, 13, 14. With only 12 and 15 there is
// no "11", so 15 comes first.
TEST(MenuLists, HallOrderingRule) {
    // Entries 13 and 14 have no name on purpose: the first case still expects them, so a missing
    // name does not drop an entry from the hall list.
    const auto catalogue = plat::modelFromJson<KXJHMenuInfo>(J(R"({
        "menuHallInfo": [{"menu_id": "11", "menu_name": "a"}, {"menu_id": "12", "menu_name": "b"},
                         {"menu_id": "13"}, {"menu_id": "14"}, {"menu_id": "15", "menu_name": "e"}]})"));
    struct Case {
        const char* boot;
        std::vector<std::string> hall;
    };
    const Case cases[] = {
        {R"(["11","12","13","14","15"])", {"11", "15", "12", "13", "14"}},
        {R"(["12","15","11"])", {"12", "15", "11"}},
        {R"(["12","15"])", {"15", "12"}},
        {R"(["15","11"])", {"15", "11"}},  // position 1 of an empty list: clamped to 0
        {R"(["15"])", {"15"}},
        {R"(["015","11"])", {"11"}},  // ids compare as text
        {R"(["16"])", {}},
    };
    for (const auto& c : cases) {
        // An id without a catalogue entry, such as "16", adds nothing, so the result can be an
        // empty list.
        const auto lists = KXJHTool::buildMenuLists(bootOf(c.boot), catalogue);
        EXPECT_EQ(idsOf(lists.hall), c.hall) << c.boot;
    }
}

TEST(MenuLists, TheShippedCatalogueHasThreeListsOfNamedEntries) {
    const auto catalogue = KXJHTool::loadMenuCatalogue();
    // These checks stop the test at once, because the loop below would pass without checking
    // anything if a list were empty.
    ASSERT_FALSE(catalogue.menuGiftInfo.empty());
    ASSERT_FALSE(catalogue.menuHallInfo.empty());
    ASSERT_FALSE(catalogue.discountInfo.empty());
    for (const auto* list : {&catalogue.menuGiftInfo, &catalogue.menuHallInfo, &catalogue.discountInfo}) {
        for (const auto& item : *list) {
            EXPECT_FALSE(item->menu_id.empty());
            EXPECT_FALSE(item->menu_name.empty());
            // The touch area and the expanded flag must still have their default values straight
            // after loading; the catalogue supplies only descriptive data.
            EXPECT_EQ(item->touchRect, KXJHRect{});
            EXPECT_FALSE(item->isExpand);
        }
    }
}

// Decoding is lenient in both directions: a number becomes text where an id is expected, and
// numeric text becomes an integer where a count is expected. A list element that is not an object,
// here the 5, is skipped, which leaves two menus from three elements.
TEST(Records, MissingMembersReadEmpty) {
    const auto boot = plat::modelFromJson<KXJHBootIndex>(
        J(R"({"menu_list": [{"menu_id": 7}, {"menu_id": "2", "first_times": "30"}, 5]})"));
    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(boot.menu_list.size(), 2u);
    EXPECT_EQ(boot.menu_list[0].menu_id, "7");
    EXPECT_EQ(boot.menu_list[0].first_times, 0);
    EXPECT_EQ(boot.menu_list[1].first_times, 30);
    EXPECT_TRUE(boot.level_list.empty());
    const auto red =
        plat::modelFromJson<KXRedlistData>(J(R"({"code":200,"data":{"list":[{"menu_id":3,"red_status":"1"}]}})"));
    ASSERT_EQ(red.data.list.size(), 1u);
    EXPECT_EQ(red.data.list[0].menu_id, "3");
    EXPECT_EQ(red.data.list[0].red_status, 1);
    const auto level =
        plat::modelFromJson<KXJHTimeLevelModel>(J(R"({"title":"t","items":[{"amount":"2","mid":5,"name":"n"}]})"));
    ASSERT_EQ(level.items.size(), 1u);
    EXPECT_EQ(level.items[0].amount, 2);
    EXPECT_EQ(level.items[0].mid, "5");
}

// A range is exactly two numbers split by a comma, with the lower bound included: "30,40" hits
// level 30. Texts with one or three parts are ignored, so "1,2,40" misses although 30 lies between
// 1 and 40. A missing level counts as 0, which "0,1" contains.
TEST(MenuLists, LevelRanges) {
    EXPECT_TRUE(KXJHTool::levelHits({"1,29", "30,40"}, "30"));
    EXPECT_FALSE(KXJHTool::levelHits({"31,40"}, "30"));
    EXPECT_FALSE(KXJHTool::levelHits({"30", "1,2,40"}, "30"));
    EXPECT_TRUE(KXJHTool::levelHits({"abc,5"}, "0"));  // texts that are not numbers count as 0
    EXPECT_TRUE(KXJHTool::levelHits({"0,1"}, std::nullopt));
}

// Runs boot answers through the shared tool and counts the callbacks it makes. The role level is
// 30, which the level_list cases rely on.
class BootReplyTest : public ::testing::Test {
protected:
    // The handlers are set again for each test because they capture this fixture and count into
    // its members, while the tool itself is a shared instance.
    void SetUp() override {
        tool().roleinfo = std::make_shared<KXJSuperRoleModel>();
        tool().roleinfo->role_level = "30";
        tool().startAllTimerHandler = [this](const KXJHBootIndex&, const KXJSuperRoleModel&, KXJHTool::MenuTable&) {
            ++timerStarts_;
        };
        tool().popLogicHandler = [this] { ++popLogics_; };
    }
    static KXJHTool& tool() { return KXJHTool::sharedInstance(); }
    std::vector<std::string> listOf(const char* type) { return idsOf(tool().mDict[type]); }
    // Boot answer as the server sends it.
    int boot(const char* data, bool isStartTimer = false, bool isReport = true, const char* code = "200") {
        // The result is the number of completion calls: 1 for an accepted answer, 0 for a dropped
        // one. The lambda counts into a local, so the completion has to run before handleBootReply
        // returns.
        int calls = 0;
        // The code is parsed as JSON too, so a case can send the number 200 or the text "200" and
        // tell the two apart.
        plat::Json reply = {{"code", J(code)}, {"msg", "ok"}, {"data", J(data)}};
        tool().handleBootReply(reply, isStartTimer, isReport, [&](const KXJHTool::MenuTable&) { ++calls; });
        return calls;
    }
    // Reads the stored queue of pop-up menus; a key that was not written yet reads as an empty
    // array, so tests can compare without a special case.
    plat::Json pending() {
        return plat::UserDefaults::standardUserDefaults().arrayForKey("kPopViewMenu").value_or(plat::Json::array());
    }

    int timerStarts_ = 0;
    int popLogics_ = 0;
    test::PropsWorld world_;
};

// Type "1" takes the gift menus, "2" the hall menus and "3" the discount menus. Each later boot in
// this test works on the state left by the one before, so the order of the steps matters.
TEST_F(BootReplyTest, ListsOfTheThreeTypesAndTheyNeverShrink) {
    EXPECT_EQ(
        boot(R"({"menu_list":[{"menu_id":"3"},{"menu_id":"12"},{"menu_id":"15"},{"menu_id":"2"},{"menu_id":1}]})"), 1);
    EXPECT_EQ(listOf("1"), (std::vector<std::string>{"3"}));
    // "15" moves in front of "12" because this boot has no "11".
    EXPECT_EQ(listOf("2"), (std::vector<std::string>{"15", "12"}));
    EXPECT_EQ(listOf("3"), (std::vector<std::string>{"2"}));
    // The boot ids are kept whole and in the server's order, including "1", which is in none of
    // the three lists and arrived as a number.
    EXPECT_EQ(tool().kmemuArray, (std::vector<std::string>{"3", "12", "15", "2", "1"}));

    // No gift menus any more: the gift window keeps its earlier list.
    EXPECT_EQ(boot(R"({"menu_list":[{"menu_id":"11"}]})"), 1);
    EXPECT_EQ(listOf("1"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(listOf("2"), (std::vector<std::string>{"11"}));
    EXPECT_EQ(listOf("3"), (std::vector<std::string>{"2"}));
    // Unlike the menu lists, the boot ids are replaced as a whole by a boot that has menus.
    EXPECT_EQ(tool().kmemuArray, (std::vector<std::string>{"11"}));

    // An answer without menus changes no list and keeps the boot ids.
    EXPECT_EQ(boot(R"({"menu_list":[]})"), 1);
    // The completion still ran for the empty answer, so callers get a reply even when nothing
    // changed.
    EXPECT_EQ(tool().kmemuArray, (std::vector<std::string>{"11"}));
    EXPECT_EQ(listOf("2"), (std::vector<std::string>{"11"}));

    // Ids compare as text: "03" is not "3".
    EXPECT_EQ(boot(R"({"menu_list":[{"menu_id":"03"},{"menu_id":"4"}]})"), 1);
    // "4" alone makes a new non-empty gift list, and that list replaces the earlier {"3"} instead
    // of being merged with it.
    EXPECT_EQ(listOf("1"), (std::vector<std::string>{"4"}));
}

// A code passes as the number 200 or the exact text "200"; the trailing space in "200 " is enough
// to drop the answer.
TEST_F(BootReplyTest, RepliesThatAreNot200AreDropped) {
    EXPECT_EQ(boot(R"({"menu_list":[{"menu_id":"3"}]})", false, true, "500"), 0);
    EXPECT_EQ(boot(R"({"menu_list":[{"menu_id":"3"}]})", false, true, R"("200 ")"), 0);
    EXPECT_TRUE(tool().mDict.empty());
    // Both dropped answers used the flags that start the timers on an accepted boot, so a count of
    // 0 shows that the code is checked first.
    EXPECT_EQ(timerStarts_, 0);
    EXPECT_EQ(boot(R"({"menu_list":[{"menu_id":"3"}]})", false, true, R"("200")"), 1);
    EXPECT_EQ(listOf("1"), (std::vector<std::string>{"3"}));
    int calls = 0;
    // A null reply is dropped in the same way, without a call to the completion.
    tool().handleBootReply(nullptr, false, false, [&](const KXJHTool::MenuTable&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(BootReplyTest, LevelCheckQueuesMenu7AtEveryHit) {
    // No catalogue entries for 1 and 2, but "7" still enables the level check.
    boot(R"({"menu_list":[{"menu_id":"1"},{"menu_id":"2"},{"menu_id":"7"}],"level_list":["1,29","30,40"]})");
    // The role level 30 misses "1,29" and hits "30,40", so one boot queues one "7".
    EXPECT_EQ(pending(), J(R"(["7"])"));
    EXPECT_EQ(popLogics_, 1);
    boot(R"({"menu_list":[{"menu_id":"7"}],"level_list":["30,40"]})", true);
    // The queue is appended to without removing duplicates, so a second hit adds a second "7".
    EXPECT_EQ(pending(), J(R"(["7","7"])"));
    // Each of the next four boots lacks one condition: a range that contains 30, menu 7, a level
    // list, and the report flag. The single check after them covers all four.
    boot(R"({"menu_list":[{"menu_id":"7"}],"level_list":["31,40","30"]})", true);
    boot(R"({"menu_list":[{"menu_id":"8"}],"level_list":["1,40"]})", true);
    boot(R"({"menu_list":[{"menu_id":"7"}]})", true);
    boot(R"({"menu_list":[{"menu_id":"7"}],"level_list":["1,40"]})", true, false);  // not a reporting boot
    EXPECT_EQ(pending(), J(R"(["7","7"])"));
    EXPECT_EQ(popLogics_, 2);
}

TEST_F(BootReplyTest, FirstReportingBootStartsTimersAndObservesOnce) {
    // The count is taken before the first boot so that the checks below measure only the observers
    // this test adds.
    const auto base = plat::NotificationCenter::defaultCenter().observerCount();
    boot(R"({"menu_list":[{"menu_id":"3"}]})", true);  // the façade's timers already run
    EXPECT_EQ(timerStarts_, 0);
    EXPECT_FALSE(tool().isopen);
    boot(R"({"menu_list":[{"menu_id":"3"}]})", false, false);  // a window's boot
    EXPECT_EQ(timerStarts_, 0);
    // The default arguments apply here: the timers are not yet running and the boot reports, the
    // one combination in this test that starts them.
    boot(R"({"menu_list":[{"menu_id":"3"}]})");
    EXPECT_EQ(timerStarts_, 1);
    EXPECT_EQ(tool().isopen, "0");
    EXPECT_EQ(tool().islogout, "0");
    // One observer for the props window opening and one for logging out; the two posts below reach
    // the tool through them.
    EXPECT_EQ(plat::NotificationCenter::defaultCenter().observerCount(), base + 2);
    boot(R"({"menu_list":[{"menu_id":"3"}]})");  // again after a sign-out
    EXPECT_EQ(timerStarts_, 2);
    // Timers start again on the second such boot, but the observers are not added twice; otherwise
    // one post would be handled more than once.
    EXPECT_EQ(plat::NotificationCenter::defaultCenter().observerCount(), base + 2);

    // The observers copy the value from the notification's data, replacing the "0" that the first
    // reporting boot set.
    plat::NotificationCenter::defaultCenter().post("KXPROPSOPENPROPSNotification", nullptr, J(R"({"isopen":"1"})"));
    EXPECT_EQ(tool().isopen, "1");
    plat::NotificationCenter::defaultCenter().post("KXPROPSLOGOUTNotification", nullptr, J(R"({"islogout":"1"})"));
    EXPECT_EQ(tool().islogout, "1");
}

}  // namespace tool_test
