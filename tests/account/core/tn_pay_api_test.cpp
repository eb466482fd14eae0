// Every request of the payment set against the simulator's account server.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>

#include "account/core/tn_pay_api.h"
#include "account_sim_fixture.h"
#include "support/account_outcome.h"

namespace tn_pay_api_test {

using plat::Json;
using Keys = std::vector<std::string>;

using Outcome = test::AccountOutcome;

// How a call ended: the value its success block got (empty when it failed) and its outcome.
template <typename Value>
struct Ended {
    Outcome outcome;
    // Value-initialised, so a pointer or a Json is null until the success block runs. The tests
    // check success or the pointer itself before they dereference it.
    Value value{};
};

// A call that ends in its failure block, with the text and code it must give.
struct Refusal {
    const char* name;
    // Gets the Outcome that expectRefusals made for this case and must hook both blocks up to it.
    // A block left out would leave the wait without its end.
    std::function<void(Outcome&)> start;
    // No value means the failure block must get no text at all, which is not the same as an empty
    // text.
    std::optional<std::string> message;
    // Stays null for calls whose failure block carries no code. The comparison looks at the type
    // too, so the number -5 and the text "501" are different codes.
    Json code = nullptr;
};

class TNPayAPITest : public test::AccountSimTest {
protected:
    // The base sets up first, then the names that the order assertions expect in "c" and "tr".
    // player01 is also the account whose balances are read back. The shared store outlives a test,
    // so setting the name here also undoes the test that clears it.
    void SetUp() override {
        AccountSimTest::SetUp();
        auto store = ShareVale::sharedInstance();
        store->setUserName("player01");
        store->setSubUserName("小号1");
    }

    // The first amount is the price and the second what is really paid: 6.00 and 5.00 is an order
    // with 1.00 off, while 6.00 and 9.00 is refused.
    static TNPayOrder order(const char* money, const char* real) { return test::sampleOrder(money, real); }
    // The newest order in the simulator's own state. It needs at least one order there, so it
    // belongs after a call that made one.
    Json lastOrder() { return accountState()["orders"].back(); }

    // Starts a call with blocks that record how it ends (`start` takes the success block and the
    // failure block), and waits for the end.
    template <typename Value, typename Start>
    Ended<Value> call(Start start) {
        // The failure block is made from a function, not passed ready-made, because the Outcome it
        // writes to exists only once callWith has allocated it.
        return callWith<Value>(start, [](Outcome& o) { return test::failed(o); });
    }
    template <typename Value, typename Start>
    Ended<Value> callWithCode(Start start) {
        // As call, for methods whose failure block also hands over a code.
        return callWith<Value>(start, [](Outcome& o) { return test::failedWithCode(o); });
    }

    // A success block of any call that only records that it ran.
    static auto succeeded(Outcome& o) {
        // The variadic generic lambda fits a success block of any signature. It holds the Outcome
        // by reference, so that Outcome must outlive the call.
        return [&o](auto&&...) { o.done = o.succeeded = true; };
    }
    // Runs the calls one after another; each must end in its failure block with its text and code.
    void expectRefusals(const std::vector<Refusal>& refusals) {
        for (const auto& c : refusals) {
            SCOPED_TRACE(c.name);
            // A list keeps its elements in place as it grows, so the references held by the blocks
            // of earlier cases stay valid. A growing vector would move them.
            Outcome& o = outcomes_.emplace_back();
            c.start(o);
            waitFor(o.done);
            // Both blocks set done, so the wait also ends on an unexpected success. This check is
            // what tells the two apart.
            EXPECT_FALSE(o.succeeded);
            EXPECT_EQ(o.message, c.message);
            EXPECT_EQ(o.code, c.code);
        }
    }

private:
    // Common path of both call forms: allocate the record, start the request with two blocks that
    // write into it, wait, then return a copy. Success fills outcome and value, failure only the
    // outcome.
    template <typename Value, typename Start, typename Failure>
    Ended<Value> callWith(Start start, Failure failure) {
        // On the heap because the blocks outlive the start call. The success block shares
        // ownership, while the failure block merely refers to the outcome inside.
        auto ended = std::make_shared<Ended<Value>>();
        start(
            [ended](Value value) {
                ended->outcome.done = ended->outcome.succeeded = true;
                ended->value = std::move(value);
            },
            failure(ended->outcome));
        waitFor(ended->outcome.done);
        kept_.push_back(ended);  // the failure block holds it by reference
        return *ended;
    }

