// The pay sheet's seven routes against the simulator's account server: each order request with its
// keys, the blocks each end runs, the pay button, the result notice and its buttons, and the
// pay-result poll on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "account/pay/alipay_client.h"
#include "account/pay/tn_pay_notice_view.h"
#include "account/pay/tn_pay_plug.h"
#include "account/pay/tn_pay_price.h"
#include "account/pay/tn_web_pay_vc.h"
#include "pay_sheet_fixture.h"
#include "platform/dispatch/queue.h"
#include "support/recording_web_view.h"

namespace pay_routes_test {

using namespace TNPayPrice;
using pay_test::kAllWays;

// Each test opens the sheet with its first offered way selected, calls `doPay` and reads the
// simulator's request log. What follows depends on the way: a web checkout page is pushed over the
// sheet, a wallet URL goes to a handler that queues its reply, or the order is paid from a balance
// and the sheet closes. The sheet's success and failure blocks write joined text into `outcomes`,
// so one string compare checks block, message, code and money. The poll tests go on from the
// checkout page and move the clock by hand, so exact request counts can be expected.
constexpr const char* kPollRoute = "/sdkapicoupon2/Pay/getUserSuccess";

// Adds the outside parties an order can reach: a desktop wallet client, an "https" handler that
// records what is opened, and a web view factory whose loads can be read back. The plug and the
// client slot are process-wide, so both ends of a test reset them.
class PayRoutes : public pay_test::PaySheetTest {
protected:
    // The base fixture comes first because it signs the player in and puts up the window. The box
    // address is set here because `doGo` on the notice opens it, and the success case compares
    // against that exact string.
    void SetUp() override {
        pay_test::PaySheetTest::SetUp();
        TNPayPlug::resetForTesting();
        AlipayClient::slot().install(std::make_shared<DesktopAlipayClient>());
        ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("https://box.example.invalid/download"));
        plat::Application::shared().registerURLHandler("https", {[this](const std::string& url) {
                                                                     opened.push_back(url);
                                                                     return true;
                                                                 },
                                                                 true});
    }
    // The base teardown runs first: it pops a sheet still open and drains the queue while the URL
    // handlers and wallet client are still in place. Only then are they removed, so nothing is
    // left for the next test.
    void TearDown() override {
        pay_test::PaySheetTest::TearDown();
        plat::Application::shared().unregisterURLHandler("alipay");
        plat::Application::shared().unregisterURLHandler("https");
        TNPayPlug::resetForTesting();
        AlipayClient::slot().reset();
    }

    // The wallet answers every order with `status`.
    void installWallet(const std::string& status) {
        // The status is captured by value because the handler outlives this call. It returns false
        // for a URL that does not read as a wallet request, so such an order counts as not opened.
        plat::Application::shared().registerURLHandler(
            "alipay", {[status](const std::string& url) {
                const auto request = DesktopAlipayClient::readWalletURL(url);
                if (!request) return false;
                const std::string back =
                    DesktopAlipayClient::resultURL(request->fromScheme, {{"resultStatus", status}, {"memo", ""}});
                // The reply is queued instead of delivered inside the handler, so the app's call
                // to open the wallet returns before `handleOpenURL` runs, as it would when a real
                // wallet switches back.
                plat::mainQueue().async([back] { TNPayPlug::sharedInstance().handleOpenURL(back); });
                return true;
            }});
    }
    std::size_t polls() { return requestsTo(kPollRoute).size(); }
    // Null when nothing is presented or when the top page is the sheet itself, so the same call
    // checks both that the checkout page came up and that it went away.
    std::shared_ptr<TNWebPayVC> webPage() const {
        auto nav = std::dynamic_pointer_cast<TNBaseNav>(root ? root->presentedViewController() : nullptr);
        return nav ? std::dynamic_pointer_cast<TNWebPayVC>(nav->topViewController()) : nullptr;
    }
    // A fatal assertion in a helper ends only the helper, not the test that called it. Callers
    // that go on to dereference or index a result therefore check it again themselves.
    void waitUntil(const std::function<bool()>& done, const char* what) {
        ASSERT_TRUE(env.runUntil(done, std::chrono::seconds(30), what));
    }

    test::RecordingWebViewFactory webViews;
    // Filled by the "https" handler in order of opening. The route loop clears it after each
    // wallet case, since the top of the loop resets only the outcomes and requests.
    std::vector<std::string> opened;
};

