// The daily free gift of a page against the simulator's props server on loopback: a tap claims
// it for the page's menu and role, the page takes the claimed art, shows the reward pop-up with
// the claimed items and sends cell event 1 with its menu id; a refused or lost claim is told and
// sends nothing; a "200" listing no prize is no claim; a second tap while one is unanswered sends
// nothing; an answer that comes as its player signs out acts on nothing.
#include <gtest/gtest.h>

#include <atomic>

#include "kit/overlay.h"
#include "platform/dispatch/session.h"
#include "platform/net/url_session.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/frame/common_gift_view.h"
#include "props/frame/props_button.h"
#include "props/requests/request_blocks.h"
#include "support/frame_fixture.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"

namespace frame_test {
namespace {

class DayGift : public FrameTest {
protected:
    void SetUp() override {
        stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
        KXJHOverlay::install(overlay_);
        auto settings = KXJHPropsSettings::load();
        settings.serverBaseURL = sim_.url("/props");
        KXJHPropsSettings::setForTesting(settings);
        KXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "props-frame-test"));
        KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXOnlineWelfareCell", {8});
    }
    void TearDown() override {
        KXJHNetworkManager::setSessionForTesting(nullptr);
        KXJHPropsSettings::resetForTesting();
        KXJHOverlay::resetForTesting();
        FrameTest::TearDown();
    }

    // The page of "8" in a landscape gift table, as a window shows it, with its events recorded.
    std::shared_ptr<ContractPage<KXRightViewCell>> showPage(std::int64_t dayGiftGet) {
        controller_ = std::make_shared<KXJHRightBaseController>();
        controller_->setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
        controller_->setEventHandlerBlock([this](long type, const KXJHCellEventData& data) {
            events_.emplace_back(type, std::holds_alternative<std::string>(data) ? std::get<std::string>(data) : "?");
        });
        auto table = controller_->tableView();
        table->setFrame({0, 0, 600, controller_->rowHeight()});
        window()->addSubview(table);
        controller_->bindViewWithEvent("8", giftData("8", 1, dayGiftGet), 0);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<ContractPage<KXRightViewCell>>(table->cellForRowAtIndexPath({0, 0}));
    }

    // Taps the gift button and waits for the answer to be handled.
    void tapAndSettle(KXJHActivityPageCell& page) {
        const std::size_t before = sim_->requestCount();
        ui.tap(*page.dayGiftImage());
        ASSERT_TRUE(env.runUntil([&] { return sim_->requestCount() > before; }, std::chrono::seconds(30), "claim"));
        env.runUntilIdle();
    }

    test::OperatorSimServer sim_;
    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
    std::shared_ptr<KXJHRightBaseController> controller_;
    std::vector<std::pair<long, std::string>> events_;
};

TEST_F(DayGift, AClaimIsToldTakenAndRefreshesThePage) {
    auto page = showPage(0);
    ASSERT_TRUE(page);
    auto button = page->dayGiftImage();
    EXPECT_EQ(button->currentBackgroundImage(), plat::Image::named("ZIDUDIRE.bundle/gifts/img_float_gift"));

    tapAndSettle(*page);
    ASSERT_FALSE(sim_->requests().empty());
    const auto request = sim_->requests().back();
    EXPECT_EQ(request.path, "/props/getprop/daymenu");
    EXPECT_EQ(request.param("menu_id"), "8");
    EXPECT_EQ(request.param("good_id"), "1");
    EXPECT_EQ(request.param("remarks"), "1");
    EXPECT_EQ(request.param("role_id"), "sr1");
    EXPECT_EQ(request.param("player_id"), "r1");

    // The reward pop-up with the claimed items, then the refresh.
    auto reward = ui.findOfClass<KXCommonGiftView>();
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->superview().get(), window().get());
    auto tiles = ui.findAllOfClass<KXJHPropsButton>(reward.get());
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->model()->mid, "2001");
    EXPECT_EQ(tiles[0]->model()->desc, "每日免费");
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{});
    EXPECT_EQ(events_, (std::vector<std::pair<long, std::string>>{{1, "8"}}));
    EXPECT_EQ(button->currentBackgroundImage(), plat::Image::named("ZIDUDIRE.bundle/mall/img_float_giftgeted"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->superview()->subviews().back(), button) << "brought to the front";

    // The window reloads on event 1: the entry now says taken, and the button stays off.
    controller_->bindViewWithEvent("8", giftData("8", 1, 1), 0);
    controller_->tableView()->layoutIfNeeded();
    EXPECT_FALSE(button->isUserInteractionEnabled());
}

// A refused claim is told; a lost one is told and reloads the entry, so a gift the server
// recorded no longer looks claimable. No reward is shown.
TEST_F(DayGift, ARefusedClaimIsToldAndALostOneReloadsTheEntry) {
    auto page = showPage(0);
    ASSERT_TRUE(page);
    tapAndSettle(*page);
    ASSERT_EQ(events_.size(), 1u);
    auto reward = ui.findOfClass<KXCommonGiftView>();
    ASSERT_TRUE(reward);
    ui.tap(*reward->sureBtn());
    env.runUntilIdle();
    EXPECT_FALSE(ui.findOfClass<KXCommonGiftView>());
    overlay_->clear();
    events_.clear();

    // Claimed already today: the server refuses; the transport tells its text, no event, art unchanged.
    auto again = showPage(0);
    ASSERT_TRUE(again);
    tapAndSettle(*again);
    EXPECT_EQ(sim_->requests().back().path, "/props/getprop/daymenu");
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"今日已领取"});
    EXPECT_FALSE(ui.findOfClass<KXCommonGiftView>());
    EXPECT_TRUE(again->dayGiftImage()->isEnabled());

    // The answer is lost (a page instead of it, or the connection dropped after the server
    // recorded the claim): told as lost, and the entry reloads.
    const std::vector<std::pair<long, std::string>> reload{{1, "8"}};
    for (auto fault : {opsim::Fault::httpStatus("/props/getprop/daymenu", 500),
                       opsim::Fault::dropConnection("/props/getprop/daymenu")}) {
        overlay_->clear();
        events_.clear();
        fault.times = 1;
        sim_->addFault(fault);
        tapAndSettle(*again);
        EXPECT_EQ(events_, reload);
        ASSERT_EQ(overlay_->toasts().size(), 1u);
        EXPECT_FALSE(overlay_->toasts()[0].empty());
        EXPECT_FALSE(ui.findOfClass<KXCommonGiftView>());
    }
}

