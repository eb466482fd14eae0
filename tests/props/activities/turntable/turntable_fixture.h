#pragma once
// The welfare (12) and super (13) turntables in the props-mall windows against the simulator's
// props server: eight ring prizes each, a rare prize and a centre prize with a goal of ten draws.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "kit/overlay.h"
#include "props/activities/turntable/turntable_pages.h"
#include "props/frame/common_gift_view.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/turn_table_gift_view.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace turntable_test {

using windows_test::Form;

// The name of prize i of a pool: the items a real turntable gives, in turn.
inline std::string prizeName(int i) {
    static const char* const kNames[] = {"金币",   "强化石", "经验药水", "坐骑碎片", "宝石",
                                         "招募令", "体力丹", "元宝",     "铜钱",     "神兵碎片"};
    return kNames[i % static_cast<int>(std::size(kNames))];
}

inline plat::Json prizes(const std::string& prefix, int n) {
    plat::Json list = plat::Json::array();
    for (int i = 0; i < n; ++i) {
        list.push_back({{"amount", i + 1},
                        {"desc", "转盘奖品"},
                        {"mid", prefix + std::to_string(i)},
                        {"bind", 1},
                        {"type", 1},
                        {"name", prizeName(i)},
                        {"icon", test::itemIcon(prizeName(i))}});
    }
    return list;
}

inline plat::Json turntableMenus() {
    plat::Json menus = plat::Json::parse(R"({
        "12": {"id": "12", "title": "福利转盘", "menu_id": "12", "rule_1": "每日登录可获得抽奖次数",
               "rule_2": "抽中的奖励将发放到背包", "day_gift_get": 0,
               "menu_info": {"title": "福利转盘活动", "rule_content": "单抽消耗一次，五连抽消耗五次。",
                             "welfare_nums": 0,
                             "rare_items": {"amount": 1, "desc": "稀有坐骑", "mid": "1299", "bind": 1, "type": 1,
                                            "name": "麒麟", "icon": "/images/items/gem.png"}}},
        "13": {"id": "13", "title": "超级转盘", "menu_id": "13", "rule_1": "充值获得超级抽奖次数",
               "rule_2": "累计抽奖可领取中心大奖", "day_gift_get": 0,
               "menu_info": {"title": "超级转盘活动", "rule_content": "累计抽奖十次可领取中心大奖。",
                             "super_welfare_nums": 0, "extra_items_nums": 10, "super_welfare_nums_use": 0,
                             "select_extra_items": {"amount": 1, "desc": "神兵", "mid": "3001", "bind": 1,
                                                    "type": 1, "name": "轩辕剑", "icon": "/images/items/fragment.png"}}}
    })");
    menus["12"]["menu_info"]["items"] = prizes("12", 8);
    menus["13"]["menu_info"]["items"] = prizes("13", 8);
    return menus;
}

class TurntableTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterTurntablePages();
        overlay_->clear();
        events_.clear();
        KXJHOverlay::install(overlay_);
        sim_->withState([](opsim::Json& state) {
            const plat::Json menus = turntableMenus();
            for (const auto& [id, menu] : menus.items())
                state["props"]["menus"][id] = menu;
            state["props"]["turntables"] = opsim::Json::object();  // ten draws each, no centre claim
            state["props"]["dayGift"] = opsim::Json::object();
        });
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }

    // The props-mall window of `form` over one turntable, bound.
    void openOn(Form form, const std::string& activity) {
        open(form, {activity});
        ui.layout();
    }
    void editMenu(const std::string& activity, const std::function<void(opsim::Json& info)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"][activity]["menu_info"]); });
    }
    // `left` draws from a pool of `pool` prizes named "池i".
    void setDraws(const std::string& activity, int left, int pool = 3) {
        sim_->withState([&](opsim::Json& state) {
            state["props"]["turntables"][activity] = {{"left", left}, {"next", 0}, {"prizes", prizes("池", pool)}};
        });
    }
    // The page of the open window: landscape pages derive from the right base, portrait ones from
    // the portrait mall base.
    template <class Page>
    std::shared_ptr<Page> page() {
        ui.layout();
        return ui.findOfClass<Page>();
    }
    // The prize pop-ups on screen.
    std::vector<std::shared_ptr<KXTurnTableGiftView>> prizePops() {
        auto all = ui.findAllOfClass<KXTurnTableGiftView>();
        std::erase_if(all, [](const auto& p) { return !p->superview(); });
        return all;
    }
    std::vector<std::shared_ptr<KXFloatTipView>> tips() {
        auto all = ui.findAllOfClass<KXFloatTipView>();
        std::erase_if(all, [](const auto& t) { return !t->superview(); });
        return all;
    }
    // Lets the request reach the simulator and its answer come back, without moving the clock
    // past the first tick of a walk.
    void settleRequest(const std::string& route, std::size_t before) {
        ASSERT_TRUE(env.runUntil([&] { return count(route) > before; }, std::chrono::seconds(30), route));
        ASSERT_TRUE(env.runUntilIdle());
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

// The indices of the highlighted tiles, and of the tiles showing their arrow.
template <class Page>
std::vector<std::size_t> chosen(const Page& page) {
    std::vector<std::size_t> out;
    const auto& tiles = page.welfarecellArray();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i]->isChosen()) out.push_back(i);
    }
    return out;
}
template <class Page>
std::vector<std::size_t> arrows(const Page& page) {
    std::vector<std::size_t> out;
    const auto& tiles = page.welfarecellArray();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i]->arrow->isHidden()) out.push_back(i);
    }
    return out;
}

}  // namespace turntable_test
