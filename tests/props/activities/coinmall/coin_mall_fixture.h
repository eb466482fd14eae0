#pragma once
// The coin mall pages in the gift windows against the simulator's props server: a player with
// 100 coins who has signed in `signins` days, two recommended games (a GIF icon and a still one)
// and three shop gifts, one of them too dear.
#include <algorithm>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "props/activities/coinmall/coin_mall_pages.h"
#include "props/activities/coinmall/exchange_gift_view.h"
#include "props/frame/float_tip_view.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace coin_mall_test {

using windows_test::Form;

inline plat::Json coinMallMenu() {
    return plat::Json::parse(R"({
        "id": "9", "title": "澄屿商城", "menu_id": "9", "day_gift_get": 0,
        "rule_1": "每日签到可获得澄屿币", "rule_2": "澄屿币可在本页兑换礼包，兑换后道具发往邮件", "menu_info": {"list": []}})");
}

inline plat::Json shopState(int signins) {
    auto shop = plat::Json::parse(R"({
        "games": [{"id": "1", "game_name": "澄屿传说", "game_bigico": "https://example.invalid/legend.gif"},
                  {"id": "2", "game_name": "云海仙途", "game_bigico": "https://example.invalid/cloud.png"}],
        "coins": 100, "signinCoins": 10, "signedToday": false, "loopDays": 3, "loopTaken": false,
        "milestones": [
            {"gift_id": "1", "gift_title": "第一天", "gift_desc": "签到领取10澄屿币"},
            {"gift_id": "2", "gift_title": "第二天", "gift_desc": "签到领取10澄屿币"},
            {"gift_id": "3", "gift_title": "第三天", "gift_desc": "签到领取10澄屿币"},
            {"gift_id": "4", "gift_title": "豪华礼包", "gift_desc": "连续签到三天可领"}],
        "gifts": [
            {"id": "5", "title": "银币礼包", "contents": "", "coins": "50", "items": [
                {"name": "金币", "amount": 1000, "desc": "通用货币", "icon": "/images/items/coin.png"},
                {"name": "体力丹", "amount": 2, "desc": "恢复体力", "icon": "/images/items/potion.png"}]},
            {"id": "6", "title": "金币礼包", "contents": "", "coins": "500", "items": [
                {"name": "金币", "amount": 100, "desc": "通用货币", "icon": "/images/items/coin.png"}]},
            {"id": "7", "title": "新手礼包", "contents": "", "coins": "0", "items": []}],
        "exchanged": []})");
    shop["signins"] = signins;
    return shop;
}

class CoinMallTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterCoinMallPages();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        setShop(0);
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    void setShop(int signins) {
        sim_->withState([signins](opsim::Json& state) {
            state["props"]["menus"]["9"] = coinMallMenu();
            state["props"]["shop"] = shopState(signins);
        });
    }
    void editShop(const std::function<void(opsim::Json& shop)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["shop"]); });
    }
    // Opens the gift window of `form` over the coin mall and waits until its page shows the coins.
    void openMall(Form form) {
        open(form, {"9"});
        settle();
    }
    // Waits for the page's three loads after a bind, and for their answers to land.
    void settle() {
        ASSERT_TRUE(env.runUntil([&] { return mall() && !mall()->coinLabel->text().empty(); }, std::chrono::seconds(30),
                                 "coins shown"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    // The page's events from now on, passed on to the window as before.
    void recordEvents() {
        auto& cell = *page();
        auto window = cell.eventHandlerBlock();
        cell.setEventHandlerBlock([this, window](long type, const KXJHCellEventData& data) {
            const auto* text = std::get_if<std::string>(&data);
            events_.push_back(std::to_string(type) + ":" + (text ? *text : std::string("?")));
            if (window) window(type, data);
        });
    }
    std::shared_ptr<KXJHGiftPageCell> page() {
        if (auto l = ui.findOfClass<KXDayWelfareCell>()) return l;
        return ui.findOfClass<KXPorDayWelfareCell>();
    }
    std::shared_ptr<KXJHCoinMall> mall() {
        if (auto l = ui.findOfClass<KXDayWelfareCell>()) return l->mall();
        if (auto p = ui.findOfClass<KXPorDayWelfareCell>()) return p->mall();
        return nullptr;
    }
    std::vector<std::string> slotTexts() {
        std::vector<std::string> out;
        for (const auto& slot : mall()->numsArray)
            out.push_back(slot->statusLabel->text());
        return out;
    }
    // The fill's width in design units.
    double fill() { return mall()->progressImg->frame().size.width / page()->scale(); }
    // The shop rows on screen, top to bottom.
    std::vector<std::shared_ptr<KXJHShopGiftCoinCell>> rows() {
        ui.layout();
        auto all = ui.findAllOfClass<KXJHShopGiftCoinCell>();
        std::erase_if(
            all, [](const auto& r) { return !r->superview() || !r->listmodel() || !test::UiDriver::isVisible(*r); });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        return all;
    }
    // Taps and waits until the route has been asked once more.
    void tapAndWait(const plat::View& view, const std::string& route) {
        const std::size_t before = count(route);
        ui.tap(view);
        ASSERT_TRUE(env.runUntil([&] { return count(route) > before; }, std::chrono::seconds(30), route.c_str()));
    }
    // Waits for the window's reload after a success and for the page to show it.
    void waitReload(std::size_t loadsBefore) {
        ASSERT_TRUE(
            env.runUntil([&] { return count("/newmenu/index") > loadsBefore; }, std::chrono::seconds(30), "reload"));
        ASSERT_TRUE(env.runUntil([&] { return count("/shop/gift") > gifts_; }, std::chrono::seconds(30), "lists"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    void markGifts() { gifts_ = count("/shop/gift"); }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
    std::vector<std::string> events_;
    std::size_t gifts_ = 0;
};

// What a button shows: its title with "*" for a live one.
inline std::string shown(const plat::Button& b) {
    const auto title = b.currentAttributedTitle();
    return (title ? title->string() : b.currentTitle()) + (b.isUserInteractionEnabled() ? "*" : "");
}

}  // namespace coin_mall_test