// One loop covers all nine codes, and the fields `web` and `outcome` choose the branch: a title
// means a checkout page, neither means the wallet, an outcome means paid at once. The balances are
// summed up after the loop, so the cases share one account and their order payments add up.
TEST_F(PayRoutes, EachRouteSendsItsOrderAndEndsAsItOwes) {
    installWallet("9000");
    struct Case {
        const char* name;
        plat::Json ways;  // the first offered way is selected
        const char* route;
        const char *z, *p, *b;
        bool numbered;    // x is a fresh order number (else the role id) and xx the discount
        const char* web;  // the web pay page's title, or null
        bool gfwx;
        const char* outcome;  // null: none until the notice is answered
    };
    // 9.9 yuan at 0.85: 8.41 yuan to pay, or 85 of the 99 coins.
    const Case cases[] = {
        {"wechat h5", {{{"z", 3}}}, "H5pay/pay", "wx", "9.9", "8.41", true, "微信支付", false, nullptr},
        {"alipay h5", {{{"z", 2}}}, "H5pay/pay", "zfb", "9.9", "8.41", true, "支付宝支付", false, nullptr},
        {"official wechat", {{{"z", 6}}}, "wxh5/h5pay", "wx", "9.9", "8.41", true, "微信支付", true, nullptr},
        {"official wechat, other path",
         {{{"z", 32}}},
         "Wxh5other/h5pay",
         "wx",
         "9.9",
         "8.41",
         true,
         "微信支付",
         true,
         nullptr},
        {"alipay app", {{{"z", 5}}}, "Alipayapp/apppayios", "zfb", "9.9", "8.41", true, nullptr, false, nullptr},
        {"alipay app, other path",
         {{{"z", 31}}},
         "Alipayappother/apppayios",
         "zfb",
         "9.9",
         "8.41",
         true,
         nullptr,
         false,
         nullptr},
        {"coin", {{{"z", 1}}}, "Ttbpaynew/ttbnew", "ptb", "99", "85", false, nullptr, false, "success|支付成功|9.9"},
        {"voucher",
         {{{"z", 4}}},
         "Ttbpaynew/djqpay",
         "djq",
         "9.9",
         "9.9",
         false,
         nullptr,
         false,
         "success|支付成功|9.9"},
        {"star coin",
         {{{"z", 10}}},
         "Ttbpaynew/starcoinpay",
         "xb",
         "9.9",
         "9.9",
         false,
         nullptr,
         false,
         "success|支付成功|9.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        sim_->clearRequests();
        auto sheet = openRecording("9.9", c.ways);
        ASSERT_TRUE(sheet);
        // The order costs 9.9, so the star-coin balance is raised to 12.00 before paying. The
        // sheet is already open by then; the order is settled against the simulator's state, not
        // against the balance the sheet shows.
        if (std::string(c.z) == "xb") {
            sim_->withState([](plat::Json& state) { state["account"]["accounts"]["player01"]["xingbi"] = "12.00"; });
        }
        sheet->doPay();
        EXPECT_FALSE(sheet->payBtn()->isEnabled()) << "off while the order runs";
        const std::string route = std::string("/sdkapicoupon2/") + c.route;
        waitUntil([&] { return !requestsTo(route).empty(); }, "order request");
        env.runUntilIdle();
        // Guards the `back()` below, because a timed-out wait above does not stop this test.
        ASSERT_FALSE(requestsTo(route).empty());
        const plat::Json params = opsim::readAccountRequest(requestsTo(route).back()).params;
        EXPECT_EQ(params["z"], c.z);
        EXPECT_EQ(params["p"], c.p);
        EXPECT_EQ(params["b"], c.b);
        EXPECT_FALSE(params.contains("cid")) << "no voucher chosen";
        // Numbered orders put a generated number of at least 14 characters in `x` and move the
        // role id to `d`. The balance orders keep the role id in `x`, and of those only the coin
        // order sends the discount.
        if (c.numbered) {
            EXPECT_GE(plat::describe(params["x"]).size(), 14u) << params.dump();
            EXPECT_EQ(params["xx"], "0.85");
            EXPECT_EQ(params["d"], "r1");
        } else {
            EXPECT_EQ(params["x"], "r1");
            EXPECT_EQ(params.contains("xx"), std::string(c.z) == "ptb");
        }
        if (c.web) {
            auto page = webPage();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->isGFWXH5(), c.gfwx);
            EXPECT_EQ(page->titlelable()->text(), c.web);
            const auto* load = webViews.lastView()->lastLoad();
            ASSERT_TRUE(load);
            EXPECT_NE(load->request.url.find("/sdkapicoupon2/pay/page?order=DO"), std::string::npos)
                << load->request.url;
            // Only the official WeChat pages carry a Referer header, so its presence must match
            // `isGFWXH5` in both directions.
            EXPECT_EQ(load->request.header("Referer").has_value(), c.gfwx);
            EXPECT_TRUE(outcomes.empty());
            // Coming back from the page proves nothing about payment, so the notice says it is
            // still in progress. Cancelling before a confirmation reports failure with code 1 and
            // the full order amount, 9.9, not the discounted 8.41.
            page->popAction();  // the back item
            env.runUntilIdle();
            EXPECT_EQ(openSheet(), sheet) << "the page went, the sheet stays";
            EXPECT_TRUE(sheet->payBtn()->isEnabled());
            ASSERT_TRUE(shownNotice());
            EXPECT_EQ(shownNotice()->statusL()->text(), "支付中...");
            shownNotice()->doCancel();
            env.runUntilIdle();
            EXPECT_EQ(outcomes, std::vector<std::string>{"failure|支付失败|1|9.9"});
        } else if (!c.outcome) {
            // The wallet answered: the notice tells it; no poll runs for the wallet.
            waitUntil([&] { return shownNotice() != nullptr; }, "wallet notice");
            EXPECT_EQ(shownNotice()->statusL()->text(), "充值成功");
            EXPECT_FALSE(sheet->payBtn()->isEnabled());
            EXPECT_FALSE(sheet->timer());
            EXPECT_TRUE(outcomes.empty());
            // Going on from the wallet's notice does two things: it reports success to the caller
            // and opens the box address.
            shownNotice()->doGo();
            env.runUntilIdle();
            EXPECT_EQ(outcomes, std::vector<std::string>{"success|充值成功|9.9"});
            EXPECT_EQ(opened, std::vector<std::string>{"https://box.example.invalid/download"});
            opened.clear();
        } else {
            EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome});
            const bool paid = std::string(c.outcome).starts_with("success");
            EXPECT_EQ(openSheet() == nullptr, paid) << "a payment closes the sheet";
        }
        // A notice may not stay on top of a sheet that is still open, or the next case would find
        // the old one through `shownNotice`.
        EXPECT_FALSE(openSheet() && shownNotice()) << "no notice left behind";
        close();
    }
    // The coin, voucher and star-coin orders were paid at once from their balances.
    const plat::Json player = accountState()["accounts"]["player01"];
    // Start balances less one order each: 500 - 85 = 415 coins, 20.00 - 9.9 = 10.10 in vouchers,
    // and 12.00 - 9.9 = 2.10 star coins.
    EXPECT_EQ(player["ptb"], 500 - 85);
    EXPECT_EQ(player["djq"], "10.10");
    EXPECT_EQ(player["xingbi"], "2.10");
}

