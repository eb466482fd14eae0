/*
 * Opens the mall windows against the simulator and records what they do. SetUp points the props
 * world at the simulator, fills in its activity data, then installs the delegate, the view
 * factory, the pop counter and the notification observer. A test calls open(), which stages the
 * screen, builds the window for a Form and waits for its first loads, and then sends cell events
 * or taps and reads the recorders. Load waits compare the simulator's request count with one taken
 * earlier, so that count has to be read before the action that causes the load.
 */
#pragma once
// The mall windows' tests: a window of any of the six classes made by the installed view factory
// and opened as the props façade opens it, against the simulator's props server, with the props
// façade's delegate recording the order texts and the scheduler's step counted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "props/core/tool.h"
#include "props/sdk/props_sdk.h"
#include "props/windows/gift_windows.h"
#include "props/windows/props_mall_windows.h"
#include "props/windows/windows_factory.h"
#include "support/frame_fixture.h"
#include "support/menus_fixture.h"
#include "support/operator_sim_fixture.h"
#include "support/props_world.h"

namespace windows_test {

using frame_test::role;

enum class Form { Gifts, PorGifts, Discount, PorDiscount, Mall, PorMall };

// The class name open() expects of the window it gets. There is no default case, so a compiler can
// warn when a new Form is not handled; the empty string after the switch is for a value outside
// the enum.
inline const char* formName(Form form) {
    switch (form) {
        case Form::Gifts:
            return kxjh_views::kGiftsLandscape;
        case Form::PorGifts:
            return kxjh_views::kGiftsPortrait;
        case Form::Discount:
            return kxjh_views::kDiscountLandscape;
        case Form::PorDiscount:
            return kxjh_views::kDiscountPortrait;
        case Form::Mall:
            return kxjh_views::kMallLandscape;
        case Form::PorMall:
            return kxjh_views::kMallPortrait;
    }
    return "";
}
inline bool isLandscape(Form form) { return form == Form::Gifts || form == Form::Discount || form == Form::Mall; }

using menus_test::items;

// Stands in for the host application: it keeps the order and recharge texts in arrival order and
// decides when a purchase ends.
class RecordingDelegate final : public KXPropsSDKDelegate {
public:
    // Each purchase ends as it arrives, unless a test holds it as an open sheet would.
    void props_order(const std::string& text, KXJHPurchase::Ended ended) override {
        orders.push_back(text);
        if (holdPurchases) {
            // The callback is moved out to the test, which has to call it for the purchase to end.
            // Set `holdPurchases` before the order arrives, since it is read only at that moment.
            held.push_back(std::move(ended));
        } else if (ended) {
            // Ends the purchase inside the props_order call itself, with false; an empty callback
            // is skipped.
            ended(false);
        }
    }
    bool holdPurchases = false;
    std::vector<KXJHPurchase::Ended> held;
    void props_rechargeCallBack(const std::string& text) override { recharges.push_back(text); }
    std::vector<std::string> orders;
    std::vector<std::string> recharges;
};

// Activity data the simulator answers with, beyond its defaults.
inline plat::Json menusState() {
    // The entries differ on purpose-relevant points: "4" has one tier with is_open 1 and one with
    // 0, "18" has no rule_1, and the list of "15" is a single object where the others have arrays.
    // The outer keys repeat each entry's id and menu_id.
    return plat::Json::parse(R"({
        "4": {"id": "4", "title": "黄金特权", "menu_id": "4", "rule_1": "黄金特权说明", "menu_info": {"list": [
              {"id": "41", "title": "黄金一档", "total_money": "98", "is_open": 1},
              {"id": "42", "title": "黄金二档", "total_money": "198", "is_open": 0}]}},
        "18": {"id": "18", "title": "大额礼包", "menu_id": "18", "menu_info": {"list": [
              {"id": "1", "good_id": "g18", "good_name": "大额一", "money": "648", "items": []}]}},
        "14": {"id": "14", "title": "赞助特权", "menu_id": "14", "rule_1": "赞助说明", "menu_info": {"list": [
              {"id": "1401", "title": "赞助一", "money": "30", "is_open": 0, "items": [], "free_items": []}]}},
        "15": {"id": "15", "title": "捉虫转盘", "menu_id": "15", "rule_1": "每日零点刷新捉虫次数",
               "menu_info": {"list": {"id": "1", "bugs_nums": 0, "rules": [], "items": []}}}
    })");
}

