// The web pay page in the real engine against the simulator's checkout: the official WeChat
// checkout is asked for with its "Referer" (and refused without it), the page pays, and the page
// goes back to its owner on back and when the application becomes active again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/core/tn_pay_api.h"
#include "account/pay/tn_web_pay_vc.h"
#include "account_server.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop_life_cycle.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/account_world.h"
#include "support/operator_sim_fixture.h"
#include "support/webkit_fixture.h"

namespace {

using plat::shell::testing::Engine;

constexpr const char* kReferer = "127.0.0.1://";

class WebPayEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::shared();
        clock_.emplace();
        ASSERT_TRUE(world_.writeGameIds());
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        auto settings = AccountSettings::load();
        ASSERT_TRUE(settings.ok());
        settings->baseAddress = sim.url(std::string("/account") + std::string(opsim::kAccountBasePath));
        settings->wechatReferer = kReferer;
        AccountSettings::setCurrentForTesting(settings.value());
        sim->withState([](opsim::Json& state) { state["account"]["wechatReferer"] = kReferer; });
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        nav = std::make_shared<plat::NavigationController>(std::make_shared<plat::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        page.reset();
        nav.reset();
        window.reset();
        Engine::shared().drain();
    }

    // A WeChat order's checkout address from the simulator.
    std::string wechatCheckout() {
        TNPayOrder order;
        order.money = "6";
        order.realMoney = "6";
        order.orderNumber = "CP-1";
        order.discount = "1.00";
        std::string url;
        bool done = false;
        TNPayAPI::doWxPayWithMoney(
            order, "wxh5/h5pay",
            [&](std::shared_ptr<NotifyServer> answer) {
                url = plat::describe(answer->url);
                done = true;
            },
            [&](std::optional<std::string>) { done = true; });
        EXPECT_TRUE(Engine::shared().runUntil([&] { return done; }, "order"));
        return url;
    }
    void show(const std::string& url, bool isGFWXH5) {
        page = std::make_shared<TNWebPayVC>();
        page->setUrl(url);
        page->setIsGFWXH5(isGFWXH5);
        page->setTitle("微信支付");
        page->setWebViewCallBack([this](TNWebPayVC& returned) {
            EXPECT_EQ(&returned, page.get());
            ++returns;
        });
        nav->pushViewController(page, false);
    }
    std::string waitForBody(const std::string& part) {
        std::string body;
        EXPECT_TRUE(Engine::shared().runUntil(
            [&] {
                auto text = Engine::shared().evaluate(*page->webView(), "document.body ? document.body.innerText : ''");
                body = text.ok() && text->is_string() ? text->get<std::string>() : std::string();
                return body.find(part) != std::string::npos;
            },
            "page with " + part))
            << body;
        return body;
    }
    std::vector<opsim::SimRequest> checkoutRequests() {
        std::vector<opsim::SimRequest> out;
        for (auto& request : sim->requests()) {
            if (request.route == "/sdkapicoupon2/pay/page") out.push_back(std::move(request));
        }
        return out;
    }

    test::OperatorSimServer sim;
    // The page's 60 s load time-out is not what these tests are about: a crowded machine's engine
    // can take longer than that to bring a page.
    std::optional<plat::shell::testing::VirtualClock> clock_;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::NavigationController> nav;
    std::shared_ptr<TNWebPayVC> page;
    int returns = 0;
    test::AccountWorld world_;
};

TEST_F(WebPayEngineTest, OfficialWeChatCheckoutCarriesItsRefererPaysAndReturns) {
    const std::string url = wechatCheckout();
    ASSERT_NE(url.find("/pay/page?order="), std::string::npos) << url;
    show(url, true);
    waitForBody("确认支付");
    EXPECT_TRUE(Engine::shared().runUntil([&] { return !page->avi()->isAnimating(); },
                                          "the finished load stops the indicator"));
    const auto requests = checkoutRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().header("Referer"), kReferer);
    EXPECT_EQ(requests.back().method, "GET");

    ASSERT_TRUE(Engine::shared().evaluate(*page->webView(), "document.getElementById('pay').click(); 1").ok());
    waitForBody("支付成功");
    const auto orders = sim->withState([](opsim::Json& state) { return state["account"]["orders"]; });
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders.back()["status"], "1");

    // Back hands the page to its owner; the page stays until the owner pops it.
    page->popAction();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(nav->topViewController(), page);

    // Leaving for the wallet and coming back (the desktop's focus) hands it over again.
    plat::DesktopLifeCycle life(plat::Application::shared());
    life.handedOff();
    life.focusChanged(false);
    EXPECT_EQ(returns, 1) << "leaving is not a return";
    life.focusChanged(true);
    EXPECT_EQ(returns, 2);
}

TEST_F(WebPayEngineTest, WithoutTheRefererTheWeChatCheckoutRefuses) {
    show(wechatCheckout(), false);
    waitForBody("商家参数格式有误");
    const auto requests = checkoutRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_FALSE(requests.back().header("Referer").has_value());
}

}  // namespace
