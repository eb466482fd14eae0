/*
 * Puts known privilege menus into the simulator's state and gives the tests a way to bind one tier
 * of one activity and read back what the page shows. SetUp registers the pages, installs a
 * recording overlay and merges the menus into the server state, so it must finish before a test
 * opens a gift window. A test then opens the window, calls show to bind an entry and a tier, and
 * finds the page or row through the UI driver. The shown helpers turn a control into a short
 * string, so that visibility, text and liveness can be compared in one step. TearDown removes the
 * overlay again.
 */
#pragma once
// The privilege pages in the gift windows against the simulator's props server: activity 3 with
// a claimed, a reached and a locked tier; activity 4 with a tier to buy (counting), a bought tier
// (counting) and a reached, bought tier; activity 5 with one locked tier.
#include "kit/overlay.h"
#include "props/activities/privilege/privilege_pages.h"
#include "props/core/countdown.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace privilege_test {

using windows_test::Form;

// The tests quote these values, so a change here must be followed there. Tier ids are the
// activity's digit and the tier's place, as in 42. In activity 3 the total of 128 passes the
// thresholds 6 and 98 but not 648, in line with the is_open flags. A refresh_time of 3661 seconds
// is one hour, one minute and one second, and 45 stays below a minute, so both caption forms
// occur. Tier 43 has no refresh_time and an empty item list.
inline plat::Json privilegeMenus() {
    return plat::Json::parse(R"({
        "3": {"id": "3", "title": "白银特权", "menu_id": "3", "rule_1": "充值达到档位即可领取", "rule_2": "每个档位限领一次，奖励通过邮件发放。",
              "day_gift_get": 0, "menu_info": {"total_money": "128", "list": [
              {"id": "31", "title": "白银一档", "total_money": "6", "is_open": 1, "is_get": 1, "items": [
                 {"name": "金币", "amount": 1000, "desc": "可在商城使用", "icon": "/images/items/coin.png"}]},
              {"id": "32", "title": "白银二档", "total_money": "98", "is_open": 1, "is_get": 0, "items": [
                 {"name": "强化石", "amount": 10, "desc": "强化装备", "icon": "/images/items/stone.png"},
                 {"name": "经验药水", "amount": 5, "desc": "获得经验", "icon": "/images/items/potion.png"},
                 {"name": "坐骑碎片", "amount": 3, "desc": "合成坐骑", "icon": "/images/items/fragment.png"},
                 {"name": "招募令", "amount": 1, "desc": "招募武将", "icon": "/images/items/token.png"},
                 {"name": "元宝", "amount": 88, "desc": "充值货币", "icon": "/images/items/ingot.png"}]},
              {"id": "33", "title": "白银三档", "total_money": "648", "is_open": 0, "is_get": 0, "items": [
                 {"name": "至尊宝箱", "amount": 1, "desc": "开出稀有道具", "icon": "/images/items/token.png"}]}]}},
        "4": {"id": "4", "title": "黄金特权", "menu_id": "4", "rule_1": "购买档位立即领取", "rule_2": "档位到期后刷新。",
              "day_gift_get": 1, "menu_info": {"total_money": "30", "list": [
              {"id": "41", "title": "黄金一档", "total_money": "88", "is_open": 0, "is_buy": 0, "is_get": 0, "refresh_time": 3661, "items": [
                 {"name": "体力", "amount": 50, "desc": "恢复体力", "icon": "/images/items/potion.png"}]},
              {"id": "42", "title": "黄金二档", "total_money": "198", "is_open": 0, "is_buy": 1, "is_get": 0, "refresh_time": 45, "items": [
                 {"name": "铜钱", "amount": 9999, "desc": "通用货币", "icon": "/images/items/coin.png"}]},
              {"id": "43", "title": "黄金三档", "total_money": "328", "is_open": 1, "is_buy": 1, "is_get": 0, "items": []}]}},
        "5": {"id": "5", "title": "钻石特权", "menu_id": "5", "rule_1": "累计充值领取", "rule_2": "活动期间有效。",
              "day_gift_get": 0, "menu_info": {"total_money": "0", "list": [
              {"id": "51", "title": "钻石一档", "total_money": "1000", "is_open": 0, "is_get": 0, "items": [
                 {"name": "宝石", "amount": 2, "desc": "镶嵌装备", "icon": "/images/items/gem.png"}]}]}}
    })");
}

class PrivilegeTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterPrivilegePages();
        KXJHOverlay::install(overlay_);
        // Each menu is written under its own id, leaving the other menus of the state in place.
        sim_->withState([](opsim::Json& state) {
            const plat::Json menus = privilegeMenus();
            for (const auto& [id, menu] : menus.items())
                state["props"]["menus"][id] = menu;
        });
    }
    // The overlay is reset before the base class takes its world down, the reverse of the order in
    // SetUp.
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // Gives null when no window is open or the open one is not a gift window; show asserts on that
    // before using it.
    std::shared_ptr<KXJHGiftFrameView> gifts() { return std::dynamic_pointer_cast<KXJHGiftFrameView>(window_); }
    // Binds entry `entry` of the window at tier `tier` and waits for it.
    void show(std::size_t entry, long tier) {
        auto w = gifts();
        ASSERT_TRUE(w);
        // The entry must be within the menu list. The tier is passed on as it is, and one test
        // hands in an index past the end on purpose.
        auto item = w->menuList()[entry];
        w->loadDataSourcesWithItem(item, tier);
        // The binding is finished only when the window reports this entry as its last menu;
        // running until idle then lets the remaining work settle. A failed assertion here leaves
        // show but not the calling test.
        ASSERT_TRUE(env.runUntil([&] { return w->lastMenu() == item; }, std::chrono::seconds(30), "bound"));
        ASSERT_TRUE(env.runUntilIdle());
    }
    std::shared_ptr<KXJHPrivilegeCell> landscapePage() { return ui.findOfClass<KXJHPrivilegeCell>(); }
    std::shared_ptr<KXPorPrivilegeCell> portraitPage() { return ui.findOfClass<KXPorPrivilegeCell>(); }
    std::shared_ptr<KXPorPrivilegeRightCell> row() {
        // Layout runs before the search, so the row found belongs to the current binding.
        ui.layout();
        return ui.findOfClass<KXPorPrivilegeRightCell>();
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

// What a button shows: "" when hidden, else its title with "*" for a live one.
inline std::string shown(const plat::Button& b) {
    if (b.isHidden()) return "";
    // A live button titled 立即领取 gives "立即领取*" and a dead one gives "立即领取". A visible, dead button
    // without a title gives "", the same as a hidden one.
    const auto title = b.currentAttributedTitle();
    return (title ? title->string() : std::string()) + (b.isUserInteractionEnabled() ? "*" : "");
}
inline std::string shown(const plat::Label& l) { return l.isHidden() ? "" : l.text(); }

}  // namespace privilege_test
