/*
 * Lets one test body run against any of the four mall menus. Menu hides whether a look is a table
 * controller or a strip, places its list and reads entries back as EntryView. MenuTest points the
 * props code at the simulator, and show() does the rest in order: stage the screen, build the
 * menu, hook up the recorder, place the list, set the role. Selections gather in one vector on the
 * fixture, and the simulator's state and request log drive and check the red dots.
 */
#pragma once
// The mall menus' tests: the four looks behind one handle, on a window of the test's screen, with
// the simulator's props server answering the red dots.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/scaling.h"
#include "platform/foundation/model.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "props/menus/gifts_menu.h"
#include "props/menus/props_menu.h"
#include "props/menus/strip_menus.h"
#include "support/operator_sim_fixture.h"
#include "support/props_windows_double.h"
#include "support/props_world.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace menus_test {

// The same size is given for both orientations; stage() passes the orientation separately.
inline constexpr plat::Size kWidePhone{414, 736};

// Parsed anew on each call, so a test may change its copy freely.
inline KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(plat::Json::parse(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1","game_id":"role-game"})"));
}

// The catalogue's names of the activities.
inline KXJHMenuList items(const std::vector<std::string>& ids) {
    static const std::map<std::string, std::string> names{
        {"2", "限时礼包"},  {"3", "白银特权"},  {"4", "黄金特权"},  {"5", "钻石特权"},  {"6", "累计充值"},
        {"7", "等级限购"},  {"8", "在线福利"},  {"9", "澄屿商城"},  {"10", "节日福利"}, {"11", "资源宝库"},
        {"12", "福利转盘"}, {"13", "超级转盘"}, {"14", "赞助特权"}, {"15", "捉虫转盘"}, {"18", "大额礼包"},
        {"19", "幸运翻牌"}, {"20", "无限充值"}};
    // Keeps the order of the ids, and an id given twice makes two separate items.
    KXJHMenuList list;
    for (const auto& id : ids) {
        auto item = std::make_shared<KXJHMenuItem>();
        item->menu_id = id;
        // An id outside the table still gets a name: "99" becomes "活动99".
        item->menu_name = names.count(id) ? names.at(id) : "活动" + id;
        list.push_back(item);
    }
    return list;
}

// Gift and Props are the landscape tables, GiftStrip and MallStrip the portrait strips.
enum class Look { Gift, GiftStrip, Props, MallStrip };

inline const char* lookName(Look look) {
    switch (look) {
        case Look::Gift:
            return "KXJHGiftsMenuController";
        case Look::GiftStrip:
            return "KXPorGiftsMenuView";
        case Look::Props:
            return "KXJHPropsMenuController";
        case Look::MallStrip:
            return "KXPorMallMenuView";
    }
    return "";
}
inline bool isLandscape(Look look) { return look == Look::Gift || look == Look::Props; }

// What an entry shows.
inline void expectNear(const plat::Rect& actual, const plat::Rect& expected, const char* what = "") {
    // The frames come from scaled sizes, hence the small tolerance. EXPECT goes on after a miss,
    // so one call reports every side that differs.
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6) << what;
}

// The pointers lead to the live views, while `selected` is a copy taken at reading time: read the
// entry again after a tap. Converts to false when no cell was found.
struct EntryView {
    std::shared_ptr<plat::View> cell;
    std::shared_ptr<plat::ImageView> bg;
    std::shared_ptr<plat::Label> label;
    std::shared_ptr<plat::ImageView> hint;
    bool selected = false;
    explicit operator bool() const { return cell != nullptr; }
};

// One menu of a look, as its window holds it.
class Menu {
public:
    // Sets exactly one of `table_` and `strip_`; the methods below tell the kinds apart by whether
    // `table_` is null.
    explicit Menu(Look look) : look_(look) {
        switch (look) {
            case Look::Gift:
                table_ = std::make_shared<KXJHGiftsMenuController>();
                break;
            case Look::Props:
                table_ = std::make_shared<KXJHPropsMenuController>();
                break;
            case Look::GiftStrip:
                strip_ = std::make_shared<KXPorGiftsMenuView>();
                break;
            case Look::MallStrip:
                strip_ = std::make_shared<KXPorMallMenuView>();
                break;
        }
    }
    // The casts give both branches one type. The reference does not keep the menu alive.
    KXJHMenuContract& contract() const {
        return table_ ? static_cast<KXJHMenuContract&>(*table_) : static_cast<KXJHMenuContract&>(*strip_);
    }
    std::shared_ptr<plat::ScrollView> list() const {
        if (table_) return table_->tableView();
        return strip_->collectionView();
    }
    // Null when the menu of this look is not a T.
    template <class T>
    std::shared_ptr<T> as() const {
        if (table_) return std::dynamic_pointer_cast<T>(table_);
        return std::dynamic_pointer_cast<T>(strip_);
    }
    std::shared_ptr<plat::ViewController> controller() const {
        if (table_) return table_;
        return strip_;
    }

