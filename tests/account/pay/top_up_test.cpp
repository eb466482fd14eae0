// The platform-coin top-up against the simulator's account server: the page as it opens, the
// amounts it sends or refuses, the two pay ways (the stand-in wallet answering for Alipay, the
// checkout page for WeChat) with the balance read again, and the personal page's entry.
#include <gtest/gtest.h>

#include "top_up_fixture.h"

namespace pay_top_up_test {

using namespace top_up_test;
class TopUp : public TopUpTest {};

TEST_F(TopUp, OpensOnTenWithAlipayAndTheServersBalance) {
    auto page = std::dynamic_pointer_cast<TNSuPtbVC>(
        DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, TNSuPtbVC::kSceneIdentifier));
    ASSERT_TRUE(page);
    (void)page->view();
    // The view is loaded but env has not run since, so this catches a placeholder such as 0 shown
    // before the server has answered.
    EXPECT_EQ(page->ptbL()->text(), "") << "empty until the balance is known";
    page.reset();

    page = open();
    EXPECT_EQ(page->ptbL()->text(), "120");
    EXPECT_EQ(page->navigationItem().title, "平台币充值");
    EXPECT_EQ(page->money(), "10");
    EXPECT_EQ(page->priceBtn(), page->priceButton(10));
    // The presets carry the tags 10 to 15, which are not their amounts: other tests here tie 11 to
    // 30 yuan, 13 to 100 and 14 to 500. Only the chosen one may have the highlighted border.
    for (long tag = 10; tag < 16; ++tag) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(page->priceButton(tag)->layer().borderColor(),
                  tag == 10 ? UIColorRQExtention::colorWithHexString("#6137E7") : plat::Color::rgb255(220, 220, 220));
    }
    EXPECT_EQ(page->nowBtn(), page->alipayBtn());
    EXPECT_TRUE(page->alipayBtn()->isSelected());
    EXPECT_TRUE(page->isLayout());
    // No exchange rate the server did not give.
    for (const auto& label : test::UiDriver().findAllOfClass<plat::Label>(page->view().get())) {
        EXPECT_EQ(label->text().find("1元="), std::string::npos) << label->text();
    }
    ASSERT_FALSE(requestsTo(kBalanceRoute).empty());
    const auto balance = opsim::readAccountRequest(requestsTo(kBalanceRoute).back()).params;
    // "b" names the player; "z" is the application id, which the next test takes away.
    EXPECT_EQ(balance["b"], "player01");
    EXPECT_TRUE(balance.contains("z"));
}

// Both balance requests (the page's opening and the one after a payment) leave an absent
// application id out rather than sending it empty.
TEST_F(TopUp, TheBalanceRequestsLeaveAnAbsentValueOut) {
    ASSERT_TRUE(world_.writeGameIds(false));
    ShareVale::sharedInstance()->setAppID(std::nullopt);
    auto page = open();
    // Asks for the balance as a finished payment would, without placing an order; the opening
    // request plus this one make the two awaited below.
    page->doCheckPtb();
    waitUntil([&] { return requestsTo(kBalanceRoute).size() == 2; }, "balance read again");
    for (const auto& request : requestsTo(kBalanceRoute)) {
        const auto sent = opsim::readAccountRequest(request).params;
        // Comparing the whole key list catches a "z" sent with an empty value, which a check of
        // its contents could miss.
        EXPECT_EQ(keysOf(sent), std::vector<std::string>{"b"}) << sent.dump();
    }
}

