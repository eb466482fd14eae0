// The wallet plug through the desktop wallet package: the order goes to the system's URL opener,
// a stand-in wallet registered there answers through the application's own scheme, and the
// returned address reaches the plug's block once.
#include <gtest/gtest.h>

#include <vector>

#include "account/core/share_vale.h"
#include "account/pay/alipay_client.h"
#include "account/pay/tn_pay_plug.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/application.h"
#include "support/test_env.h"

namespace pay_plug_test {

// Hands the plug a signed order and a block, then runs the loop so that a handler registered for
// "alipay" addresses can answer. The answer comes back through handleOpenURL, which accepts an
// address by its scheme, host and result status before the waiting block is run. The fixture
// records the orders that reached the wallet and the outcomes that reached the block separately,
// so a test can tell an order never sent from one never answered. The plug, the client slot, the
// application and the game id are shared by the whole process, so they are set up and cleared
// around each test.
struct Outcome {
    unsigned payWay;
    std::string message;
    // A copy, because the block receives the error by reference and the tests read it after the
    // block has returned.
    std::optional<TNPayError> error;
};

class PayPlug : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Application::shared().resetForTesting();
        // The game id ends the return scheme, so it has to be set before a payment starts; 77 here
        // gives the scheme checked in the first test.
        ShareVale::sharedInstance()->setGameID(std::string("77"));
        TNPayPlug::resetForTesting();
        AlipayClient::slot().install(std::make_shared<DesktopAlipayClient>());
    }
    void TearDown() override {
        // The handler captures the fixture, so it must not stay registered once the fixture is
        // destroyed.
        plat::Application::shared().unregisterURLHandler("alipay");
        TNPayPlug::resetForTesting();
        AlipayClient::slot().reset();
        ShareVale::distroyInstance();
    }

    // A wallet that takes the order and comes back with `answer` (its status and memo).
    void installWallet(plat::Json answer) {
        plat::Application::shared().registerURLHandler(
            "alipay", {[this, answer](const std::string& url) {
                const auto request = DesktopAlipayClient::readWalletURL(url);
                if (!request) return false;
                orders.push_back(request->orderString);
                const std::string back = DesktopAlipayClient::resultURL(request->fromScheme, answer);
                // The answer is queued and not delivered here, so the opener returns before the
                // plug sees a result. The address is captured by value because this handler has
                // ended by then.
                plat::mainQueue().async(
                    [this, back] { returned.push_back(TNPayPlug::sharedInstance().handleOpenURL(back)); });
                return true;
            }});
    }
    void pay(const std::string& signStr) {
        auto info = std::make_shared<AlipayInfo>();
        info->signStr = signStr;
        // The order has to be in place before doPay, which takes no order of its own. The pay way
        // is left as it stands, so a test can change it before calling pay().
        TNPayPlug::sharedInstance().setAlipayInfo(info);
        TNPayPlug::sharedInstance().doPay(
            [this](unsigned way, const std::string& message, const std::optional<TNPayError>& error) {
                outcomes.push_back({way, message, error});
            });
    }

    test::TestEnv env;
    std::vector<std::string> orders;
    std::vector<bool> returned;
    std::vector<Outcome> outcomes;
};

