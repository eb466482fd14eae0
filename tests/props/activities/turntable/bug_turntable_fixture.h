#pragma once
// The bug turntable (15) in the props-mall windows against the simulator's props server: eight
// ring prizes, a rare prize, three draw-count rules (30 minutes online for 1 draw, 3 draws at
// once, 60 minutes for 2 draws not reached yet) and draw replies taken in turn from a list.
#include "props/activities/turntable/bug_turntable_pages.h"
#include "turntable_fixture.h"

namespace turntable_test {

inline plat::Json prize(const std::string& name, std::int64_t amount) {
    return {{"amount", amount}, {"desc", name + "说明"}, {"mid", "m" + name},           {"bind", 1},
            {"type", 1},        {"name", name},          {"icon", test::itemIcon(name)}};
}

class BugTurntableTest : public TurntableTest {
protected:
    static constexpr auto kBugTick = std::chrono::milliseconds(10);

    void SetUp() override {
        TurntableTest::SetUp();
        KXJHRegisterBugTurntablePages();
        sim_->withState([](opsim::Json& state) {
            plat::Json menu = plat::Json::parse(R"({
                "id": "15", "title": "捉虫转盘", "menu_id": "15", "rule_1": "在线时长达到要求可获得抽奖次数", "rule_2": "每次抽奖消耗一次次数，奖励通过邮件发放。",
                "day_gift_get": 0,
                "menu_info": {"list": {"id": "1", "title": "捉虫大作战", "bugs_nums": 0,
                    "rare_items": {"amount": 1, "desc": "传说坐骑", "mid": "1599", "bind": 1, "type": 1,
                                   "name": "金龙", "icon": "/images/items/token.png"},
                    "rules": [
                        {"id": "1", "online_times": "30", "get_nums": 1, "is_open": 1, "is_get": 0},
                        {"id": "2", "get_nums": 3, "is_open": 1, "is_get": 0},
                        {"id": "3", "online_times": "60", "get_nums": 2, "is_open": 0, "is_get": 0}]}}})");
            menu["menu_info"]["list"]["items"] = prizes("15", 8);
            state["props"]["menus"]["15"] = menu;
            state["props"]["turntables"]["bugRules"] = {{"1", 1}, {"2", 3}, {"3", 2}};
        });
        setBugDraws(3, {plat::Json::array({prize("金币", 2), prize("宝石", 1)})});
    }

    // `left` draws; each draw answers with the next of `replies` (lists of prizes), in turn.
    void setBugDraws(int left, const std::vector<plat::Json>& replies) {
        sim_->withState([&](opsim::Json& state) {
            plat::Json pool = plat::Json::array();
            for (const auto& reply : replies)
                pool.push_back(reply);
            state["props"]["turntables"]["15"] = {{"left", left}, {"next", 0}, {"prizes", pool}};
        });
    }
    void editBugList(const std::function<void(opsim::Json& list)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"]["15"]["menu_info"]["list"]); });
    }

    // Runs `check` on the bug page of the window of `form`, whichever class it is.
    template <class Check>
    void withBugPage(Form form, Check check) {
        openOn(form, "15");
        if (windows_test::isLandscape(form)) return check(*page<KXBugTurnTableCell>());
        return check(*page<KXPorBugTurnTableCell>());
    }
    // A tap on the draw button, up to the reply, the clock held before the walk's first tick.
    template <class Page>
    void draw(Page& p) {
        const std::size_t before = count("/getprop/bug");
        ui.tap(*p.lotteryBtn);
        settleRequest("/getprop/bug", before);
    }
    static std::vector<std::string> names(const KXJHItemsList& list) {
        std::vector<std::string> out;
        for (const auto& prize : list)
            out.push_back(prize->name);
        return out;
    }
};

}  // namespace turntable_test
