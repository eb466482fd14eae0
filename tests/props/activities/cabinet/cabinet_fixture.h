#pragma once
// The resource cabinet (11) and the sponsor tiers (14) in the props mall windows against the
// simulator's props server. Both activities list the same kinds of activation tiers:
//   1) open, rewards waiting            -> "一键领取"
//   2) waiting, free in 1 day 1 h 1 min 1 s (cabinet) or 1 h (sponsor) -> paid beside free, countdown
//   3) bought, rewards taken            -> "已领取"
//   4) waiting, free in 2 minutes (cabinet) or no free time (sponsor)
// and the sponsor list has a fifth tier, which only the portrait page lists.
#include "kit/overlay.h"
#include "props/activities/cabinet/cabinet_pages.h"
#include "props/activities/cabinet/sponsor_pages.h"
#include "props/core/countdown.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace cabinet_test {

using windows_test::Form;

inline plat::Json cabinetMenu() {
    return plat::Json::parse(R"({
        "id": "11", "title": "资源柜", "menu_id": "11", "rule_1": "资源柜每日零点刷新", "day_gift_get": 0,
        "menu_info": {"list": [
        {"id": "1101", "title": "青铜柜", "rule_content": "激活后每日可领", "money": "6", "prop_img": "",
         "is_open": 1, "is_buy": 0, "prop_get": 0, "free_times": 0,
         "free_items": [{"name": "金币", "amount": 1000, "icon": "/images/items/coin.png"}, {"name": "强化石", "amount": 10, "icon": "/images/items/stone.png"}],
         "items": [{"name": "经验丹", "amount": 5, "icon": "/images/items/potion.png"}, {"name": "体力丹", "amount": 2, "icon": "/images/items/potion.png"},
                   {"name": "铜钱", "amount": 888, "icon": "/images/items/coin.png"}]},
        {"id": "1102", "title": "白银柜", "rule_content": "激活即得元宝，之后每日可领资源", "money": "30", "prop_img": "",
         "is_open": 0, "is_buy": 0, "prop_get": 0, "free_times": 90061,
         "free_items": [{"name": "元宝", "amount": 30, "icon": "/images/items/ingot.png"}, {"name": "坐骑碎片", "amount": 3, "icon": "/images/items/fragment.png"},
                        {"name": "神兵碎片", "amount": 1, "icon": "/images/items/fragment.png"}],
         "items": [{"name": "元宝", "amount": 10, "icon": "/images/items/ingot.png"}]},
        {"id": "1103", "title": "黄金柜", "rule_content": "激活即得宝石，之后每日可领招募令", "money": "68", "prop_img": "",
         "is_open": 0, "is_buy": 1, "prop_get": 1, "free_times": 0, "free_items": [], "items": []},
        {"id": "1104", "title": "钻石柜", "rule_content": "激活即得钻石，之后每日可领坐骑碎片", "money": "98", "prop_img": "",
         "is_open": 0, "is_buy": 0, "prop_get": 0, "free_times": 120,
         "free_items": [], "items": [{"name": "钻石", "amount": 1, "icon": "/images/items/gem.png"}]}]}
    })");
}

inline plat::Json sponsorMenu() {
    return plat::Json::parse(R"({
        "id": "14", "title": "赞助特权", "menu_id": "14", "rule_1": "激活赞助档位，每日领取奖励", "rule_2": "赞助特权每日领取",
        "day_gift_get": 0, "menu_info": {"list": [
        {"id": "1401", "title": "赞助一", "rule_content": "激活即得金币，之后每日可领经验丹", "money": "6", "prop_img": "",
         "is_open": 1, "is_buy": 0, "prop_get": 0, "free_times": 0,
         "free_items": [{"name": "金币", "amount": 1, "icon": "/images/items/coin.png"}, {"name": "强化石", "amount": 2, "icon": "/images/items/stone.png"}],
         "items": [{"name": "经验丹", "amount": 5, "icon": "/images/items/potion.png"}]},
        {"id": "1402", "title": "赞助二", "rule_content": "激活后每日可领元宝", "money": "30", "prop_img": "",
         "is_open": 0, "is_buy": 0, "prop_get": 0, "free_times": 3600,
         "free_items": [], "items": [{"name": "元宝", "amount": 10, "icon": "/images/items/ingot.png"}]},
        {"id": "1403", "title": "赞助三", "rule_content": "激活即得宝石，之后每日可领坐骑碎片", "money": "68", "prop_img": "",
         "is_open": 0, "is_buy": 1, "prop_get": 1, "free_times": 0, "free_items": [], "items": []},
        {"id": "1404", "title": "赞助四", "rule_content": "激活即得钻石，之后每日可领招募令", "money": "98", "prop_img": "",
         "is_open": 0, "is_buy": 0, "prop_get": 0, "free_times": 0,
         "free_items": [{"name": "钻石", "amount": 1, "icon": "/images/items/gem.png"}], "items": []},
        {"id": "1405", "title": "赞助五", "rule_content": "激活即得至尊宝箱，之后每日可领元宝", "money": "198", "prop_img": "",
         "is_open": 0, "is_buy": 1, "prop_get": 0, "free_times": 0, "free_items": [], "items": []}]}
    })");
}

class CabinetTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterCabinetPages();
        KXJHRegisterSponsorPages();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["11"] = cabinetMenu();
            state["props"]["menus"]["14"] = sponsorMenu();
            state["props"]["dayGift"] = opsim::Json::object();
            state["props"]["claims"] = opsim::Json::object();  // a fresh player: no claim made yet
        });
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // A fresh world with the props mall window of `form` over the activity `id`.
    void openFresh(Form form, const std::string& id) {
        freshWorld();
        open(form, {id});
        settle();
    }
    void settle() {
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    // The page sends cell event 1 as after a claim, and waits for the window's reload and bind.
    void reload() {
        const std::size_t loads = count("/newmenu/index");
        send(kxjh_cell_event::kRefresh, std::string("reload"));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        settle();
    }
    void editTiers(const std::string& id, const std::function<void(opsim::Json& list)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"][id]["menu_info"]["list"]); });
    }
    template <class Page>
    std::shared_ptr<Page> page() {
        return ui.findOfClass<Page>();
    }
    // The cabinet's shared state and either page of an activity in the window of `form`.
    KXJHCabinetState* cabinet(Form form) {
        return form == Form::Mall ? static_cast<KXJHCabinetState*>(page<KXResourceCabinetCell>().get())
                                  : page<KXPorResourceCabinetCell>().get();
    }
    KXJHActivityPageCell* cell(Form form, const std::string& id) {
        if (id == "11") {
            return form == Form::Mall ? static_cast<KXJHActivityPageCell*>(page<KXResourceCabinetCell>().get())
                                      : page<KXPorResourceCabinetCell>().get();
        }
        return form == Form::Mall ? static_cast<KXJHActivityPageCell*>(page<KXSponsorVIPPropsCell>().get())
                                  : page<KXPorSponsorVIPPropsCell>().get();
    }
    // Selects cabinet item `i` as the player does (the portrait list's buttons may lie below its
    // window, so they are selected as their tap would).
    void selectItem(Form form, std::size_t i) {
        const auto& button = cabinet(form)->welfarecellArray.at(i);
        if (form == Form::Mall) {
            ui.tap(*button);
        } else {
            page<KXPorResourceCabinetCell>()->tapResourcePropsView(button);
        }
        settle();
    }
    // The page's events from now on, passed on to the window as before.
    void recordEvents(KXJHActivityPageCell& page) {
        auto window = page.eventHandlerBlock();
        page.setEventHandlerBlock([this, window](long type, const KXJHCellEventData& data) {
            const auto* text = std::get_if<std::string>(&data);
            const auto* tier = std::get_if<RPList>(&data);
            events_.push_back(std::to_string(type) + ":" + (text ? *text : tier ? tier->ID : std::string("?")));
            if (window) window(type, data);
        });
    }
    // The portrait sponsor rows on screen, top to bottom.
    std::vector<std::shared_ptr<KXPorSponsorItemsCell>> rows() {
        ui.layout();
        auto all = ui.findAllOfClass<KXPorSponsorItemsCell>();
        std::erase_if(all, [](const auto& r) { return !r->superview() || !r->model(); });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        return all;
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
    std::vector<std::string> events_;
};

// What a button shows: "" when hidden, else its title.
inline std::string shown(const plat::Button& b) {
    if (b.isHidden()) return "";
    const auto title = b.currentAttributedTitle();
    return title ? title->string() : b.currentTitle();
}
inline std::string shown(const plat::Label& l) { return l.isHidden() ? "" : l.attributedText().string(); }

}  // namespace cabinet_test