// The fixture behind the window tests. It holds one window at a time, and its recorders add up
// over the whole test, across several windows if a test opens them.
class WindowsTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        test::PropsWorld::useServer(sim_.url("/props"), "props-windows-test");
        // The activity data is in place before a test can open a window, so the first load already
        // sees it.
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"] = menusState();
            state["props"]["orders"] = opsim::Json::object();  // order numbers from P100001 again
        });
        KXPropsSDK::resetForTesting();
        // Set after the reset, on the instance the test will go on to use.
        KXPropsSDK::sharedInstance()->setDelegate(delegate_);
        KXJHMallViewFactory::install();
        KXJHTool::sharedInstance().popLogicHandler = [this] { ++pops_; };
        openObserver_ = plat::NotificationCenter::defaultCenter().addObserver(
            "KXPROPSOPENPROPSNotification",
            [this](const plat::Notification& n) { isopen_.push_back(plat::describeAt(n.userInfo, "isopen")); });
    }
    void TearDown() override {
        // Drops the fixture's hold on the window while the SDK and the base fixture's environment
        // are still there, then takes those down in turn.
        window_.reset();
        KXPropsSDK::resetForTesting();
        FrameTest::TearDown();
    }

    // Opens the form over `ids` at `index` as the façade does, then waits for both opening loads.
    std::shared_ptr<KXJHMallWindow> open(Form form, const std::vector<std::string>& ids, int index = 0) {
        const auto orientation =
            isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        // The screen is staged before the window is made, so the window is built and shown at its
        // final size and orientation. `catalogue_` therefore has to be set before open() is
        // called.
        if (catalogue_) {
            stageCatalogue(orientation);
        } else {
            stage(frame_test::kWidePhone, orientation);
        }
        // Read before the window is shown, because showing it starts the loads: with 2 requests
        // already logged, the wait below ends at 4.
        const std::size_t loads = count("/newmenu/index");
        auto& factory = *KXJHPropsViewFactory::sharedInstance();
        // Two close callbacks feed one list. The gift and discount windows pass a code, while the
        // mall windows' callback takes no argument and is recorded as 0, so the length of
        // `closes_` counts closings for all forms.
        auto code = [this](int c) { closes_.push_back(c); };
        auto plain = [this] { closes_.push_back(0); };
        std::shared_ptr<plat::View> view;
        switch (form) {
            case Form::Gifts:
            case Form::PorGifts: {
                // The gift forms open with show(), which takes no index, so `index` has no effect
                // on them.
                auto w = factory.makeGiftsView(isLandscape(form));
                w->setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
                w->setMenuGiftsInfo(items(ids));
                w->setPropsCloseBlock(code);
                w->show();
                view = w->propsView();
                break;
            }
            case Form::Discount: {
                // The two discount forms have a factory method each, where gifts and malls pass
                // the orientation as a flag. Their close setters differ in name as well, which is
                // why these cases are not merged.
                auto w = factory.makeDiscountView();
                w->setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
                w->setMenuGiftsInfo(items(ids));
                w->setCloseBlock(code);
                w->showWithIndex(index);
                view = w->propsView();
                break;
            }
            case Form::PorDiscount: {
                auto w = factory.makePorDiscountView();
                w->setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
                w->setMenuGiftsInfo(items(ids));
                w->setPropsCloseBlock(code);
                w->showWithIndex(index);
                view = w->propsView();
                break;
            }
            case Form::Mall:
            case Form::PorMall: {
                auto w = factory.makeMallView(isLandscape(form));
                w->setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
                w->setMenuHallInfo(items(ids));
                w->setCloseBlock(plain);
                w->showWithIndex(index);
                view = w->propsView();
                break;
            }
        }
        // The factory results have different types, so the window is kept through its common base;
        // the cast gives null if the view is not a KXJHMallWindow.
        window_ = std::dynamic_pointer_cast<KXJHMallWindow>(view);
        EXPECT_EQ(view->className(), formName(form));
        EXPECT_TRUE(env.runUntil([&] { return count("/newmenu/index") >= loads + 2; }, std::chrono::seconds(30),
                                 "both opening loads"));
        // The count shows only that the requests reached the simulator; running until idle lets
        // the work that follows them finish before the test looks at the window.
        env.runUntilIdle();
        return window_;
    }

    // Sends a cell event the way a page does: through the window's content controller.
    void send(long type, const KXJHCellEventData& data) {
        // Gift and mall frames each reach their controller through their own type, so both are
        // tried. With no window, or one of another kind, nothing is sent.
        if (auto gift = std::dynamic_pointer_cast<KXJHGiftFrameView>(window_)) {
            gift->contentController()->eventHandlerBlock()(type, data);
        } else if (auto mall = std::dynamic_pointer_cast<KXJHPropsMallFrame>(window_)) {
            mall->contentController()->eventHandlerBlock()(type, data);
        }
    }

    // A fresh world and set-up (the simulator keeps its log of requests): a case of a table
    // starts here.
    void freshWorld() {
        // The recorders are not cleared here or in SetUp, and the request log goes on too, so a
        // later case should compare with counts taken at its start rather than with zero.
        world_.restart();
        SetUp();
    }
    // Waits for the window to load its activity again after `loads` loads, and lays out.
    void reloadAfter(std::size_t loads) {
        // With `loads` at 2 this returns once a third request is logged. A failed ASSERT leaves
        // only this helper; the calling test runs on unless it checks for the failure.
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }

    // A page's events ("type:text") from now on, passed on to the window as before.
    void recordEvents(KXJHActivityPageCell& page) {
        // The old handler is captured before it is replaced, so the window still gets each event
        // after it is recorded. Calling this twice on one page wraps the wrapper and records each
        // event twice.
        auto window = page.eventHandlerBlock();
        page.setEventHandlerBlock([this, window](long type, const KXJHCellEventData& data) {
            // Only string data is written out: type 3 with "g18" is recorded as "3:g18", and any
            // other kind of data as "3:?".
            const auto* text = std::get_if<std::string>(&data);
            events_.push_back(std::to_string(type) + ":" + (text ? *text : std::string("?")));
            if (window) window(type, data);
        });
    }

    // Counts exact route matches over the whole log, earlier cases included, so it is most useful
    // as a difference between two calls.
    std::size_t count(const std::string& route) {
        std::size_t n = 0;
        for (const auto& r : sim_->requests())
            n += r.route == route ? 1 : 0;
        return n;
    }
    std::optional<opsim::SimRequest> lastRequest(const std::string& route) {
        std::optional<opsim::SimRequest> found;
        // No early exit: each match replaces the one before, leaving the newest. The result is a
        // copy, and empty when the route was not requested.
        for (const auto& r : sim_->requests())
            if (r.route == route) found = r;
        return found;
    }

    test::OperatorSimServer sim_;
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::shared_ptr<KXJHMallWindow> window_;
    std::vector<int> closes_;
    std::vector<std::string> isopen_;
    int pops_ = 0;
    bool catalogue_ = false;           // on the screen catalogue's device
    std::vector<std::string> events_;  // what `recordEvents` saw
    plat::NotificationObserver openObserver_;
    test::PropsWorld world_;
};

}  // namespace windows_test
