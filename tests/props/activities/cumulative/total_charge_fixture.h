#pragma once
// The cumulative recharge pages in the gift windows against the simulator's props server: three
// tiers, the first counting down an hour and a bit with an open, a claimed and a closed reward,
// the second counting down 100 s, the third without a countdown.
#include "kit/overlay.h"
#include "props/activities/cumulative/total_charge_pages.h"
#include "props/core/countdown.h"
#include "props/frame/float_tip_view.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace total_charge_test {

using windows_test::Form;

inline plat::Json cumulativeMenu() {
    return plat::Json::parse(R"({
        "id": "6", "title": "累计充值", "menu_id": "6", "rule_1": "活动期间累计充值即可领取对应奖励",
        "rule_2": "", "day_gift_get": 0, "menu_info": {"total_money": "300", "list": [
        {"id": "61", "title": "第一档", "content": "累计充值满100元可领", "total_money": "100", "refresh_time": 3661, "list": [
           {"full_id": "611", "title": "奖励一", "total_money": "100", "is_open": 1, "is_get": 0, "items": [
              {"name": "金币", "amount": 1000, "desc": "可在商城使用", "icon": "/images/items/coin.png"},
              {"name": "强化石", "amount": 10, "desc": "强化装备", "icon": "/images/items/stone.png"},
              {"name": "经验药水", "amount": 5, "desc": "获得经验", "icon": "/images/items/potion.png"}]},
           {"full_id": "612", "title": "奖励二", "total_money": "200", "is_open": 1, "is_get": 1, "items": []},
           {"full_id": "613", "title": "奖励三", "total_money": "300", "is_open": 0, "is_get": 0, "items": [
              {"name": "坐骑碎片", "amount": 3, "desc": "合成坐骑", "icon": "/images/items/fragment.png"}]}]},
        {"id": "62", "title": "第二档", "content": "累计充值满500元可领", "total_money": "500", "refresh_time": 100, "list": [
           {"full_id": "621", "title": "奖励四", "total_money": "500", "is_open": 1, "is_get": 0, "items": [
              {"name": "元宝", "amount": 88, "desc": "充值货币", "icon": "/images/items/ingot.png"}]}]},
        {"id": "63", "title": "第三档", "content": "累计充值满1000元可领", "total_money": "1000", "refresh_time": 0, "list": [
           {"full_id": "631", "title": "奖励五", "total_money": "1000", "is_open": 0, "is_get": 0, "items": []}]}]}
    })");
}

class TotalChargeTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterTotalChargePages();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        // A fresh player's claims and daily gift at each set-up: the server refuses a second claim.
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["6"] = cumulativeMenu();
            state["props"]["claims"] = opsim::Json::object();
            state["props"]["dayGift"] = opsim::Json::object();
        });
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // Binds entry 0 of the window at tier `tier` and waits for it.
    void show(long tier) {
        auto w = std::dynamic_pointer_cast<KXJHGiftFrameView>(window_);
        ASSERT_TRUE(w);
        auto item = w->menuList()[0];
        w->loadDataSourcesWithItem(item, tier);
        ASSERT_TRUE(env.runUntil([&] { return w->lastMenu() == item; }, std::chrono::seconds(30), "bound"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    // A fresh world with the gift window of `form` over activity 6 at tier `tier`.
    void openFresh(Form form, long tier) {
        freshWorld();
        open(form, {"6"});
        show(tier);
    }
    void editTiers(const std::function<void(opsim::Json& list)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"]["6"]["menu_info"]["list"]); });
    }
    std::shared_ptr<KXTotalChargeCell> landscapePage() { return ui.findOfClass<KXTotalChargeCell>(); }
    std::shared_ptr<KXPorTotalChargeCell> portraitPage() { return ui.findOfClass<KXPorTotalChargeCell>(); }
    std::shared_ptr<KXPorTotalChargeRightCell> pane() {
        ui.layout();
        return ui.findOfClass<KXPorTotalChargeRightCell>();
    }
    // The reward rows on screen, top to bottom.
    std::vector<std::shared_ptr<KXTCChildCell>> rows() {
        ui.layout();
        auto all = ui.findAllOfClass<KXTCChildCell>();
        std::erase_if(all, [](const auto& r) { return !r->superview() || !r->listmodel(); });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        return all;
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

// What a button shows: "" when hidden, else its title with "*" for a live one.
inline std::string shown(const plat::Button& b) {
    if (b.isHidden()) return "";
    const auto title = b.currentAttributedTitle();
    return (title ? title->string() : b.currentTitle()) + (b.isUserInteractionEnabled() ? "*" : "");
}
// A label's text, "" when it or its box is hidden.
inline std::string shown(const plat::Label& l) {
    if (l.isHidden() || (l.superview() && l.superview()->isHidden())) return "";
    return l.attributedText().string();
}

}  // namespace total_charge_test