TEST_F(TopUp, TypedAmountsAreSentWithOneDecimalOrRefused) {
    installWallet("6001");
    auto page = open();
    struct Case {
        const char* typed;
        const char* sent;                // null: refused with "请输入有效金额" and nothing sent
        const char* toast = "取消充值";  // the answer to a sent order
    };
    // Amounts are rounded half up to one decimal, in decimal: 1.15 gives 1.2, although the nearest
    // double lies just below 1.15 and would round to 1.1. An amount that rounds to zero is refused
    // (0.04) while 0.05 goes out as 0.1, and a third decimal is refused outright (1.234).
    // 123456789 passes the page's own check and is turned down only in the answer to the order.
    const Case cases[] = {
        {"12", "12.0"},     {"12.34", "12.3"},  {"1.15", "1.2"},  {"12.35", "12.4"},
        {"0.05", "0.1"},    {"9.9", "9.9"},     {".5", "0.5"},    {"123456789", "123456789.0", "金额错误"},
        {"1.2.3", nullptr}, {".", nullptr},     {"0", nullptr},   {"0.04", nullptr},
        {"0.00", nullptr},  {"1.234", nullptr}, {"12a", nullptr}, {"", nullptr},
        {"-5", nullptr},    {"1,5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        // Starting from an empty record makes the checks below speak for this case alone, not for
        // an order sent by an earlier one.
        sim_->clearRequests();
        page->priceF()->becomeFirstResponder();
        EXPECT_FALSE(page->priceBtn()) << "typing takes over from the preset";
        page->priceF()->setText(c.typed);
        page->doPay();
        if (c.sent == nullptr) {
            // Looked for straight after doPay() with no wait, so the page must refuse the amount
            // within the call itself.
            EXPECT_TRUE(shows(page, TNSuPtbVC::kInvalidAmount));  // before its fade ends
            // Gives an order sent by mistake the time to show up before the record is checked for
            // being empty.
            env.runUntilIdle();
            EXPECT_FALSE(plat::ProgressHUD::HUDForView(*page->view()));
            EXPECT_TRUE(requestsTo(kAlipayRoute).empty());
        } else {
            waitUntil([&] { return !requestsTo(kAlipayRoute).empty(); }, "order request");
            // Repeated because a timeout in waitUntil does not end the test, and back() on an
            // empty vector is undefined.
            ASSERT_FALSE(requestsTo(kAlipayRoute).empty());
            EXPECT_EQ(opsim::readAccountRequest(requestsTo(kAlipayRoute).back()).params["b"], c.sent);
            EXPECT_EQ(page->money(), c.sent);
            waitUntil([&] { return shows(page, c.toast); }, "answer");
        }
        // Several cases expect the same text, so a toast left over from this one would satisfy the
        // next one's check too early.
        env.advance(std::chrono::seconds(3));  // the toast goes
    }
}

TEST_F(TopUp, APresetTakesOverFromTheTypedAmount) {
    installWallet("6001");
    auto page = open();
    page->priceF()->becomeFirstResponder();
    page->priceF()->setText("77");
    EXPECT_EQ(page->priceButton(10)->layer().borderColor(), plat::Color::rgb255(220, 220, 220));
    // Tapping a preset must undo all of the typing state: the text is cleared, editing ends and
    // the border returns.
    ui.tap(*page->priceButton(14));
    EXPECT_EQ(page->priceF()->text(), "");
    EXPECT_FALSE(page->priceF()->isEditing());
    EXPECT_EQ(page->priceBtn(), page->priceButton(14));
    EXPECT_EQ(page->priceButton(14)->layer().borderColor(), UIColorRQExtention::colorWithHexString("#6137E7"));
    page->doPay();
    waitUntil([&] { return !requestsTo(kAlipayRoute).empty(); }, "order request");
    ASSERT_FALSE(requestsTo(kAlipayRoute).empty());
    // A preset goes out as a whole number, "500", whereas a typed amount always gets one decimal,
    // as 12 becomes "12.0".
    EXPECT_EQ(opsim::readAccountRequest(requestsTo(kAlipayRoute).back()).params["b"], "500");
}

TEST_F(TopUp, AlipayPaysInTheWalletAndTheBalanceIsReadAgain) {
    installWallet("9000");
    auto page = open();
    ui.tap(*page->priceButton(13));  // 100 yuan
    ui.tap(*page->payBtn());
    // Checked before env runs again, so the overlay has to go up within the tap, ahead of the
    // server's answer.
    EXPECT_TRUE(plat::ProgressHUD::HUDForView(*page->view())) << "overlay while the order runs";
    waitUntil([&] { return shows(page, "充值成功"); }, "wallet result");
    EXPECT_FALSE(plat::ProgressHUD::HUDForView(*page->view()));
    ASSERT_FALSE(requestsTo(kAlipayRoute).empty());
    const auto order = opsim::readAccountRequest(requestsTo(kAlipayRoute).back()).params;
    EXPECT_EQ(order["z"], "zfb");
    EXPECT_EQ(order["b"], "100");
    EXPECT_EQ(order["c"], "player01");
    ASSERT_EQ(walletOrders.size(), 1u);
    EXPECT_NE(walletOrders[0].find("total_amount=100"), std::string::npos) << walletOrders[0];
    // Ten coins are credited for each yuan: 120 + 100 × 10 = 1120.
    waitUntil([&] { return page->ptbL()->text() == "1120"; }, "balance read again");
    EXPECT_EQ(coins(), 1120);
    // One request from the opening and one after the payment; a third would mean that the result
    // was handled twice.
    EXPECT_EQ(requestsTo(kBalanceRoute).size(), 2u);
}

TEST_F(TopUp, AlipayRefusalsAndOtherResultsLeaveTheBalance) {
    auto page = open();
    struct Case {
        const char* wallet;  // null: the order is refused
        const char* toast;
    };
    const Case cases[] = {{"6001", "取消充值"}, {"4000", "充值失败"}, {nullptr, "账号不存在"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Removes the previous case's handler, so the refused order runs with no wallet
        // registered.
        plat::Application::shared().unregisterURLHandler("alipay");
        if (c.wallet) installWallet(c.wallet);
        // The name is changed while the page is open, so the order must take the player's name at
        // the time of paying. The server does not know "nobody" and refuses the order.
        ShareVale::sharedInstance()->setUserName(std::string(c.wallet ? "player01" : "nobody"));
        sim_->clearRequests();
        page->doPay();
        waitUntil([&] { return shows(page, c.toast); }, "message");
        env.runUntilIdle();
        EXPECT_FALSE(plat::ProgressHUD::HUDForView(*page->view()));
        EXPECT_TRUE(requestsTo(kBalanceRoute).empty()) << "not asked again";
        EXPECT_EQ(page->ptbL()->text(), "120");
        env.advance(std::chrono::seconds(3));
    }
    // The known player is restored first, so the failure below comes from the connection and not
    // from the name.
    ShareVale::sharedInstance()->setUserName(std::string("player01"));
    pointAtRefusedPort();
    page->doPay();
    waitUntil([&] { return shows(page, "服务器错误"); }, "transport failure");
    EXPECT_FALSE(plat::ProgressHUD::HUDForView(*page->view()));
}

TEST_F(TopUp, WeChatCheckoutHandsBackAndTheBalanceIsReadAgain) {
    auto page = open();
    ui.tap(*ui.findByAccessibilityId(TNSuPtbVC::kWxAccessibilityId));
    EXPECT_EQ(page->nowBtn(), page->wxBtn());
    const auto selected = UIImageTNColor::sdkImageNamed("dor_pay_btnSelectedBg.png");
    EXPECT_TRUE(sameImage(page->wxIcon()->image(), selected));
    EXPECT_FALSE(sameImage(page->alipayIcon()->image(), selected));
    // Tapping the chosen way again must not toggle it off or move the mark back to Alipay.
    ui.tap(*page->wxBtn());  // again: nothing changes
    EXPECT_TRUE(sameImage(page->wxIcon()->image(), selected));
    EXPECT_TRUE(page->wxBtn()->isSelected());
    EXPECT_FALSE(page->alipayBtn()->isSelected());

    ui.tap(*page->priceButton(11));  // 30 yuan
    page->doPay();
    // The order's answer pushes the checkout onto the same navigation controller, so a change of
    // its top page marks the arrival.
    waitUntil([&] { return nav->topViewController() != page; }, "checkout page");
    auto checkout = std::dynamic_pointer_cast<TNWebPayVC>(nav->topViewController());
    ASSERT_TRUE(checkout);
    EXPECT_TRUE(checkout->isGFWXH5());
    ASSERT_FALSE(requestsTo(kWxRoute).empty());
    const auto order = opsim::readAccountRequest(requestsTo(kWxRoute).back()).params;
    EXPECT_EQ(order["z"], "wx");
    EXPECT_EQ(order["b"], "30");
    EXPECT_NE(checkout->url().find("pay/page?order="), std::string::npos) << checkout->url();

    // The player confirms in the checkout, then comes back to the application.
    const std::string id = checkout->url().substr(checkout->url().find("order=") + 6);
    sim_->withState([&](plat::Json& state) { opsim::payAccountOrder(opsim::seededAccountState(state), id); });
    // 30 yuan bring 300 coins: 120 + 300 = 420.
    EXPECT_EQ(coins(), 420);
    // Settling the same id again must leave the balance alone. The call's result is not checked
    // here; the figure is what counts.
    sim_->withState([&](plat::Json& state) { opsim::payAccountOrder(opsim::seededAccountState(state), id); });
    EXPECT_EQ(coins(), 420) << "credited once";
    auto& app = plat::Application::shared();
    // Coming back to the foreground is the only signal given here: it has to close the checkout
    // and start the new balance read.
    app.enterBackground();
    app.becomeActive();
    env.runUntilIdle();
    EXPECT_EQ(nav->topViewController(), page);
    waitUntil([&] { return page->ptbL()->text() == "420"; }, "balance read again");
    EXPECT_FALSE(shows(page, "充值成功")) << "a checkout shows no message";

    // A second hand-back of the page already gone leaves the top-up where it is.
    checkout->cancelBtnClick();
    env.runUntilIdle();
    EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(TopUp, BalanceFailuresChangeNothing) {
    auto page = open();
    std::vector<std::string> told;
    page->setDoRefreshBlock([&](const std::string& text) { told.push_back(text); });
    // The answer carries a plausible 999 next to a "z" of "0", so the page has to look at the
    // status before it takes the number.
    answerWith("Ttbpay/getTTB", {{"z", "0"}, {"b", "999"}});
    page->paySuccess();
    env.runUntilIdle();
    waitUntil([&] { return requestsTo(kBalanceRoute).size() == 2; }, "balance request");
    // The wait above ends once the request is recorded; this lets the answer be handled before the
    // label is read.
    env.runUntilIdle();
    EXPECT_EQ(page->ptbL()->text(), "120");
    pointAtRefusedPort();
    page->paySuccess();
    env.advance(std::chrono::seconds(11));
    env.runUntilIdle();
    EXPECT_EQ(page->ptbL()->text(), "120");
    // Neither a refused answer nor a failed connection may reach the refresh block, or its owner
    // would be told of a balance that was never read.
    EXPECT_TRUE(told.empty());
}

// Here the page is reached by a push inside the tab's own navigation controller, not through
// open(), so the fixture's nav stays null.
TEST_F(TopUp, ThePersonalPagesBalanceOpensIt) {
    auto tabs = std::make_shared<TNSuTabBarVC>();
    tabs->setModalPresentationStyle(plat::ModalPresentationStyle::FullScreen);
    root->presentViewController(tabs, true);
    env.runUntilIdle();
    auto topUp = ui.findByAccessibilityId(TNSuUserVC::kTopUpAccessibilityId);
    ASSERT_TRUE(topUp);
    // The entry can be found in the tree before it is visible, so the tap waits until it is.
    waitUntil([&] { return test::UiDriver::isVisible(*topUp); }, "personal page");
    ui.tap(*topUp);
    env.runUntilIdle();
    auto tabNav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(tabNav);
    auto page = std::dynamic_pointer_cast<TNSuPtbVC>(tabNav->topViewController());
    ASSERT_TRUE(page) << "the top-up is pushed on the tab";
    waitUntil([&] { return page->ptbL()->text() == "120"; }, "balance");
}

}  // namespace pay_top_up_test