// The voucher is worth more than the order, so the price stops at 0 instead of going to -20. The
// order is still sent, with `cid` and `b` "0", and the answer leads straight to the success notice
// without a checkout page. The success block gets the original amount, "10".
TEST_F(PayRoutes, VoucherAndDiscountReachTheOrdersAndAFreeOrderShowsTheSuccessNotice) {
    // 10 yuan with a 30-yuan voucher: nothing left to pay, so the H5 order answers 11.
    auto sheet = openRecording("10", {{{"z", 2}}});
    sheet->applyCoupon(voucher("7", "1", "30"));
    sheet->doPay();
    waitUntil([&] { return shownNotice() != nullptr; }, "free notice");
    const plat::Json params = lastParams();
    EXPECT_EQ(params["cid"], "7");
    EXPECT_EQ(params["b"], "0");
    EXPECT_EQ(shownNotice()->statusL()->text(), "支付成功");
    EXPECT_FALSE(sheet->payBtn()->isEnabled()) << "an H5 order settled in full leaves the button off";
    EXPECT_FALSE(webPage());
    shownNotice()->doCancel();
    env.runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|10"});
    EXPECT_FALSE(openSheet());
}

TEST_F(PayRoutes, RefusedAndUnreachableOrdersReportFailureAndLeaveTheSheetUsable) {
    enum class Trouble { UnknownPlayer, Unreachable, ShortBalance };
    struct Case {
        const char* name;
        plat::Json ways;
        Trouble trouble;
        const char *toast, *outcome;
    };
    // The toast shows the cause, while the block's text depends on the route. Web and wallet
    // orders report one fixed message with code 3 whatever went wrong; balance orders pass on the
    // message and code, such as -5 when 6 yuan meets the default 5.00 star coins, or 501 when the
    // server cannot be reached.
    const Case cases[] = {
        {"h5 refused", {{{"z", 2}}}, Trouble::UnknownPlayer, "账号不存在", "failure|无法通知服务器|3|6"},
        {"official wechat refused", {{{"z", 6}}}, Trouble::UnknownPlayer, "账号不存在", "failure|无法通知服务器|3|6"},
        {"alipay app refused", {{{"z", 5}}}, Trouble::UnknownPlayer, "账号不存在", "failure|无法通知服务器|3|6"},
        {"coin refused", {{{"z", 1}}}, Trouble::UnknownPlayer, "账号不存在", "failure|账号不存在|-1|6"},
        {"star coins short", {{{"z", 10}}}, Trouble::ShortBalance, "星币余额不足", "failure|星币余额不足|-5|6"},
        {"h5 unreachable", {{{"z", 3}}}, Trouble::Unreachable, "服务器错误", "failure|无法通知服务器|3|6"},
        {"voucher unreachable", {{{"z", 4}}}, Trouble::Unreachable, "服务器错误", "failure|服务器错误|501|6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        // Kept so that the refused port can be undone at the end of the pass. The next
        // `openRecording` waits for a pay-way answer and would time out without a reachable
        // server.
        auto settings = AccountSettings::current();
        auto sheet = openRecording("6", c.ways);
        ASSERT_TRUE(sheet);
        // The trouble starts only after the sheet has opened for a valid player, so it hits the
        // order request and not the pay-way request. The name is put back at the top of the next
        // pass.
        if (c.trouble == Trouble::UnknownPlayer) ShareVale::sharedInstance()->setUserName(std::string("nobody"));
        if (c.trouble == Trouble::Unreachable) pointAtRefusedPort();
        sheet->doPay();
        waitUntil([&] { return !outcomes.empty(); }, "failure block");
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome});
        EXPECT_TRUE(sheet->payBtn()->isEnabled());
        EXPECT_TRUE(ui.findByText(c.toast, sheet->view().get()));
        EXPECT_EQ(openSheet(), sheet);
        EXPECT_FALSE(webPage());
        AccountSettings::setCurrentForTesting(settings);
        close();
    }
}

