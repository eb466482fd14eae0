/*
 * Gives tests a signed-in player, a window and a fake wallet, so that they can drive the coin
 * top-up page from tap to credited balance. SetUp seeds the balance and registers the scenes;
 * open() relies on both, presenting the page and waiting for its balance label to fill. An Alipay
 * order reaches the handler from installWallet(), which may settle it in the simulator's state and
 * then passes the result back through TNPayPlug. Tests judge the outcome by the page's views, the
 * recorded requests and coins().
 */
#pragma once
// The platform-coin top-up against the simulator's account server: the player signed in with 120
// coins, a white key window whose root page presents the page in its navigation controller, and
// the stand-in wallet that pays or refuses every order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_sim_fixture.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/pay/alipay_client.h"
#include "account/pay/tn_pay_plug.h"
#include "account/pay/tn_su_ptb_vc.h"
#include "account/pay/tn_web_pay_vc.h"
#include "account_topup_routes.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/recording_web_view.h"
#include "support/ui_driver.h"

namespace top_up_test {

inline constexpr const char* kAlipayRoute = "/sdkapicoupon2/Alipay/alipay";
inline constexpr const char* kWxRoute = "/sdkapicoupon2/Wxh5ptb/wxpay";
inline constexpr const char* kBalanceRoute = "/sdkapicoupon2/Ttbpay/getTTB";

// Compares pixels rather than pointers, so two separate loads of one picture match. A missing
// image or bitmap gives false, even when both sides lack one.
inline bool sameImage(const std::shared_ptr<plat::Image>& a, const std::shared_ptr<plat::Image>& b) {
    return a && b && a->bitmap() && b->bitmap() && a->bitmap()->pixels == b->bitmap()->pixels;
}

class TopUpTest : public test::AccountSimTest {
protected:
    bool usesKeyring() const override { return false; }

    void SetUp() override {
        test::AccountSimTest::SetUp();
        // Transitions finish at once, so tests need no time for presenting or pushing; TearDown
        // sets this shared switch back to false.
        plat::Animator::setCompletesImmediately(true);
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        TNPayPlug::resetForTesting();
        AlipayClient::slot().install(std::make_shared<DesktopAlipayClient>());
        TNUserCentre::registerScenes();
        TNSuPtbVC::registerScene();
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->setBackgroundColor(plat::Color::whiteColor());
        root = std::make_shared<plat::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        setCoins(120);
        env.runUntilIdle();
    }
    void TearDown() override {
        // The wallet handler captures this fixture, so it must not stay registered after the
        // fixture is gone.
        plat::Application::shared().unregisterURLHandler("alipay");
        TNPayPlug::resetForTesting();
        AlipayClient::slot().reset();
        nav.reset();
        root.reset();
        window.reset();
        plat::Animator::setCompletesImmediately(false);
    }

    void setCoins(std::int64_t coins) {
        sim_->withState(
            [&](plat::Json& state) { opsim::seededAccountState(state)["accounts"]["player01"]["ptb"] = coins; });
    }
    // Reads the server's figure, not the page's label; -1 means the balance is absent or not an
    // integer.
    std::int64_t coins() {
        return sim_->withState([](plat::Json& state) {
            return plat::asInt64(plat::findKey(opsim::seededAccountState(state)["accounts"]["player01"], "ptb"))
                .value_or(-1);
        });
    }

    // The page in its own navigation controller, presented, with its first balance shown.
    std::shared_ptr<TNSuPtbVC> open() {
        auto page = std::dynamic_pointer_cast<TNSuPtbVC>(
            DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, TNSuPtbVC::kSceneIdentifier));
        nav = std::make_shared<TNNavigationController>(page);
        nav->setModalPresentationStyle(plat::ModalPresentationStyle::FullScreen);
        root->presentViewController(nav, true);
        waitUntil([&] { return !page->ptbL()->text().empty(); }, "first balance");
        return page;
    }
    std::vector<opsim::SimRequest> requestsTo(const std::string& route) {
        std::vector<opsim::SimRequest> out;
        for (auto& request : sim_->requests()) {
            if (request.route == route) out.push_back(std::move(request));
        }
        return out;
    }
    // ASSERT_TRUE leaves only this helper. After a timeout the failure is recorded but the calling
    // test goes on, so callers check again before using back() or a pointer.
    void waitUntil(const std::function<bool()>& done, const char* what) {
        ASSERT_TRUE(env.runUntil(done, std::chrono::seconds(30), what));
    }
    bool shows(const std::shared_ptr<TNSuPtbVC>& page, const char* text) const {
        return ui.findByText(text, page->view().get()) != nullptr;
    }
    // The wallet pays (or not) every order with `status`; a paid one is settled on the server as
    // the wallet's notice would.
    void installWallet(const std::string& status) {
        plat::Application::shared().registerURLHandler(
            "alipay", {[this, status](const std::string& url) {
                const auto request = DesktopAlipayClient::readWalletURL(url);
                if (!request) return false;
                walletOrders.push_back(request->orderString);
                // The order is settled before the result goes out, so a balance read prompted by
                // the result already includes the coins.
                if (status == "9000") payOrderOf(request->orderString);
                const std::string back =
                    DesktopAlipayClient::resultURL(request->fromScheme, {{"resultStatus", status}, {"memo", ""}});
                // Queued rather than called directly, so the result reaches the plug after this
                // handler has returned, not while the URL is still being opened.
                plat::mainQueue().async([back] { TNPayPlug::sharedInstance().handleOpenURL(back); });
                return true;
            }});
    }
    void payOrderOf(const std::string& orderString) {
        // 13 is the length of "out_trade_no=". In "a=1&out_trade_no=X7&b=2" from is 4 + 13 = 17
        // and the next '&' is at 19, which gives "X7". When the id comes last, find returns npos
        // and substr stops at the end of the string.
        const auto from = orderString.find("out_trade_no=") + 13;
        const std::string id = orderString.substr(from, orderString.find('&', from) - from);
        sim_->withState(
            [&](plat::Json& state) { EXPECT_TRUE(opsim::payAccountOrder(opsim::seededAccountState(state), id)); });
    }

    test::RecordingWebViewFactory webViews;
    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> root;
    std::shared_ptr<TNNavigationController> nav;
    std::vector<std::string> walletOrders;
};

}  // namespace top_up_test
