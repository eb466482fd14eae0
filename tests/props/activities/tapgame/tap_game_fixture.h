/*
 * Seeds activity 20 and the server side of the tap game, then drives the page by taps and the
 * virtual clock. A test opens the window with openGame or openFresh, and startGame carries it
 * through confirmation and start request to the start countdown; from there the test advances the
 * clock itself. Page gives both orientations one set of accessors. page() searches the tree on
 * each call, whereas a kept Page holds its view and can still read a game that has gone off
 * screen.
 */
#pragma once
// The tap game pages in the gift windows against the simulator's props server: six tiers with 30
// active, two chances, the end answering the multiplier 3, online and recharge rules of every
// status.
#include "kit/overlay.h"
#include "platform/ui/image.h"
#include "props/activities/tapgame/tap_game_pages.h"
#include "props/activities/tapgame/tap_game_pops.h"
#include "props/core/countdown.h"
#include "props/frame/rule_tip_pops.h"
#include "support/overlay_double.h"
#include "support/windows_fixture.h"

namespace tap_game_test {

using windows_test::Form;

// The tier "30" is text on purpose beside numeric ones and still matches select_money 30. The
// chances the page shows come from the simulator's tap state, not from nums here. In the raw
// string \n stays a JSON escape, which the parser turns into a line break.
inline plat::Json tapMenu() {
    return plat::Json::parse(R"({
        "id": "20", "title": "无限刷充", "menu_id": "20", "rule_1": "活动期间点击充值档位，按倍数返还充值金额",
        "day_gift_get": 0, "menu_info": {"config": {
        "nums": 0, "money_list": [6, "30", 98, 198, 328, 648], "select_money": 30,
        "rules": "1. 每次游戏消耗一次刷充机会\n2. 倒计时结束后点击充值档位5秒\n3. 返利以邮件发放",
        "online_time_rules": [{"online_times": 30, "get_nums": 2, "is_get": 1},
                              {"online_times": 60, "get_nums": 1, "is_get": 2},
                              {"online_times": 120, "get_nums": 3, "is_get": 0}],
        "pay_rules": [{"total_money": 100, "get_nums": 1, "is_get": 1},
                      {"total_money": 500, "get_nums": 2, "is_get": 3}]}}
    })");
}

class TapGameTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHRegisterTapGamePages();
        // The countdown is a shared instance, so timers of an earlier test would otherwise run on
        // into this one.
        KXJHCountdown::resetForTesting();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
        sim_->withState([](opsim::Json& state) {
            state["props"]["menus"]["20"] = tapMenu();
            // A start is refused while running is true, so it begins false. With tier 30 the
            // multiplier "3" makes a win of 90.
            state["props"]["tap"] = {{"claimable", 0}, {"chances", 2}, {"running", false}, {"multiplier", "3"}};
        });
    }
    void TearDown() override {
        KXJHCountdown::resetForTesting();
        KXJHOverlay::resetForTesting();
        WindowsTest::TearDown();
    }
    // Edit before the window opens: the page shows the config it last loaded.
    void editConfig(const std::function<void(opsim::Json& config)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["menus"]["20"]["menu_info"]["config"]); });
    }
    void editTap(const std::function<void(opsim::Json& tap)>& edit) {
        sim_->withState([&](opsim::Json& state) { edit(state["props"]["tap"]); });
    }
    // The gift window of `form` over activity 20, bound.
    void openGame(Form form) {
        open(form, {"20"});
        // The test on page() must come first, because model() on an empty Page would dereference a
        // null pointer.
        ASSERT_TRUE(env.runUntil([&] { return page() && page().model(); }, std::chrono::seconds(30), "bound"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
    // The page on screen, either orientation, through what both share.
    struct Page {
        std::shared_ptr<KXJHTapGamePage<KXRightViewCell>> landscape;
        std::shared_ptr<KXJHTapGamePage<KXPorContentGiftCell>> portrait;
        explicit operator bool() const { return landscape || portrait; }
        KXJHActivityPageCell& cell() const {
            // The two page types are unrelated template instances, so one branch is cast to their
            // common base to give the conditional a single type.
            return landscape ? static_cast<KXJHActivityPageCell&>(*landscape) : *portrait;
        }
        // Calls f on whichever page is set, landscape first. f is compiled for both types, so it
        // may use only members both have and must return the same type for each. Check the Page
        // with its bool operator before this or any accessor built on it.
        template <class F>
        auto with(F&& f) const {
            return landscape ? f(*landscape) : f(*portrait);
        }
        long step() const {
            return with([](auto& p) { return p.step(); });
        }
        bool isStart() const {
            return with([](auto& p) { return p.isStart(); });
        }
        long process() const {
            return with([](auto& p) { return p.process(); });
        }
        std::shared_ptr<KXJHInfiniteRechargeModel> model() const {
            return with([](auto& p) { return p.model(); });
        }
        std::shared_ptr<plat::View> tapTarget() const {
            return with([](auto& p) { return p.tapTarget(); });
        }
        std::shared_ptr<plat::View> selectedBtn() const {
            return with([](auto& p) { return p.selectedBtn(); });
        }
        std::vector<std::shared_ptr<KXJHInfiniteBtn>> tiles() const {
            return with([](auto& p) { return p.tiles(); });
        }
        std::shared_ptr<plat::ImageView> startImg() const {
            return with([](auto& p) { return p.startImg; });
        }
        std::shared_ptr<plat::ImageView> tipsImg() const {
            return with([](auto& p) { return p.tipsImg; });
        }
        std::shared_ptr<plat::ImageView> pointImg() const {
            return with([](auto& p) { return p.pointImg; });
        }
        std::shared_ptr<plat::ImageView> progressImg() const {
            return with([](auto& p) { return p.progressImg; });
        }
        std::shared_ptr<plat::Label> countLabel() const {
            return with([](auto& p) { return p.countLabel; });
        }
        std::shared_ptr<plat::Button> buyButton() const {
            return with([](auto& p) { return p.buyButton; });
        }
        std::shared_ptr<plat::Button> ruleBtn() const {
            return with([](auto& p) { return p.ruleBtn; });
        }
        // Scales design numbers as the page does, so that expected frames can be written in design
        // units.
        double s(double x) const { return cell().s(x); }
        plat::Rect s(const plat::Rect& r) const { return cell().s(r); }
    };
    // Empty while the window shows another activity, even if the game goes on.
    Page page() { return {ui.findOfClass<KXJHInfiniteRechargeCell>(), ui.findOfClass<KXJHPorInfiniteRechargeCell>()}; }
    std::string chances() { return page().countLabel()->attributedText().string(); }

    // A tap on the active tier as the player makes it (hit-testing decides where it lands).
    void tapTier() {
        // Needs an active tier, as tapTarget() is null without one. The tap lands at a screen
        // point, so layout comes first.
        ui.layout();
        ui.tap(*page().tapTarget());
        ASSERT_TRUE(env.runUntilIdle());
    }
    // Taps the active tier, confirms the start and waits for the start countdown to show.
    void startGame() {
        // Counted before the tap, so that the start of an earlier game cannot satisfy the wait
        // below. The page must be idle with a chance left; with none, the tap opens the chances
        // pop-up and no confirmation appears.
        const std::size_t starts = count("/infinitebrush/start");
        tapTier();
        auto tip = ui.findOfClass<KXJHPopTipsView>();
        ASSERT_TRUE(tip && tip->superview());
        ui.tap(*tip->sureBtn());
        ASSERT_TRUE(
            env.runUntil([&] { return count("/infinitebrush/start") > starts; }, std::chrono::seconds(30), "start"));
        // The request is counted before its answer has reached the page, hence a second wait for
        // the image.
        ASSERT_TRUE(
            env.runUntil([&] { return !page().startImg()->isHidden(); }, std::chrono::seconds(30), "countdown"));
        ASSERT_TRUE(env.runUntilIdle());
    }
    // The digit the countdown image shows, 0 for none.
    int countdownDigit() {
        // Finds the digit by comparing against each named image, and does not look at whether the
        // view is hidden; check that separately.
        const auto image = page().startImg()->image();
        for (int d = 1; d <= 6; ++d) {
            if (image && image == plat::Image::named("ZIDUDIRE.bundle/gifts/Infinite_start" + std::to_string(d)))
                return d;
        }
        return 0;
    }
    // A closed view may still be found or held somewhere, so only one with a superview counts as
    // shown.
    std::shared_ptr<KXJHInfiniteSuccessView> result() {
        auto view = ui.findOfClass<KXJHInfiniteSuccessView>();
        return view && view->superview() ? view : nullptr;
    }
    std::shared_ptr<KXJHInfiniteRechargePopView> chancesPop() {
        auto view = ui.findOfClass<KXJHInfiniteRechargePopView>();
        return view && view->superview() ? view : nullptr;
    }

    // A fresh world with the gift window of `form` over activity 20, the menu first edited by `edit`.
    void openFresh(Form form, const std::function<void(opsim::Json& config)>& edit = {}) {
        // The edit has to fall between these steps: into the new world, yet before the page loads
        // its config.
        freshWorld();
        if (edit) editConfig(edit);
        openGame(form);
    }
    // The page's events from now on ("type:text"), passed on to the window as before.
    void recordEvents() {
        auto& cell = page().cell();
        // The window's handler is taken before it is replaced, so the recorder can pass events on
        // to it. Recording covers only the page now shown, and a second call on it would note each
        // event twice. Data that is not a string is noted as "?", while a started game gives
        // "1:20".
        auto window = cell.eventHandlerBlock();
        cell.setEventHandlerBlock([this, window](long type, const KXJHCellEventData& data) {
            const auto* text = std::get_if<std::string>(&data);
            events_.push_back(std::to_string(type) + ":" + (text ? *text : std::string("?")));
            if (window) window(type, data);
        });
    }

    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
    // Nothing here empties this between worlds, so a test that loops over forms clears it itself.
    std::vector<std::string> events_;
};

}  // namespace tap_game_test