// Leaving the sheet does not cancel the order: the payment may already have been taken, so the
// caller still has to hear of it. The second half opens another sheet and checks that each order
// keeps its own blocks.
TEST_F(PayRoutes, BackWhileAnOrderRunsClosesSilentlyYetTheAnswerStillReports) {
    auto sheet = openRecording("6", {{{"z", 1}}});
    sheet->doPay();
    sheet->popAction();
    EXPECT_TRUE(outcomes.empty());
    waitUntil([&] { return !openSheet(); }, "sheet closed");
    waitUntil([&] { return !outcomes.empty(); }, "late answer");
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|6"});

    // The answer of a closed sheet reaches its own order, not the next sheet's.
    outcomes.clear();
    auto first = openRecording("6", {{{"z", 4}}});
    first->doPay();
    first->popAction();
    env.runUntilIdle();
    // The second sheet writes to its own list instead of using `openRecording`, which shares
    // `outcomes`. That is how an answer given to the wrong order would show up.
    std::vector<std::string> second;
    TNNewPayVC::loadToPayVCWithroleid(
        "r2", "s1", "8", "CP-2", "80元宝", "八十元宝",
        [&](const std::string& m, const std::string&) { second.push_back(m); },
        [&](const std::string& m, const std::string&, const std::string&) { second.push_back(m); });
    waitUntil([&] { return !outcomes.empty(); }, "first order's answer");
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|6"});
    EXPECT_TRUE(second.empty());
    ASSERT_TRUE(openSheet()) << "the second sheet stays open";
}

TEST_F(PayRoutes, WithNoWaySelectedThePayButtonDoesNothing) {
    sim_->withState([](plat::Json& state) {
        state["account"]["payWayRefusal"] = {{"code", 0}, {"msg", "暂无支付方式"}};
    });
    TNNewPayVC::loadToPayVCWithroleid("r1", "s1", "6", "CP-1", "60元宝", "六十元宝", {}, {});
    waitUntil([&] { return lastRoute() == "/sdkapicoupon2/pay/getPayWayios"; }, "pay ways");
    env.runUntilIdle();
    // Counted after the refusal has been handled, so the pay-way request is already included and
    // any increase can come only from `doPay`.
    const auto before = sim_->requests().size();
    openSheet()->doPay();
    env.runUntilIdle();
    EXPECT_EQ(sim_->requests().size(), before);
    EXPECT_TRUE(openSheet()->payBtn()->isEnabled());
}

// ---- the poll ----

