#pragma once
// The lucky card pages in the gift windows against the simulator's props server: three platinum
// and one supreme token, flops that win and then lose, two free-token rules, and one pack of each
// size and kind (two of the one-supreme pack).
#include "kit/overlay.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "props/activities/luckycard/buy_luck_flop_view.h"
#include "props/activities/luckycard/lucky_card_pages.h"
#include "props/activities/luckycard/thumb_card_view.h"
#include "props/frame/pop_parts.h"
#include "props/frame/turn_table_gift_view.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace lucky_card_test {

using windows_test::Form;

inline plat::Json luckyMenu() {
    return plat::Json::parse(R"({
        "id": "19", "title": "幸运翻牌", "menu_id": "19", "day_gift_get": 0, "menu_info": {
        "list": [
          {"id": "191", "title": "白金令牌", "money": "1", "content": "", "items": []},
          {"id": "192", "title": "白金令牌", "money": "10", "content": "", "items": []},
          {"id": "193", "title": "至尊令牌", "money": "10", "content": "", "items": []},
          {"id": "194", "title": "至尊令牌", "money": "100", "content": "", "items": []},
          {"id": "195", "title": "至尊令牌", "money": "10", "content": "", "items": []}],
        "coin": {"bj_coin": 0, "zz_coin": 0},
        "config": {"rules": "每次翻牌消耗一枚令牌", "bj_progress_bar": 0, "zz_progress_bar": 0,
          "bj_items": [
            {"name": "白金一", "amount": 1, "icon": ""}, {"name": "白金二", "amount": 2, "icon": ""},
            {"name": "白金三", "amount": 3, "icon": ""}, {"name": "白金四", "amount": 4, "icon": ""},
            {"name": "白金五", "amount": 5, "icon": ""}],
          "zz_items": [{"name": "至尊一", "amount": 1, "icon": ""}],
          "bj_items_curr": {"name": "白金档奖", "amount": 6, "icon": ""},
          "zz_items_curr": {"name": "至尊档奖", "amount": 9, "icon": ""},
          "online_time_rules": [
            {"online_times": 30, "get_nums": 1, "is_get": 1},
            {"online_times": 60, "get_nums": 2, "is_get": 0},
            {"online_times": 90, "get_nums": 3, "is_get": 2},
            {"online_times": 120, "get_nums": 4, "is_get": 3}]}}
    })");
}

class LuckyCardTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterLuckyCardPages();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["19"] = luckyMenu();
            state["props"]["flop"] = opsim::Json::parse(R"({"tokens": {"1": 3, "2": 1}, "outcomes": [true, false],
                "prizes": [{"name": "翻牌奖", "amount": 1, "icon": ""}, {"name": "翻牌奖二", "amount": 2, "icon": ""}],
                "free": {"30": 1, "60": 2}})");
        });
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // The gift window of `form` over activity 19, from a fresh world.
    void openFresh(Form form) {
        freshWorld();
        open(form, {"19"});
        ui.layout();
        ASSERT_TRUE(page()) << "the lucky card page is bound";
    }
    // The page on screen, of either twin.
    std::shared_ptr<KXJHGiftPageCell> page() {
        if (auto p = ui.findOfClass<KXJHLuckyCardCell>()) return p;
        return ui.findOfClass<KXJHPorLuckyCardCell>();
    }
    // Runs `f` on the page as its twin class.
    template <class F>
    void onPage(F&& f) {
        if (auto p = ui.findOfClass<KXJHLuckyCardCell>()) return f(*p);
        auto p = ui.findOfClass<KXJHPorLuckyCardCell>();
        ASSERT_TRUE(p);
        f(*p);
    }
    // The page's events from now on, passed on to the window as before.
    void recordEvents() {
        auto p = page();
        auto window = p->eventHandlerBlock();
        p->setEventHandlerBlock([this, window](long type, const KXJHCellEventData& data) {
            if (const auto* text = std::get_if<std::string>(&data)) {
                events_.push_back(std::to_string(type) + ":" + *text);
            } else if (const auto* dict = std::get_if<plat::Json>(&data)) {
                events_.push_back(std::to_string(type) + ":" + plat::describeAt(*dict, "good_id") + "/" +
                                  plat::describeAt(*dict, "title") + "/" + plat::describeAt(*dict, "money"));
            }
            if (window) window(type, data);
        });
    }
    // Edits activity 19's stored data.
    void editMenu(const std::function<void(opsim::Json& info)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"]["19"]["menu_info"]); });
    }
    // Binds the page again with the server's current data (as cell event 1 does) and waits.
    void reload() {
        const std::size_t loads = count("/newmenu/index");
        send(kxjh_cell_event::kRefresh, std::string("19"));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    std::shared_ptr<KXJHThumbCardView> flop() { return ui.findOfClass<KXJHThumbCardView>(); }
    // The token shop opened from the page's counter bar, laid out (null when it did not open).
    std::shared_ptr<KXJHBuyLuckFlopView> openShop() {
        onPage([&](auto& p) { ui.tap(*p.buyButton); });
        if (!env.runUntilIdle()) return nullptr;
        ui.layout();
        return shop();
    }
    // A row of the shop's table.
    static std::shared_ptr<KXJHLuckFlopSubViewCell> shopRow(KXJHBuyLuckFlopView& s, long row) {
        return std::dynamic_pointer_cast<KXJHLuckFlopSubViewCell>(s.tableView->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<KXJHBuyLuckFlopView> shop() { return ui.findOfClass<KXJHBuyLuckFlopView>(); }
    // Whether a card shows the art.
    static bool shows(const plat::Button& card, const std::string& art) {
        auto image = card.backgroundImageForState(plat::control_state::Normal);
        return image && image == plat::Image::named(art);
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
    std::vector<std::string> events_;
};

// A label's visible text.
inline std::string shown(const plat::Label& l) { return l.isHidden() ? "" : l.attributedText().string(); }
// A button's caption, "*" for a live one.
inline std::string shown(const plat::Button& b) {
    if (b.isHidden()) return "";
    const auto title = b.currentAttributedTitle();
    return (title ? title->string() : b.currentTitle()) + (b.isUserInteractionEnabled() ? "*" : "");
}

}  // namespace lucky_card_test