TEST_F(PayPlug, ResultStatusesReachTheBlock) {
    struct Case {
        plat::Json answer;
        const char* message;
        const char* domain;  // "" for no error
        std::int64_t code;
    };
    // Status 6001 has its own message and domain, while 4000 and 8000 share the general failure
    // and differ only in the code. An order still being processed, 8000, is thus reported to the
    // block as failed.
    const Case cases[] = {
        {{{"resultStatus", "9000"}, {"memo", ""}}, "充值成功", "", 0},
        {{{"resultStatus", "6001"}, {"memo", "用户中途取消"}}, "取消充值", "支付失败,用户取消支付", 6001},
        {{{"resultStatus", "4000"}, {"memo", "订单支付失败"}}, "充值失败", "支付失败", 4000},
        {{{"resultStatus", "8000"}, {"memo", "正在处理中"}}, "充值失败", "支付失败", 8000},
        {{{"memo", "没有状态"}, {"resultStatus", ""}}, "充值失败", "支付失败", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        outcomes.clear();
        // Registered anew in each round: the latest handler has to win, or every case would get
        // the first case's answer.
        installWallet(c.answer);
        pay("app_id=1&biz_content=order&sign=abc");
        env.runUntilIdle();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].payWay, TNPayPlug::kPayWayAlipayApp);
        EXPECT_EQ(outcomes[0].message, c.message);
        if (*c.domain == '\0') {
            EXPECT_FALSE(outcomes[0].error);
        } else {
            ASSERT_TRUE(outcomes[0].error);
            EXPECT_EQ(outcomes[0].error->domain, c.domain);
            EXPECT_EQ(outcomes[0].error->code, c.code);
            // The wallet's own memo travels only in the error's user info; the message comes from
            // the plug.
            EXPECT_EQ(outcomes[0].error->userInfo["ErrorInfo"], c.answer["memo"]);
        }
        EXPECT_EQ(TNPayPlug::sharedInstance().alipayResultDic()["resultStatus"], c.answer["resultStatus"]);
        EXPECT_FALSE(TNPayPlug::sharedInstance().hasPendingBlock());
    }
    // The wallet got the signed order whole and the scheme with the game id.
    ASSERT_FALSE(orders.empty());
    // The order holds "=" and "&" itself, so this also checks that they survive being carried
    // inside the wallet address.
    EXPECT_EQ(orders.back(), "app_id=1&biz_content=order&sign=abc");
    EXPECT_EQ(TNPayPlug::returnScheme(), "RhilneDnyMihLwlqni77");
}

TEST_F(PayPlug, ASecondResultOfTheSamePaymentRunsNothing) {
    installWallet({{"resultStatus", "9000"}, {"memo", ""}});
    pay("order-1");
    env.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    const std::string again =
        DesktopAlipayClient::resultURL(TNPayPlug::returnScheme(), {{"resultStatus", "6001"}, {"memo", "再次"}});
    // True means that the address was recognised, not that a payment was settled: the first result
    // has already used up the block.
    EXPECT_TRUE(TNPayPlug::sharedInstance().handleOpenURL(again));
    EXPECT_EQ(outcomes.size(), 1u);
    // Only the kept dictionary changes.
    EXPECT_EQ(TNPayPlug::sharedInstance().alipayResultDic()["memo"], "再次");
}

TEST_F(PayPlug, AResultWithNoPaymentPendingOnlyKeepsTheDictionary) {
    TNPayPlug::sharedInstance().setAlipayResultDic({{"resultStatus", "9000"}});
    EXPECT_EQ(TNPayPlug::sharedInstance().alipayResultDic()["resultStatus"], "9000");
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(PayPlug, AddressesThatAreNotThisGamesWalletResultAreLeftAlone) {
    pay("order-1");  // nothing answers: no wallet is registered yet
    outcomes.clear();
    auto& plug = TNPayPlug::sharedInstance();
    // Each address misses in one respect: game 78 in place of 77, a host other than safepay, no
    // resultStatus, and a foreign scheme.
    for (const char* url :
         {"RhilneDnyMihLwlqni78://safepay/?resultStatus=9000", "RhilneDnyMihLwlqni77://other/?resultStatus=9000",
          "RhilneDnyMihLwlqni77://safepay/?memo=x", "https://safepay/?resultStatus=9000"}) {
        EXPECT_FALSE(plug.handleOpenURL(url)) << url;
    }
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(PayPlug, AWalletThatCannotBeOpenedSettlesThroughTheSameHandler) {
    pay("order-1");  // no "alipay:" handler: the package settles the payment itself
    env.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, "充值失败");
    ASSERT_TRUE(outcomes[0].error);
    // This code comes from the package, not from a wallet, yet it ends in the same message as
    // other failures and releases the block too.
    EXPECT_EQ(outcomes[0].error->code, 6002);
    EXPECT_FALSE(TNPayPlug::sharedInstance().hasPendingBlock());
}

TEST_F(PayPlug, AnotherPayWayStoresTheBlockAndStartsNothing) {
    // A wallet is present so that an empty order list proves the plug never asked, and not merely
    // that nobody was there to take the order.
    installWallet({{"resultStatus", "9000"}});
    // Has to come before pay(), since doPay decides by the pay way whether to start the wallet.
    TNPayPlug::sharedInstance().setPayWay(1);
    pay("order-1");
    env.runUntilIdle();
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(TNPayPlug::sharedInstance().hasPendingBlock());
}

}  // namespace pay_plug_test
