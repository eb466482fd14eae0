#pragma once
// The welfare pages in the gift windows against the simulator's props server. Online welfare:
// three recharge columns and three rows — the first with every reward reached and one taken, the
// second with every reward taken, the third with two taken and one out of reach. Holiday welfare:
// five tiers, the first reached and open, the second claimed, the rest out of reach.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "kit/overlay.h"
#include "props/activities/welfare/holiday_pages.h"
#include "props/activities/welfare/online_welfare_pages.h"
#include "props/frame/float_tip_view.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace welfare_test {

using windows_test::Form;

// What a tooltip says of each item the pages list.
inline const char* itemDesc(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kDescs[] = {
        {"金币", "通用货币，可在商城购买道具"},
        {"强化石", "用于强化装备"},
        {"元宝", "充值货币，可购买商城道具"},
        {"经验药水", "使用后获得经验"},
        {"坐骑碎片", "集齐可合成坐骑"},
        {"宝石", "镶嵌在装备上提升属性"},
        {"招募令", "用于招募武将"},
    };
    for (const auto& [item, desc] : kDescs) {
        if (item == name) return desc;
    }
    throw std::invalid_argument("no description for " + std::string(name));
}

inline plat::Json item(const char* name, int amount) {
    return {{"name", name}, {"amount", amount}, {"desc", itemDesc(name)}, {"icon", test::itemIcon(name)}, {"mid", "m"}};
}
inline plat::Json rule(int open, int get, const char* name) {
    return {{"pid", "p"}, {"is_open", open}, {"is_get", get}, {"items", item(name, 10)}};
}

inline plat::Json onlineMenu() {
    plat::Json menu = plat::Json::parse(R"({
        "id": "8", "title": "在线福利", "menu_id": "8", "rule_1": "在线越久奖励越多", "rule_2": "每日零点重置在线时长",
        "day_gift_get": 0, "menu_info": {"online_times": "3600", "total_money": "128", "horizontal_title": [
            {"id": "1", "title": "0元"}, {"id": "2", "title": "30元"}, {"id": "3", "title": "98元"}], "list": []}})");
    auto& list = menu["menu_info"]["list"];
    list.push_back({{"tid", "81"},
                    {"online_times", "30"},
                    {"pay_rules", plat::Json::array({rule(1, 0, "金币"), rule(1, 1, "强化石"), rule(1, 0, "元宝")})}});
    list.push_back({{"tid", "82"},
                    {"online_times", "60"},
                    {"pay_rules", plat::Json::array({rule(1, 1, "金币"), rule(1, 1, "强化石"), rule(1, 1, "元宝")})}});
    list.push_back({{"tid", "83"},
                    {"online_times", "120"},
                    {"pay_rules", plat::Json::array({rule(1, 1, "金币"), rule(1, 1, "强化石"), rule(0, 0, "元宝")})}});
    return menu;
}

inline plat::Json tier(const char* id, const char* title, const char* money, int open, int get, int items) {
    plat::Json t{{"id", id},      {"title", title}, {"total_money", money},        {"is_open", open},
                 {"is_get", get}, {"contents", ""}, {"items", plat::Json::array()}};
    static const char* names[] = {"金币", "强化石", "元宝", "经验药水", "坐骑碎片"};
    for (int i = 0; i < items; ++i)
        t["items"].push_back(item(names[i % 5], i + 1));
    return t;
}

inline plat::Json holidayMenu() {
    plat::Json menu = plat::Json::parse(R"({
        "id": "10", "title": "春节福利", "menu_id": "10", "rule_1": "活动期间累计充值领取节日好礼", "day_gift_get": 0,
        "menu_info": {"list": {"id": "1001", "title": "新春同庆", "contents": "充值越多好礼越多",
                               "start_time": "2月1日 00:00", "end_time": "2月7日 23:59", "prop_list": []}}})");
    auto& tiers = menu["menu_info"]["list"]["prop_list"];
    tiers.push_back(tier("11", "新春", "100", 1, 0, 3));
    tiers.push_back(tier("12", "纳福", "300", 1, 1, 4));
    tiers.push_back(tier("13", "吉祥如意", "500", 0, 0, 2));
    tiers.push_back(tier("14", "鸿运", "1000", 2, 0, 1));
    tiers.push_back(tier("15", "团圆", "2000", 0, 1, 5));
    return menu;
}

class WelfareTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterOnlineWelfarePages();
        KXJHRegisterHolidayWelfarePages();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        // A fresh player's claims and daily gift at each set-up: the server refuses a second claim.
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["8"] = onlineMenu();
            state["props"]["menus"]["10"] = holidayMenu();
            state["props"]["claims"] = opsim::Json::object();
            state["props"]["dayGift"] = opsim::Json::object();
        });
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // Binds entry 0 of the window again (the window's own reload) and waits for it.
    void reload() {
        auto w = std::dynamic_pointer_cast<KXJHGiftFrameView>(window_);
        ASSERT_TRUE(w);
        const std::size_t loads = count("/newmenu/index");
        w->loadDataSourcesWithItem(w->menuList()[0], 0);
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "load"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    // A fresh world with the gift window of `form` over `activity`.
    void openFresh(Form form, const std::string& activity) {
        freshWorld();
        open(form, {activity});
        ui.layout();
    }
    void editMenu(const std::string& id, const std::function<void(opsim::Json& menu)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"][id]); });
    }
    // The rows or tiles of `T` on screen, in reading order.
    template <class T>
    std::vector<std::shared_ptr<T>> onScreen() {
        ui.layout();
        auto all = ui.findAllOfClass<T>();
        std::erase_if(all, [](const auto& r) { return !r->superview(); });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            const auto fa = test::UiDriver::screenFrame(*a), fb = test::UiDriver::screenFrame(*b);
            return fa.minY() != fb.minY() ? fa.minY() < fb.minY() : fa.minX() < fb.minX();
        });
        return all;
    }
    // Taps `button` as the player does and waits for the request at `route`.
    void tapAndWait(const plat::Button& button, const std::string& route) {
        const std::size_t before = count(route);
        ui.tap(button);
        ASSERT_TRUE(env.runUntil([&] { return count(route) > before; }, std::chrono::seconds(30), route.c_str()));
    }
    // The road of a claim as the player taps `spent` buttons and then the live button `find`
    // answers: spent buttons send nothing; the claim at `route` carries menu id, good id and
    // remark, shows the toast, sends event 1 with the menu id and reloads; the same claim again is
    // refused by the server, and the page then shows nothing and reloads nothing.
    void expectClaimThenRefusal(KXJHActivityPageCell& page, const std::vector<std::shared_ptr<plat::Button>>& spent,
                                const std::function<std::shared_ptr<plat::Button>()>& find, const std::string& route,
                                const std::string& menuId, const std::string& goodId, const std::string& remarks) {
        const std::size_t claims = count(route);
        for (const auto& button : spent)
            ui.tap(*button);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(count(route), claims) << "spent buttons ignore the player";
        recordEvents(page);
        const std::size_t loads = count("/newmenu/index");
        // Tapped twice before the answer: one claim.
        ui.tap(*find());
        ui.tap(*find());
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "refresh"));
        EXPECT_EQ(count(route), claims + 1);
        const auto claim = lastRequest(route);
        EXPECT_EQ(claim->param("menu_id"), menuId);
        EXPECT_EQ(claim->param("good_id"), goodId);
        EXPECT_EQ(claim->param("remarks"), remarks);
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
        EXPECT_EQ(events_, std::vector<std::string>{"1:" + menuId});

        overlay_->clear();
        events_.clear();
        const std::size_t after = count("/newmenu/index");
        tapAndWait(*find(), route);
        ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"}) << "the refusal is told";
        EXPECT_TRUE(events_.empty());
        EXPECT_EQ(count("/newmenu/index"), after);
    }
    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

// What a button shows: "" when hidden, else its title with "*" for a live one.
inline std::string shown(const plat::Button& b) {
    if (b.isHidden()) return "";
    const auto title = b.currentAttributedTitle();
    return (title ? title->string() : b.currentTitle()) + (b.isUserInteractionEnabled() ? "*" : "");
}

}  // namespace welfare_test
