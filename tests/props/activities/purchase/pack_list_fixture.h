/*
 * Builds two activity menus as JSON and writes them into the simulator's state, so that a discount
 * window opened on "7" or "18" fills its rows from them. SetUp registers the pages and the level
 * advert, then stores the menus, before a test opens a window. The tests reach the shown page
 * through page() and its packs through rows(), whose order follows the screen. Expected titles,
 * prices and tile counts in the tests come from these menus, so a change here has to be matched
 * there.
 */
#pragma once
// The pack-list pages in the discount windows, against the simulator's props server: the
// level-limited purchase "7" (a pack on sale with two items, a bought one) and the large-bill
// packs "18" (a pack on sale, a bought one).
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "props/activities/purchase/pack_list_page.h"
#include "props/activities/purchase/pack_rows.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "support/windows_fixture.h"

namespace purchase_test {

using windows_test::Form;

inline plat::Json packItem(const char* mid, const char* name, int amount) {
    return {{"amount", amount},
            {"desc", std::string(name) + "，可在背包中使用"},
            {"mid", mid},
            {"bind", 1},
            {"type", 1},
            {"name", name},
            {"icon", test::itemIcon(name)}};
}

// The time left is in seconds: 3725 is 1 h, 2 min and 5 s, shown as 01:02:05. The bought pack has
// 7200 s as well, which lets a test see that being bought suppresses the time.
inline plat::Json levelMenu() {
    return {{"id", "7"},
            {"title", "等级限购"},
            {"menu_id", "7"},
            {"rule_1", "达到等级即可激活对应礼包"},
            {"rule_2", "每个礼包限购一次，倒计时结束后礼包消失。"},
            {"day_gift_get", 0},
            {"menu_info",
             {{"list",
               {{{"good_id", "lv30"},
                 {"good_name", "30级礼包"},
                 {"money", "6"},
                 {"lost_time", 3725},
                 {"is_buy", 0},
                 {"items", {packItem("a1", "金币", 1000), packItem("a2", "体力", 50)}}},
                {{"good_id", "lv40"},
                 {"good_name", "40级礼包"},
                 {"money", "30"},
                 {"lost_time", 7200},
                 {"is_buy", 1},
                 {"items", {packItem("a3", "强化石", 10)}}}}}}}};
}

// The same nesting as the level menu but with other keys: "id", "title" and "pay_money" in place
// of "good_id", "good_name" and "money", and no time left. Its pack on sale has three items,
// against two in the level menu.
inline plat::Json billMenu() {
    return {
        {"id", "18"},
        {"title", "大额礼包"},
        {"menu_id", "18"},
        {"rule_1", "大额礼包每日限购"},
        {"rule_2", "购买后道具通过邮件发放。"},
        {"day_gift_get", 1},
        {"menu_info",
         {{"list",
           {{{"id", "b648"},
             {"title", "至尊礼包"},
             {"pay_money", "648"},
             {"is_buy", 0},
             {"items", {packItem("b1", "元宝", 6480), packItem("b2", "坐骑碎片", 50), packItem("b3", "神兵碎片", 50)}}},
            {{"id", "b328"},
             {"title", "豪华礼包"},
             {"pay_money", "328"},
             {"is_buy", 1},
             {"items", {packItem("b4", "元宝", 3280)}}}}}}}};
}

class PackListTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterPackListPages();
        KXJHRegisterLimitBuyPop();
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["7"] = levelMenu();
            state["props"]["menus"]["18"] = billMenu();
        });
    }
    template <class Page>
    std::shared_ptr<Page> page() {
        return ui.findOfClass<Page>();
    }
    // The rows laid out now, top to bottom.
    std::vector<std::shared_ptr<KXJHPackRow>> rows() {
        // The layout comes before the sort, which compares screen frames. With the pack on sale
        // listed first in both menus, index 0 is the one to buy and index 1 the bought one.
        ui.layout();
        auto all = ui.findAllOfClass<KXJHPackRow>();
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        return all;
    }
};

}  // namespace purchase_test