TEST_F(DayGift, AnEmptyGiftIsNoClaimAndASecondTapWaitsForTheAnswer) {
    auto page = showPage(0);
    ASSERT_TRUE(page);
    auto button = page->dayGiftImage();
    const auto art = button->currentBackgroundImage();

    // "200" with nothing listed: the gift art stays live, no pop-up, no event, nothing told.
    auto empty = opsim::Fault::httpStatus("/props/getprop/daymenu", 200);
    empty.body = R"({"code": 200, "msg": "领取成功", "data": {"list": []}})";
    empty.contentType = "application/json";
    empty.times = 1;
    sim_->addFault(empty);
    tapAndSettle(*page);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(ui.findOfClass<KXCommonGiftView>());
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{});
    EXPECT_EQ(button->currentBackgroundImage(), art);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(page->claimGate()->isIdle()) << "the tap is answered";

    // Tapped twice while the answer is held: one claim, one pop-up, one event.
    auto held = opsim::Fault::delayed("/props/getprop/daymenu", std::chrono::milliseconds(300));
    held.times = 1;
    sim_->addFault(held);
    const std::size_t before = sim_->requestCount();
    ui.tap(*button);
    ASSERT_TRUE(env.runUntil([&] { return sim_->requestCount() > before; }, std::chrono::seconds(30), "claim"));
    ui.tap(*button);
    ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "answer"));
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(sim_->requestCount(), before + 1);
    EXPECT_EQ(ui.findAllOfClass<KXCommonGiftView>().size(), 1u);
    EXPECT_EQ(events_, (std::vector<std::pair<long, std::string>>{{1, "8"}}));
}

// The loading overlay's hide is the transport's first main-queue work for an answer, queued before
// the answer's blocks run: a sign-out there lands after the transport let the answer through and
// before the page's hop to the main queue runs.
class SignOutOnHide final : public KXJHOverlay {
public:
    void showProgress() override {}
    void dismissProgress() override {
        if (armed.exchange(false)) plat::SignInSession::end();
    }
    void showErrorToast(const std::string& text) override { toasts.push_back(text); }

    std::atomic<bool> armed{false};
    std::vector<std::string> toasts;  // main queue only
};

// The loader delivers on the main queue here, so the sign-out lands in that gap every time: a
// claim shows no reward and asks no reload, a refusal tells nothing (claimed already today, which
// the request layer tells, or a "400", which the transport tells).
TEST_F(DayGift, AnAnswerAsItsPlayerSignsOutActsOnNothing) {
    auto overlay = std::make_shared<SignOutOnHide>();
    KXJHOverlay::install(overlay);
    plat::URLSessionConfiguration onMain;
    onMain.delivery = plat::URLDelivery::MainQueue;
    KXJHNetworkManager::setSessionForTesting(plat::URLSession::create(onMain, "props-frame-test"));
    for (const std::string answer : {"claimed", "refused", "refused 400"}) {
        SCOPED_TRACE(answer);
        if (answer == "refused 400") {
            auto refusal = opsim::Fault::httpStatus("/props/getprop/daymenu", 200);
            refusal.body = R"({"code": 400, "msg": "次数不足", "data": null})";
            refusal.contentType = "application/json";
            refusal.times = 1;
            sim_->addFault(refusal);
        }
        events_.clear();
        auto page = showPage(0);
        ASSERT_TRUE(page);
        overlay->armed = true;
        tapAndSettle(*page);
        EXPECT_FALSE(overlay->armed) << "the answer came";
        EXPECT_TRUE(events_.empty());
        EXPECT_FALSE(ui.findOfClass<KXCommonGiftView>());
        EXPECT_EQ(overlay->toasts, std::vector<std::string>{});
        EXPECT_TRUE(page->claimGate()->isIdle());
    }
    EXPECT_EQ(sim_->requests().back().path, "/props/getprop/daymenu");
}

TEST_F(DayGift, TheBaseButtonDoesNothing) {
    // A page without a daily gift of its own (the base page of an id without a page).
    controller_ = std::make_shared<KXJHRightBaseController>();
    controller_->setEventHandlerBlock([this](long type, const KXJHCellEventData&) { events_.emplace_back(type, ""); });
    auto table = controller_->tableView();
    table->setFrame({0, 0, 600, controller_->rowHeight()});
    window()->addSubview(table);
    controller_->bindViewWithEvent("16", {}, 0);
    table->layoutIfNeeded();
    auto page = std::dynamic_pointer_cast<KXJHActivityPageCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(page);
    const std::size_t before = sim_->requestCount();
    page->dayGiftImage()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    env.runUntilIdle();
    EXPECT_EQ(sim_->requestCount(), before);
    EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace frame_test
