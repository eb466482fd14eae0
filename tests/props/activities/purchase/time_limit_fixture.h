/*
 * Seeds the simulator with menu "2" and gives tests lookups and gestures over the page that opens
 * from it. SetUp registers the pages, installs the recording overlay and serves the menu, all
 * before a test opens a window. A test then finds a row by its good_id, taps a tile and picks in
 * the pop-up; each gesture runs the environment until idle, so the next lookup sees a settled
 * tree. Lookups search the view tree again on each call, and a pick lays the rows out anew, so
 * fetch a row's tiles again after it.
 */
#pragma once
// The time-limited gift page in the discount windows, against the simulator's props server: the
// activity "2" with a pack of two fixed gifts and two pick slots over four optional gifts, a pack
// whose optional gifts all belong to it, and a bought pack.
#include "kit/overlay.h"
#include "props/activities/purchase/limit_time_pop_view.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "props/activities/purchase/time_limit_rows.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace purchase_test {

using windows_test::Form;

// The refresh time is a string of seconds, so "90061" is 86400 + 3600 + 60 + 1 and the caption
// shows one of each unit. Pack tl1 yields four tiles, two fixed gifts and two slots, while tl2
// shows its three gifts with no slot.
inline plat::Json timeLimitMenu(const char* refreshTime) {
    // Each mid occurs once over all the packs, so a tooltip or a pick can be checked by its mid
    // alone.
    auto item = [](const char* mid, const char* name, int amount) {
        return plat::Json{{"amount", amount},
                          {"desc", std::string(name) + "，可在背包中使用"},
                          {"mid", mid},
                          {"bind", 1},
                          {"type", 1},
                          {"name", name},
                          {"icon", test::itemIcon(name)}};
    };
    return {{"id", "2"},
            {"title", "限时礼包"},
            {"menu_id", "2"},
            {"rule_1", "礼包每日 0 点刷新，每个礼包限购一次"},
            {"rule_2", "自选礼包需先选满自选道具才能购买，道具通过邮件发放。"},
            {"day_gift_get", 0},
            {"menu_info",
             {{"refresh_time", refreshTime},
              {"list",
               {{{"good_id", "tl1"},
                 {"gift_name", "超值自选礼包"},
                 {"is_buy", 0},
                 {"gift_money", "30"},
                 {"optional_num", 2},
                 {"is_all_fixed", 1},
                 {"fixed_gift", {item("f1", "金币", 1000), item("f2", "经验药水", 5)}},
                 {"optional_gift",
                  {item("o1", "强化石", 10), item("o2", "坐骑碎片", 3), item("o3", "神兵精华", 2),
                   item("o4", "招募令", 1)}}},
                {{"good_id", "tl2"},
                 {"gift_name", "成长礼包"},
                 {"is_buy", 0},
                 {"gift_money", "6"},
                 {"optional_num", 0},
                 {"is_all_fixed", 0},
                 {"fixed_gift", {item("f3", "体力", 50)}},
                 {"optional_gift", {item("o5", "铜钱", 9999), item("o6", "宝石", 2)}}},
                {{"good_id", "tl3"},
                 {"gift_name", "豪华礼包"},
                 {"is_buy", 1},
                 {"gift_money", "98"},
                 {"optional_num", 0},
                 {"is_all_fixed", 0},
                 {"fixed_gift", {item("f4", "至尊宝箱", 1), item("f5", "元宝", 980)}},
                 {"optional_gift", plat::Json::array()}}}}}}};
}

class TimeLimitTest : public windows_test::WindowsTest {
protected:
    // The menu must be in the simulator before a test opens the window, since the page is filled
    // from it; a derived SetUp has to call this one first.
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterTimeLimitGiftPages();
        KXJHRegisterLimitTimePop();
        KXJHOverlay::install(overlay_);
        serveMenu("90061");
    }
    void TearDown() override {
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // Replaces the whole menu, dropping earlier edits to it. A page already open keeps its old
    // packs and countdown until it loads again.
    void serveMenu(const char* refreshTime) {
        sim_->withState(
            [refreshTime](opsim::Json& state) { state["props"]["menus"]["2"] = timeLimitMenu(refreshTime); });
    }
    // The page the window shows, as the base class both pages share.
    std::shared_ptr<KXJHGiftPageCell> page() {
        // The search goes by the shared base class, so the class name picks out the two time-limit
        // pages from other gift pages.
        auto pages = ui.findAllOfClass<KXJHGiftPageCell>();
        for (const auto& p : pages) {
            if (p->className() == "KXLimiltTimeGiftCell" || p->className() == "KXPorLimiltTimeGiftCell") return p;
        }
        return nullptr;
    }
    // With no page both casts yield null, and so does the result.
    std::shared_ptr<plat::Label> countLabel() {
        auto p = page();
        if (auto l = std::dynamic_pointer_cast<KXLimiltTimeGiftCell>(p)) return l->countLabel();
        if (auto q = std::dynamic_pointer_cast<KXPorLimiltTimeGiftCell>(p)) return q->countLabel();
        return nullptr;
    }
    // The rows laid out now, top to bottom.
    std::vector<std::shared_ptr<KXTimeLimitChildCell>> rows() {
        // The sort compares screen frames, so the layout has to be current first.
        ui.layout();
        auto all = ui.findAllOfClass<KXTimeLimitChildCell>();
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        return all;
    }
    // Skips rows without a model and returns null if no pack has the id.
    std::shared_ptr<KXTimeLimitChildCell> row(const std::string& goodId) {
        for (const auto& r : rows())
            if (r->listModel() && r->listModel()->good_id == goodId) return r;
        return nullptr;
    }
    // Taps a tile of a row through the real touch path.
    void tapTile(const std::string& goodId, std::size_t index) {
        // The index counts fixed gifts first, then slots: in tl1, 2 is the slot tagged 100. A
        // failed ASSERT leaves only this helper, and the calling test runs on.
        auto r = row(goodId);
        ASSERT_TRUE(r);
        auto tiles = r->tiles();
        ASSERT_LT(index, tiles.size());
        r->clickFixedBtn(tiles[index]);
        ASSERT_TRUE(env.runUntilIdle());
    }
    // Picks the offered gift of mid `mid` in the open pop-up.
    void pick(const std::string& mid) {
        auto pop = ui.findOfClass<KXJHOptionalGiftView>();
        ASSERT_TRUE(pop);
        for (const auto& tile : pop->tiles()) {
            // A gift held by another slot is not offered: once slot 101 holds o3, slot 100 offers
            // o1, o2 and o4, and picking o3 there fails.
            if (tile->giftModel() && tile->giftModel()->mid == mid) {
                ui.tap(*tile);
                ASSERT_TRUE(env.runUntilIdle());
                return;
            }
        }
        FAIL() << "no offered gift " << mid;
    }

    // Toasts pile up here during a test, so clear it before checking those of a later step.
    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

}  // namespace purchase_test
