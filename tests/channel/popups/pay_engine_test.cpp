// The web pay sheet's hidden page in the real engine against the simulator: "/pay/index" loads,
// its WeChat checkout navigation is rewritten with the "Referer" and the return marker, and the
// wallet addresses reach the application's open-URL.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "channel/channel_settings.h"
#include "channel/popups/pay_view.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/webkit_fixture.h"

namespace {

using plat::shell::testing::Engine;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

class PayEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::shared();
        clock_.emplace();
        SKXJHChannelSettings settings{sim.url("/channel"), sim.url("/zone/kexo.php"), kKey};
        settings.wechatCheckoutURL = sim.url("/wxpay/cgi-bin/mmpayweb-bin/checkmweb");
        SKXJHChannelSettings::setForTesting(settings);
        sim->withState([](opsim::Json& state) { state["channel"] = {{"signKey", kKey}}; });
        auto& app = plat::Application::shared();
        for (const char* scheme : {"weixin", "alipay"}) {
            app.registerURLHandler(scheme, {[this](const std::string& url) {
                                                wallets.push_back(url);
                                                return true;
                                            },
                                            true});
        }
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        sheet.reset();
        window.reset();
    }

    test::OperatorSimServer sim;
    // The checkout's 30 s load time-out is not what this test is about: a crowded machine's engine
    // can take longer than that to bring the page.
    std::optional<plat::shell::testing::VirtualClock> clock_;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<KXJHPayView> sheet;
    std::vector<std::string> wallets;
    test::ChannelWorld world_;
};

TEST_F(PayEngineTest, CheckoutIsRewrittenAndWalletAddressesReachTheApplication) {
    struct Case {
        const char* wallet;
        bool left;
        std::string opened;  // the start of the address the wallet gets
    };
    const Case cases[] = {
        {"WeChat", true, "weixin://wap/pay?prepayid%3Dwx" + std::string("O-7")},
        {"Alipay", false, "alipay://alipayclient/?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wallet);
        wallets.clear();
        sim->clearRequests();
        sheet = KXJHPayView::create();
        sheet->binGoodname("钻石", "6", "O-7");
        sheet->show();
        if (c.left) {
            sheet->tapLeftImg();
        } else {
            sheet->tapRightImg();
        }
        // Under a loaded machine the engine may take a while to start its web process.
        ASSERT_TRUE(Engine::shared().runUntil([&] { return !wallets.empty(); }, "wallet address"));
        EXPECT_EQ(wallets[0].rfind(c.opened, 0), 0u) << wallets[0];

        const auto requests = sim->requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].path, "/channel/pay/index");
        EXPECT_EQ(requests[0].param("order_id"), "O-7");
        EXPECT_EQ(requests[0].param("pay_type"), c.left ? "2" : "1");
        if (c.left) {
            // The merchant page's own return address never reached the checkout: only the rewrite did.
            ASSERT_EQ(requests.size(), 2u);
            const auto& checkout = requests[1];
            EXPECT_EQ(checkout.path, "/wxpay/cgi-bin/mmpayweb-bin/checkmweb");
            EXPECT_EQ(checkout.header("Referer"), sim.url("/channel"));
            EXPECT_EQ(checkout.param("redirect_url"), "127.0.0.1");
            EXPECT_EQ(checkout.param("prepay_id"), "wxO-7");
            const std::string marker = "redirect_url=127.0.0.1";
            EXPECT_EQ(checkout.query.substr(checkout.query.size() - marker.size()), marker);
        } else {
            EXPECT_EQ(requests.size(), 1u);
            EXPECT_NE(plat::percentDecode(wallets[0], false).find(R"("fromAppUrlScheme":"127.0.0.1")"),
                      std::string::npos)
                << wallets[0];
        }
        sheet->dissmiss();
        Engine::shared().drain();
    }
}

}  // namespace