class PayPoll : public PayRoutes {
protected:
    // The checkout page is open; the player comes back from it.
    std::shared_ptr<TNWebPayVC> openCheckout(const plat::Json& confirmAfter) {
        // Set before the order is made. A value of 3 confirms the third poll; 0 leaves every poll
        // of a full run unconfirmed.
        sim_->withState([&](plat::Json& state) { state["account"]["payConfirmAfterPolls"] = confirmAfter; });
        auto sheet = openRecording("6", {{{"z", 2}}});
        sheet->doPay();
        waitUntil([&] { return webPage() != nullptr; }, "checkout page");
        return webPage();
    }
};

TEST_F(PayPoll, ConfirmedOnTheThirdRequest) {
    auto page = openCheckout(3);
    const auto returned = env.now();
    page->popAction();
    EXPECT_EQ(shownNotice()->statusL()->text(), "支付中...");
    waitUntil([&] { return shownNotice()->statusL()->text() == "支付成功"; }, "confirmation");
    // The first request goes out on return and the next ones every 2 s, so the third falls at 4 s.
    EXPECT_NEAR(plat::toSeconds(env.now() - returned), 4.0, 0.5);
    // Goes past the 60 s a full run would last, so a timer left running after the confirmation
    // would push the count above 3.
    env.advance(plat::seconds(70));
    EXPECT_EQ(polls(), 3u) << "no request after the confirmation";
    EXPECT_FALSE(openSheet()->timer());
    shownNotice()->doCancel();
    env.runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|6"});
    EXPECT_FALSE(openSheet());
}

TEST_F(PayPoll, NeverConfirmedStopsAfter31RequestsAndReportsFailure) {
    auto page = openCheckout(0);
    page->popAction();
    // Requests at 0, 2, ... 58 s make 30. The next 0.2 s crosses the 60 s mark and adds the last
    // one.
    env.advance(plat::seconds(59.9));
    EXPECT_EQ(polls(), 30u);
    env.advance(plat::seconds(0.2));
    EXPECT_EQ(polls(), 31u) << "at 0, 2, ... 60 s";
    env.advance(plat::seconds(2));
    EXPECT_FALSE(openSheet()->timer()) << "the tick at 62 s ends it";
    env.advance(plat::seconds(60));
    EXPECT_EQ(polls(), 31u);
    // Running out of polls does not change the notice or call a block. The failure is reported
    // only when the player dismisses it.
    EXPECT_EQ(shownNotice()->statusL()->text(), "支付中...");
    shownNotice()->doCancel();
    env.runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure|支付失败|1|6"});
    ASSERT_FALSE(requestsTo(kPollRoute).empty());
    const auto poll = requestsTo(kPollRoute).front();
    EXPECT_EQ(opsim::readAccountRequest(poll).params, (plat::Json{{"z", "player01"}}));
}

TEST_F(PayPoll, ARestartCancelsTheRunningPollAndCountsAgain) {
    // The test keeps its own reference, so the page object survives being popped and can return a
    // second time below.
    auto page = openCheckout(0);
    page->popAction();
    env.advance(plat::seconds(10.5));
    EXPECT_EQ(polls(), 6u);
    // The page returns a second time (becoming active while it is still held): a new 31.
    page->cancelBtnClick();
    EXPECT_EQ(openSheet()->navigationController()->viewControllers().size(), 1u) << "the sheet stayed";
    env.advance(plat::seconds(61));
    // The first run made 6 requests, at 0 to 10 s. Had it gone on beside the new one, its
    // remaining 25 would fall inside these 61 s and the count would be 62, not 37.
    EXPECT_EQ(polls(), 6u + 31u);
    env.advance(plat::seconds(30));
    EXPECT_EQ(polls(), 37u) << "the first poll did not go on";
}

TEST_F(PayPoll, BecomingActiveReturnsThePage) {
    auto page = openCheckout(1);
    // Drops the test's reference, so the page has to be kept alive by the app itself until it
    // becomes active again.
    page.reset();
    auto& app = plat::Application::shared();
    app.enterBackground();
    env.runUntilIdle();
    EXPECT_TRUE(webPage()) << "leaving changes nothing";
    app.becomeActive();
    env.runUntilIdle();
    EXPECT_FALSE(webPage());
    waitUntil([&] { return shownNotice() && shownNotice()->statusL()->text() == "支付成功"; }, "confirmation");
    // With a confirmation due on the first poll, exactly one request shows that becoming active
    // returned the page once and started a single poll.
    EXPECT_EQ(polls(), 1u);
}

}  // namespace pay_routes_test