    // Placed as its window places it: a column at the left (landscape), a strip across the top.
    void placeIn(plat::View& on) const {
        // With a screen 700 wide and a scale of 1, the column starts at 350 - 300 = 50 and is 100
        // wide.
        const plat::Rect screen = plat::Screen::main().bounds();
        if (isLandscape(look_)) {
            const double f = scaling::landscapeScale();
            list()->setFrame({screen.width() / 2 - 300 * f, 40 * f, 100 * f, 290 * f});
        } else {
            // A margin of 10 on either side: 414 wide at scale 1 leaves a strip of 394.
            const double f = scaling::portraitScale();
            list()->setFrame({10 * f, 80 * f, screen.width() - 20 * f, 45 * f});
        }
        on.addSubview(list());
        list()->layoutIfNeeded();
    }

    // Lays the list out first, so pending changes are in the cells. A table is not scrolled: a row
    // it gives no cell for comes back as an empty entry.
    EntryView entry(long index) const {
        list()->layoutIfNeeded();
        EntryView out;
        const plat::IndexPath path{0, index};
        if (table_) {
            auto cell = std::dynamic_pointer_cast<KXJHTableEntry>(table_->tableView()->cellForRowAtIndexPath(path));
            if (!cell) return out;
            out = {cell, cell->bgImage(), cell->menuLabel(), cell->hintImage(), cell->isSelected()};
        } else {
            // A tab out of sight is brought into it first, as the player's drag would.
            auto view = strip_->collectionView();
            const plat::Rect frame = view->frameForItemAtIndexPath(path);
            // A tab partly in sight is scrolled too. The jump is not animated and is laid out at
            // once, so the cell can be asked for next; reading an entry can therefore move the
            // strip.
            if (!view->bounds().contains(frame)) {
                view->scrollRectToVisible(frame, false);
                view->layoutIfNeeded();
            }
            auto cell = std::dynamic_pointer_cast<KXJHStripEntry>(view->cellForItemAtIndexPath(path));
            if (!cell) return out;
            out = {cell, cell->bgImage(), cell->menuLabel(), cell->hintImage(), cell->isSelected()};
        }
        return out;
    }
    // The index the list view shows selected.
    std::optional<long> shownSelection() const {
        auto path = table_ ? table_->tableView()->indexPathForSelectedRow()
                           : strip_->collectionView()->indexPathForSelectedItem();
        // Nothing selected is nullopt, distinct from index 0.
        if (!path) return std::nullopt;
        return path->row;
    }

private:
    Look look_;
    std::shared_ptr<KXJHMenuTableController> table_;
    std::shared_ptr<KXJHMenuStrip> strip_;
};

class MenuTest : public test::EnvTest {
protected:
    void SetUp() override { test::PropsWorld::useServer(sim_.url("/props"), "props-menus-test"); }
    // Lets the window host go while the simulator and `world_` still exist; members are destroyed
    // in reverse order, so `world_` would otherwise go before it.
    void TearDown() override { host_.reset(); }

    void stage(Look look) {
        // The old host goes before the animator and the application are reset, and the new one is
        // made after the screen has its size and orientation.
        host_.reset();
        plat::Animator::shared().resetForTesting();
        plat::Application::shared().resetForTesting();
        test::UiDriver::setScreen(
            kWidePhone, 2,
            isLandscape(look) ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait);
        host_ = std::make_unique<test::PropsWindowHost>();
    }
    // Needs stage() or show() first; until then there is no host.
    std::shared_ptr<plat::Window> window() const { return host_->window(); }

    // The simulator's red-dot list from now on.
    void setRedDots(const plat::Json& list) {
        sim_->withState([&](plat::Json& state) { state["props"]["redlist"] = list; });
    }
    std::size_t redDotRequests() {
        // Counts over the whole request log, so a test of one step compares the numbers before and
        // after it.
        std::size_t n = 0;
        for (const auto& request : sim_->requests())
            n += request.path == "/props/boot/redlist";
        return n;
    }

    // A menu on the window with the role, recording its selections.
    std::unique_ptr<Menu> show(Look look) {
        stage(look);
        auto menu = std::make_unique<Menu>(look);
        // Set before the role, so a selection made while the role is taken in is recorded as well.
        // Item "7" at index 2 is written "7@2". The block holds `this`, so the menu must not
        // outlive the fixture, and a second show() adds to the same vector.
        menu->contract().setCellMenuSelectedBlock([this](const std::shared_ptr<KXJHMenuItem>& item, long index) {
            selections.push_back(item->menu_id + "@" + std::to_string(index));
        });
        menu->placeIn(*window());
        menu->contract().setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
        return menu;
    }

    test::UiDriver ui;
    test::OperatorSimServer sim_;
    std::unique_ptr<test::PropsWindowHost> host_;
    std::vector<std::string> selections;
    test::PropsWorld world_;
};

}  // namespace menus_test