    std::list<Outcome> outcomes_;
    // shared_ptr<void> lets one list keep records of different Value types and still destroy each
    // one properly.
    std::list<std::shared_ptr<void>> kept_;
};

// Compared as a vector, so the order of the fields counts as well as their names. An order with a
// voucher has "cid" besides these.
const Keys kPageOrderKeys{"z", "p", "xx", "b", "c", "d", "e", "f", "x", "y", "j", "k", "tr", "h", "l", "n", "os"};

TEST_F(TNPayAPITest, H5OrderGivesThePayPage) {
    const auto page = call<std::shared_ptr<NotifyServer>>(
        [&](auto ok, auto fail) { TNPayAPI::doH5PayWithMoney(order("6.00", "6.00"), "h5", ok, fail); });
    ASSERT_TRUE(page.outcome.succeeded) << page.outcome.message.value_or("(null)");
    const Json params = lastParams();
    EXPECT_EQ(keysOf(params), kPageOrderKeys);  // no voucher: no cid
    EXPECT_EQ(params["z"], "h5");
    EXPECT_EQ(params["c"], "player01");
    EXPECT_EQ(params["x"], "CP-0001");
    EXPECT_EQ(params["tr"], "小号1");
    // The expected address is built from the id the simulator stored, which ties the page to the
    // order just made.
    EXPECT_EQ(page.value->url,
              "" + sim_->baseURL("account") + "/sdkapicoupon2/pay/page?order=" + lastOrder()["id"].get<std::string>());
    EXPECT_EQ(page.value->messge, "下单成功");
    EXPECT_EQ(lastOrder()["status"], "0");
}

TEST_F(TNPayAPITest, AlipayAppOrderCarriesItsWayAndVoucherAndGivesTheOrderString) {
    // Both paths must behave alike; the path is just an argument of the call.
    for (const char* path : {"Alipayapp/apppayios", "Alipayappother/apppayios"}) {
        SCOPED_TRACE(path);
        auto withVoucher = order("6.00", "5.00");
        withVoucher.cid = "v1";
        const auto info = call<std::shared_ptr<AlipayInfo>>(
            [&](auto ok, auto fail) { TNPayAPI::doAlipayAppPayWithMoney(withVoucher, path, ok, fail); });
        ASSERT_TRUE(info.outcome.succeeded);
        // back() on an empty list is undefined, so the test stops here if nothing was sent.
        ASSERT_FALSE(sim_->requests().empty());
        const auto request = sim_->requests().back();
        EXPECT_EQ(request.param("z"), "zfb");
        EXPECT_EQ(request.param("cid"), "v1");
        // lastOrder() has moved on to a new order by the second pass, so an order string left from
        // the first path would not match.
        EXPECT_TRUE(info.value->signStr.get<std::string>().find(lastOrder()["id"].get<std::string>()) !=
                    std::string::npos);
    }
}

TEST_F(TNPayAPITest, WeChatOrderReadsCodeMsgAndData) {
    for (const char* path : {"wxh5/h5pay", "Wxh5other/h5pay"}) {
        SCOPED_TRACE(path);
        const auto notify = call<std::shared_ptr<NotifyServer>>(
            [&](auto ok, auto fail) { TNPayAPI::doWxPayWithMoney(order("6.00", "6.00"), path, ok, fail); });
        ASSERT_TRUE(notify.outcome.succeeded);
        EXPECT_EQ(lastParams()["z"], "wx");
        // The address must end with the id of the order from this pass, not of the one before it.
        EXPECT_TRUE(notify.value->url.get<std::string>().ends_with(lastOrder()["id"].get<std::string>()));
    }
}

TEST_F(TNPayAPITest, BalanceOrdersPayFromTheirBalance) {
    // A coin order's amounts are whole coins (the pay sheet sends 61 for 6.01 yuan); the seed holds 500.
    const auto ptb = callWithCode<std::shared_ptr<PtbPay>>(
        [&](auto ok, auto fail) { TNPayAPI::doPtbPayWithMoney(order("61", "61"), ok, fail); });
    ASSERT_TRUE(ptb.outcome.succeeded) << ptb.outcome.message.value_or("(null)");
    const Json params = lastParams();
    EXPECT_EQ(params["z"], "ptb");
    EXPECT_EQ(params["x"], "r1");  // the role id, never the order number
    EXPECT_EQ(ptb.value->orderID, lastOrder()["id"]);
    EXPECT_EQ(ptb.value->mesage, "支付成功");
    // 500 - 61 = 439. This balance is kept as a number, while the voucher and star-coin balances
    // below are texts with two decimals.
    EXPECT_EQ(accountState()["accounts"]["player01"]["ptb"], 439);

    // Voucher and star-coin orders differ only in path and z.
    struct Case {
        const char* name;
        // One pointer type serves both methods, so their signatures must stay the same. Default
        // arguments don't apply through a function pointer, which is why the last argument is
        // spelled out as {} in the call.
        void (*start)(const TNPayOrder&, std::function<void(std::shared_ptr<DiscountPayWay>)>, AccountFailedWithCode,
                      AccountOutcomeUnknown);
        const char* amount;
        const char* z;
        const char* balanceKey;
        // The balance after the order, as text: the voucher balance goes from 20.00 to 14.00. The
        // star-coin order of 5.00 leaves 0.00, so an amount equal to the whole balance is still
        // accepted.
        const char* after;
    };
    for (const auto& c :
         std::vector<Case>{{"voucher", &TNPayAPI::doDjqPayWithMoney, "6.00", "djq", "djq", "14.00"},
                           {"star coin", &TNPayAPI::doStarsPayWithMoney, "5.00", "xb", "xingbi", "0.00"}}) {
        SCOPED_TRACE(c.name);
        const auto paid = callWithCode<std::shared_ptr<DiscountPayWay>>(
            [&](auto ok, auto fail) { c.start(order(c.amount, c.amount), ok, fail, {}); });
        ASSERT_TRUE(paid.outcome.succeeded) << paid.outcome.message.value_or("(null)");
        EXPECT_EQ(lastParams()["z"], c.z);
        EXPECT_EQ(paid.value->orderID, lastOrder()["id"]);
        EXPECT_EQ(accountState()["accounts"]["player01"][c.balanceKey], c.after);
    }
}

// The two ways give different results for the same amount: Alipay an order string, WeChat a notify
// object with its message.
TEST_F(TNPayAPITest, CoinTopUps) {
    const auto alipay = call<std::shared_ptr<AlipayInfo>>(
        [&](auto ok, auto fail) { TNPayAPI::doBuyPtbByAlipayWithMoney("30", ok, fail); });
    ASSERT_TRUE(alipay.outcome.succeeded);
    EXPECT_EQ(lastParams()["z"], "zfb");
    EXPECT_TRUE(alipay.value->signStr.is_string());

    const auto wx = call<std::shared_ptr<NotifyServer>>(
        [&](auto ok, auto fail) { TNPayAPI::doBuyPtbByWxWithMoney("30", ok, fail); });
    ASSERT_TRUE(wx.outcome.succeeded);
    EXPECT_EQ(lastParams()["z"], "wx");
    EXPECT_EQ(wx.value->messge, "下单成功");
}

// A refusal is an answer that arrived, so the failure block gets the server's text unchanged, even
// a bare "11". The coin order also gets the code: 1000 coins against a balance of 500 gives -5.
TEST_F(TNPayAPITest, RefusedOrdersTellTheServerText) {
    // In this order: the undecodable answer stays for its path.
    expectRefusals({
        {"free page order settles without payment",
         [&](Outcome& o) { TNPayAPI::doH5PayWithMoney(order("6.00", "0"), "h5", succeeded(o), failed(o)); }, "11"},
        {"app order above its price",
         [&](Outcome& o) {
             // 9.00 to pay on a price of 6.00.
             TNPayAPI::doAlipayAppPayWithMoney(order("6.00", "9.00"), "Alipayapp/apppayios", succeeded(o), failed(o));
         },
         "金额错误"},
        {"free WeChat order",
         [&](Outcome& o) { TNPayAPI::doWxPayWithMoney(order("6.00", "0.00"), "wxh5/h5pay", succeeded(o), failed(o)); },
         "11"},
        {"coin order above the balance",
         [&](Outcome& o) { TNPayAPI::doPtbPayWithMoney(order("1000", "1000"), succeeded(o), failedWithCode(o)); },
         "平台币余额不足", -5},
        {"top-up of no amount", [&](Outcome& o) { TNPayAPI::doBuyPtbByWxWithMoney("abc", succeeded(o), failed(o)); },
         "金额错误"},
        {"undecodable WeChat answer",
         [&](Outcome& o) {
             // The free WeChat order above uses this same path. Were this case first, that one
             // would get the garbage too and end with the wrong text.
             answerRaw("wxh5/h5pay", "garbage");
             TNPayAPI::doWxPayWithMoney(order("6.00", "6.00"), "wxh5/h5pay", succeeded(o), failed(o));
         },
         "服务器错误"},
    });
}

TEST_F(TNPayAPITest, QueriesCompareTheirStatusWithTheTextOne) {
    const auto ptb =
        call<std::shared_ptr<GetMyPtbResult>>([](auto ok, auto fail) { TNPayAPI::GetMyPtbMoneyWithsuccess(ok, fail); });
    ASSERT_TRUE(ptb.outcome.succeeded);
    // The query gives the balance as text, although the simulator's state holds a number.
    EXPECT_EQ(ptb.value->ptb, "500");
    const auto djq = call<std::shared_ptr<GetMyDiscountResult>>(
        [](auto ok, auto fail) { TNPayAPI::GetMyDiscountMoneyWithsuccess(ok, fail); });
    ASSERT_TRUE(djq.outcome.succeeded);
    EXPECT_EQ(djq.value->discountNum, "20.00");
    const auto help = call<std::shared_ptr<HelpQQAndTel>>(
        [](auto ok, auto fail) { TNPayAPI::GetServiceQQAndPhonesuccess(ok, fail); });
    ASSERT_TRUE(help.outcome.succeeded);
    EXPECT_EQ(help.value->TEL, "400-800-8000");
    const auto way = call<Json>([](auto ok, auto fail) { TNPayAPI::GetPayWayssuccess(ok, fail); });
    // No separate success check is needed: after a failure the value is still null and this
    // comparison fails.
    EXPECT_EQ(way.value, "Alipayapp/apppayios");

    // Orders made, then the records.
    ASSERT_TRUE(callWithCode<std::shared_ptr<PtbPay>>([&](auto ok, auto fail) {
                    // 10 of the 500 coins. It is the one order made in this test, hence the single
                    // record expected below.
                    TNPayAPI::doPtbPayWithMoney(order("10", "10"), ok, fail);
                }).outcome.succeeded);
    const auto records = call<std::shared_ptr<OrderRecords>>(
        [](auto ok, auto fail) { TNPayAPI::payRecordsWithStatus("1", "1", ok, fail); });
    // Both the result and its array may be null, so both are checked before the size is read.
    ASSERT_TRUE(records.value && records.value->dataArray);
    ASSERT_EQ(records.value->dataArray->size(), 1u);
    EXPECT_EQ((*records.value->dataArray)[0]->Paytype, "ptb");

    // A number 1 is not the text "1" for these queries.
    answerWith("Ttbpay/getTTB", {{"z", 1}, {"b", "9"}, {"c", "numeric"}});
    expectRefusals({{"numeric status", [&](Outcome& o) { TNPayAPI::GetMyPtbMoneyWithsuccess(succeeded(o), failed(o)); },
                     "numeric"}});

    // Absent values go out as the empty text.
    ShareVale::sharedInstance()->setUserName(std::nullopt);
    // How this query ends is not checked, and call returns on either end. The answer planted above
    // still stands for the path; what matters here is the request.
    call<std::shared_ptr<GetMyPtbResult>>([](auto ok, auto fail) { TNPayAPI::GetMyPtbMoneyWithsuccess(ok, fail); });
    EXPECT_EQ(lastParams()["b"], "");
}

TEST_F(TNPayAPITest, GameDetailQueryGivesTheDataAsItStands) {
    const auto detail = call<Json>([](auto ok, auto fail) { TNPayAPI::getGameDetailInfosuccess(ok, fail); });
    ASSERT_TRUE(detail.outcome.succeeded) << detail.outcome.message.value_or("(null)");
    // The whole object is compared, so a field too many fails as well as a missing one.
    EXPECT_EQ(lastParams(), (Json{{"z", "101"}, {"b", "2002"}}));
    EXPECT_EQ(detail.value, accountState()["game"]);
    // The query hands over the inner data without its envelope. responseWithDic reads from under
    // "data", so the value has to be wrapped again first.
    EXPECT_EQ(GameDetail::responseWithDic(Json{{"data", detail.value}})->gameName, "澄屿传说");

    // Refused: the "msg"; a number 1 is not the text "1"; an undecodable answer has no message.
    const auto askWith = [&](std::optional<Json> answer) {
        // The answer is captured by value because this block outlives askWith's parameter. It is
        // planted when the case starts, not when the table is built; otherwise the last answer
        // would replace the others before the first call.
        return [this, answer](Outcome& o) {
            if (answer) {
                answerWith("Sdkdetail/gamedetail", *answer);
            } else {
                answerRaw("Sdkdetail/gamedetail", "not coded");
            }
            TNPayAPI::getGameDetailInfosuccess(succeeded(o), test::failed(o));
        };
    };
    // The second case carries complete data, yet the numeric code alone makes it a refusal.
    expectRefusals({
        {"refused", askWith(Json{{"code", "0"}, {"msg", "游戏不存在"}}), "游戏不存在"},
        {"numeric status", askWith(Json{{"code", 1}, {"msg", "numeric"}, {"data", detail.value}}), "numeric"},
        {"undecodable", askWith(std::nullopt), std::nullopt},
    });
}

TEST_F(TNPayAPITest, TransportFailureTexts) {
    // From here on connections are refused, so no server text exists and the texts are the
    // client's own. They differ by kind: orders say 服务器错误, queries 无法连接服务器. The coin order's code
    // is then the text "501", not a number as in a server refusal.
    pointAtRefusedPort();
    expectRefusals({
        {"page order", [&](Outcome& o) { TNPayAPI::doH5PayWithMoney(order("6", "6"), "h5", succeeded(o), failed(o)); },
         "服务器错误"},
        {"coin order",
         [&](Outcome& o) { TNPayAPI::doPtbPayWithMoney(order("6", "6"), succeeded(o), failedWithCode(o)); },
         "服务器错误", "501"},
        {"balance query", [&](Outcome& o) { TNPayAPI::GetMyPtbMoneyWithsuccess(succeeded(o), failed(o)); },
         "无法连接服务器"},
        {"game detail", [&](Outcome& o) { TNPayAPI::getGameDetailInfosuccess(succeeded(o), failed(o)); },
         "无法连接服务器"},
    });
}

}  // namespace tn_pay_api_test
