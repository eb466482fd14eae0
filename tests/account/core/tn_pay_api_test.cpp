// Every request of the payment set against the simulator's account server.
#include <gtest/gtest.h>

#include "account/core/tn_pay_api.h"
#include "account_sim_fixture.h"
#include "support/account_outcome.h"

namespace tn_pay_api_test {

using plat::Json;
using Keys = std::vector<std::string>;

using Outcome = test::AccountOutcome;

class TNPayAPITest : public test::AccountSimTest {
protected:
    void SetUp() override {
        AccountSimTest::SetUp();
        auto store = ShareVale::sharedInstance();
        store->setUserName("player01");
        store->setSubUserName("小号1");
    }

    static TNPayOrder order(const char* money, const char* real) { return test::sampleOrder(money, real); }
    Json lastOrder() { return accountState()["orders"].back(); }
};

const Keys kPageOrderKeys{"z", "p", "xx", "b", "c", "d", "e", "f", "x", "y", "j", "k", "tr", "h", "l", "n", "os"};

TEST_F(TNPayAPITest, H5OrderGivesThePayPageAndStatus11SettlesWithoutPayment) {
    Outcome o;
    std::shared_ptr<NotifyServer> notify;
    TNPayAPI::doH5PayWithMoney(
        order("6.00", "6.00"), "h5",
        [&](std::shared_ptr<NotifyServer> n) {
            o.done = o.succeeded = true;
            notify = std::move(n);
        },
        failed(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded) << o.message.value_or("(null)");
    const Json params = lastParams();
    EXPECT_EQ(keysOf(params), kPageOrderKeys);  // no voucher: no cid
    EXPECT_EQ(params["z"], "h5");
    EXPECT_EQ(params["c"], "player01");
    EXPECT_EQ(params["x"], "CP-0001");
    EXPECT_EQ(params["tr"], "小号1");
    EXPECT_EQ(notify->url,
              "" + sim_->baseURL("account") + "/sdkapicoupon2/pay/page?order=" + lastOrder()["id"].get<std::string>());
    EXPECT_EQ(notify->messge, "下单成功");
    EXPECT_EQ(lastOrder()["status"], "0");

    Outcome free;
    TNPayAPI::doH5PayWithMoney(
        order("6.00", "0"), "h5", [&](auto) { free.done = free.succeeded = true; }, failed(free));
    waitFor(free.done);
    EXPECT_FALSE(free.succeeded);
    EXPECT_EQ(free.message, "11");
}

TEST_F(TNPayAPITest, AlipayAppOrderCarriesItsWayAndVoucherAndGivesTheOrderString) {
    for (const char* path : {"Alipayapp/apppayios", "Alipayappother/apppayios"}) {
        SCOPED_TRACE(path);
        Outcome o;
        std::shared_ptr<AlipayInfo> info;
        auto withVoucher = order("6.00", "5.00");
        withVoucher.cid = "v1";
        TNPayAPI::doAlipayAppPayWithMoney(
            withVoucher, path,
            [&](std::shared_ptr<AlipayInfo> i) {
                o.done = o.succeeded = true;
                info = std::move(i);
            },
            failed(o));
        waitFor(o.done);
        ASSERT_TRUE(o.succeeded);
        const auto request = sim_->requests().back();
        EXPECT_EQ(request.param("z"), "zfb");
        EXPECT_EQ(request.param("cid"), "v1");
        EXPECT_TRUE(info->signStr.get<std::string>().find(lastOrder()["id"].get<std::string>()) != std::string::npos);
    }
    Outcome bad;
    TNPayAPI::doAlipayAppPayWithMoney(
        order("6.00", "9.00"), "Alipayapp/apppayios", [&](auto) { bad.done = bad.succeeded = true; }, failed(bad));
    waitFor(bad.done);
    EXPECT_EQ(bad.message, "金额错误");
}

TEST_F(TNPayAPITest, WeChatOrderReadsCodeMsgAndData) {
    for (const char* path : {"wxh5/h5pay", "Wxh5other/h5pay"}) {
        SCOPED_TRACE(path);
        Outcome o;
        std::shared_ptr<NotifyServer> notify;
        TNPayAPI::doWxPayWithMoney(
            order("6.00", "6.00"), path,
            [&](std::shared_ptr<NotifyServer> n) {
                o.done = o.succeeded = true;
                notify = std::move(n);
            },
            failed(o));
        waitFor(o.done);
        ASSERT_TRUE(o.succeeded);
        EXPECT_EQ(lastParams()["z"], "wx");
        EXPECT_TRUE(notify->url.get<std::string>().ends_with(lastOrder()["id"].get<std::string>()));
    }
    Outcome free;
    TNPayAPI::doWxPayWithMoney(
        order("6.00", "0.00"), "wxh5/h5pay", [&](auto) { free.done = true; }, failed(free));
    waitFor(free.done);
    EXPECT_EQ(free.message, "11");

    answerRaw("wxh5/h5pay", "garbage");
    Outcome garbage;
    TNPayAPI::doWxPayWithMoney(
        order("6.00", "6.00"), "wxh5/h5pay", [&](auto) { garbage.done = true; }, failed(garbage));
    waitFor(garbage.done);
    EXPECT_EQ(garbage.message, "服务器错误");
}

TEST_F(TNPayAPITest, BalanceOrdersPayFromTheirBalance) {
    // A coin order's amounts are whole coins (the pay sheet sends 61 for 6.01 yuan); the seed holds 500.
    Outcome o;
    std::shared_ptr<PtbPay> ptb;
    TNPayAPI::doPtbPayWithMoney(
        order("61", "61"),
        [&](std::shared_ptr<PtbPay> p) {
            o.done = o.succeeded = true;
            ptb = std::move(p);
        },
        failedWithCode(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded) << o.message.value_or("(null)");
    const Json params = lastParams();
    EXPECT_EQ(params["z"], "ptb");
    EXPECT_EQ(params["x"], "r1");  // the role id, never the order number
    EXPECT_EQ(ptb->orderID, lastOrder()["id"]);
    EXPECT_EQ(ptb->mesage, "支付成功");
    EXPECT_EQ(accountState()["accounts"]["player01"]["ptb"], 439);

    Outcome tooMuch;
    TNPayAPI::doPtbPayWithMoney(
        order("1000", "1000"), [&](auto) { tooMuch.done = tooMuch.succeeded = true; }, failedWithCode(tooMuch));
    waitFor(tooMuch.done);
    EXPECT_EQ(tooMuch.message, "平台币余额不足");
    EXPECT_EQ(tooMuch.code, -5);

    // Voucher and star-coin orders differ only in path and z.
    struct Case {
        const char* name;
        void (*start)(const TNPayOrder&, std::function<void(std::shared_ptr<DiscountPayWay>)>, AccountFailedWithCode,
                      AccountOutcomeUnknown);
        const char* z;
        const char* balanceKey;
        const char* after;
    };
    for (const auto& c : std::vector<Case>{{"voucher", &TNPayAPI::doDjqPayWithMoney, "djq", "djq", "14.00"},
                                           {"star coin", &TNPayAPI::doStarsPayWithMoney, "xb", "xingbi", "0.00"}}) {
        SCOPED_TRACE(c.name);
        Outcome r;
        std::shared_ptr<DiscountPayWay> paid;
        auto withDiscount = order(c.name == std::string("voucher") ? "6.00" : "5.00",
                                  c.name == std::string("voucher") ? "6.00" : "5.00");
        c.start(withDiscount,
                [&](std::shared_ptr<DiscountPayWay> d) {
                    r.done = r.succeeded = true;
                    paid = std::move(d);
                },
                failedWithCode(r), {});
        waitFor(r.done);
        ASSERT_TRUE(r.succeeded) << r.message.value_or("(null)");
        EXPECT_EQ(lastParams()["z"], c.z);
        EXPECT_EQ(paid->orderID, lastOrder()["id"]);
        EXPECT_EQ(accountState()["accounts"]["player01"][c.balanceKey], c.after);
    }
}

TEST_F(TNPayAPITest, CoinTopUps) {
    Outcome o;
    std::shared_ptr<AlipayInfo> info;
    TNPayAPI::doBuyPtbByAlipayWithMoney(
        "30",
        [&](std::shared_ptr<AlipayInfo> i) {
            o.done = o.succeeded = true;
            info = std::move(i);
        },
        failed(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded);
    EXPECT_EQ(lastParams()["z"], "zfb");
    EXPECT_TRUE(info->signStr.is_string());

    Outcome wx;
    std::shared_ptr<NotifyServer> notify;
    TNPayAPI::doBuyPtbByWxWithMoney(
        "30",
        [&](std::shared_ptr<NotifyServer> n) {
            wx.done = wx.succeeded = true;
            notify = std::move(n);
        },
        failed(wx));
    waitFor(wx.done);
    ASSERT_TRUE(wx.succeeded);
    EXPECT_EQ(lastParams()["z"], "wx");
    EXPECT_EQ(notify->messge, "下单成功");

    Outcome bad;
    TNPayAPI::doBuyPtbByWxWithMoney(
        "abc", [&](auto) { bad.done = bad.succeeded = true; }, failed(bad));
    waitFor(bad.done);
    EXPECT_EQ(bad.message, "金额错误");
}

TEST_F(TNPayAPITest, QueriesCompareTheirStatusWithTheTextOne) {
    Outcome ptb;
    std::shared_ptr<GetMyPtbResult> balance;
    TNPayAPI::GetMyPtbMoneyWithsuccess(
        [&](std::shared_ptr<GetMyPtbResult> r) {
            ptb.done = ptb.succeeded = true;
            balance = std::move(r);
        },
        failed(ptb));
    waitFor(ptb.done);
    ASSERT_TRUE(ptb.succeeded);
    EXPECT_EQ(balance->ptb, "500");

    Outcome djq;
    std::shared_ptr<GetMyDiscountResult> vouchers;
    TNPayAPI::GetMyDiscountMoneyWithsuccess(
        [&](std::shared_ptr<GetMyDiscountResult> r) {
            djq.done = djq.succeeded = true;
            vouchers = std::move(r);
        },
        failed(djq));
    waitFor(djq.done);
    EXPECT_EQ(vouchers->discountNum, "20.00");

    Outcome kefu;
    std::shared_ptr<HelpQQAndTel> help;
    TNPayAPI::GetServiceQQAndPhonesuccess(
        [&](std::shared_ptr<HelpQQAndTel> h) {
            kefu.done = kefu.succeeded = true;
            help = std::move(h);
        },
        failed(kefu));
    waitFor(kefu.done);
    EXPECT_EQ(help->TEL, "400-800-8000");

    Outcome ways;
    Json way;
    TNPayAPI::GetPayWayssuccess(
        [&](Json d) {
            ways.done = ways.succeeded = true;
            way = std::move(d);
        },
        failed(ways));
    waitFor(ways.done);
    EXPECT_EQ(way, "Alipayapp/apppayios");

    // Orders made, then the records.
    Outcome paid;
    TNPayAPI::doPtbPayWithMoney(
        order("10", "10"), [&](auto) { paid.done = true; }, failedWithCode(paid));
    waitFor(paid.done);
    Outcome records;
    std::shared_ptr<OrderRecords> list;
    TNPayAPI::payRecordsWithStatus(
        "1", "1",
        [&](std::shared_ptr<OrderRecords> r) {
            records.done = records.succeeded = true;
            list = std::move(r);
        },
        failed(records));
    waitFor(records.done);
    ASSERT_TRUE(list->dataArray);
    ASSERT_EQ(list->dataArray->size(), 1u);
    EXPECT_EQ((*list->dataArray)[0]->Paytype, "ptb");

    // A number 1 is not the text "1" for these queries.
    answerWith("Ttbpay/getTTB", {{"z", 1}, {"b", "9"}, {"c", "numeric"}});
    Outcome numeric;
    TNPayAPI::GetMyPtbMoneyWithsuccess([&](auto) { numeric.done = numeric.succeeded = true; }, failed(numeric));
    waitFor(numeric.done);
    EXPECT_FALSE(numeric.succeeded);
    EXPECT_EQ(numeric.message, "numeric");

    // Absent values go out as the empty text.
    ShareVale::sharedInstance()->setUserName(std::nullopt);
    Outcome absent;
    TNPayAPI::GetMyPtbMoneyWithsuccess([&](auto) { absent.done = true; }, failed(absent));
    waitFor(absent.done);
    EXPECT_EQ(lastParams()["b"], "");
}

TEST_F(TNPayAPITest, GameDetailQueryGivesTheDataAsItStands) {
    Outcome o;
    Json data;
    TNPayAPI::getGameDetailInfosuccess(
        [&](Json d) {
            o.done = o.succeeded = true;
            data = std::move(d);
        },
        failed(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded) << o.message.value_or("(null)");
    EXPECT_EQ(lastParams(), (Json{{"z", "101"}, {"b", "2002"}}));
    EXPECT_EQ(data, accountState()["game"]);
    EXPECT_EQ(GameDetail::responseWithDic(Json{{"data", data}})->gameName, "仙途");

    // Refused: the "msg"; a number 1 is not the text "1"; an undecodable answer has no message.
    const struct {
        const char* name;
        std::optional<Json> answer;
        std::optional<std::string> message;
    } refusals[] = {
        {"refused", Json{{"code", "0"}, {"msg", "游戏不存在"}}, "游戏不存在"},
        {"numeric status", Json{{"code", 1}, {"msg", "numeric"}, {"data", data}}, "numeric"},
        {"undecodable", std::nullopt, std::nullopt},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        if (c.answer) {
            answerWith("Sdkdetail/gamedetail", *c.answer);
        } else {
            answerRaw("Sdkdetail/gamedetail", "not coded");
        }
        Outcome r;
        TNPayAPI::getGameDetailInfosuccess([&](Json) { r.done = r.succeeded = true; }, failed(r));
        waitFor(r.done);
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(TNPayAPITest, TransportFailureTexts) {
    pointAtRefusedPort();
    Outcome h5, ptb, query, detail;
    TNPayAPI::doH5PayWithMoney(
        order("6", "6"), "h5", [&](auto) { h5.done = true; }, failed(h5));
    TNPayAPI::doPtbPayWithMoney(
        order("6", "6"), [&](auto) { ptb.done = true; }, failedWithCode(ptb));
    TNPayAPI::GetMyPtbMoneyWithsuccess([&](auto) { query.done = true; }, failed(query));
    TNPayAPI::getGameDetailInfosuccess([&](auto) { detail.done = true; }, failed(detail));
    env.runUntil([&] { return h5.done && ptb.done && query.done && detail.done; });
    EXPECT_EQ(h5.message, "服务器错误");
    EXPECT_EQ(ptb.message, "服务器错误");
    EXPECT_EQ(ptb.code, "501");
    EXPECT_EQ(query.message, "无法连接服务器");
    EXPECT_EQ(detail.message, "无法连接服务器");
}

}  // namespace tn_pay_api_test
