// Answer models: each reads its own keys, keeps values as sent, and converts only the fields
// the product converts (booleans and text forms).
#include <gtest/gtest.h>

#include "account/core/tn_base_response.h"

namespace tn_base_response_test {

using plat::Json;

// Feeds small JSON objects to the answer models and compares the fields they fill. A key letter
// can mean different things in different models, so the key maps are checked model by model. Most
// fields hold the JSON value with its type, which is why some expected values are numbers and
// others text. The tests go from flat answers to models that read under a data object, and end
// with models that hold lists of other models.
TEST(AnswerModels, SignInAnswerFillsEveryFieldAndKeepsNumbersAsSent) {
    const Json reply = Json::parse(R"({"z":1,"x":"ok","b":"player","c":"pw","d":"sig","e":"1700000000",
        "rz":0,"ic":"0","sid":77,"isck":"1","frz":"1","nrz":"2","lmit":"60","tk":"t"})");
    const auto model = LoginResult::responseWithDic(reply);
    EXPECT_EQ(model->code, 1);  // a number stays a number
    EXPECT_EQ(model->mesage, "ok");
    EXPECT_EQ(model->userName, "player");
    EXPECT_EQ(model->urserPwd, "pw");
    EXPECT_EQ(model->sign, "sig");
    EXPECT_EQ(model->sinceTime, "1700000000");
    // A JSON number never equals a JSON text, so this 0 and the "0" of the next line show that
    // each field keeps the type it was sent with.
    EXPECT_EQ(model->rz, 0);
    EXPECT_EQ(model->isCancel, "0");
    EXPECT_EQ(model->sid, 77);
    EXPECT_EQ(model->isck, "1");
    // The converted field: frz "1" becomes a bool, while isck, sent as the same "1", stays text.
    EXPECT_TRUE(model->isMustRZ);
    EXPECT_EQ(model->rzStatus, "2");
    EXPECT_EQ(model->lmitTime, "60");
}

TEST(AnswerModels, RealNameFlagIsTheTruthValueOfFrz) {
    struct Case {
        Json reply;
        bool isMustRZ;
    };
    // The flag is not a plain comparison with 1: "2", "Y" and " +1" count as true as well. Text is
    // not true merely by being there, since "0", "N" and "" are false, and an absent key is false
    // too.
    for (const auto& c : std::vector<Case>{{Json::object(), false},
                                           {Json{{"frz", 1}}, true},
                                           {Json{{"frz", "1"}}, true},
                                           {Json{{"frz", "0"}}, false},
                                           {Json{{"frz", 0}}, false},
                                           {Json{{"frz", "2"}}, true},
                                           {Json{{"frz", "Y"}}, true},
                                           {Json{{"frz", " +1"}}, true},
                                           {Json{{"frz", ""}}, false},
                                           {Json{{"frz", "N"}}, false}}) {
        SCOPED_TRACE(c.reply.dump());
        // Both models must follow the same rule, so a change to one has to be made in the other.
        EXPECT_EQ(rzResult::responseWithDic(c.reply)->isMustRZ, c.isMustRZ);
        EXPECT_EQ(LoginResult::responseWithDic(c.reply)->isMustRZ, c.isMustRZ);
    }
    // This model takes its message from b, where the sign-in answer takes it from x.
    const auto rz = rzResult::responseWithDic(Json{{"z", "1"}, {"b", "done"}, {"nrz", 1}, {"lmit", 30}});
    EXPECT_EQ(rz->code, "1");
    EXPECT_EQ(rz->mesage, "done");
    EXPECT_EQ(rz->rzStatus, 1);
    EXPECT_EQ(rz->lmitTime, 30);
}

TEST(AnswerModels, AbsentKeysStayNull) {
    // An empty object still gives a model, with JSON null in the unfilled fields, so callers have
    // to check for null before converting a value.
    const auto model = LoginResult::responseWithDic(Json::object());
    EXPECT_TRUE(model->code.is_null());
    EXPECT_TRUE(model->userName.is_null());
    EXPECT_TRUE(RegisterResult::responseWithDic(Json{{"b", "n"}})->sign.is_null());
    EXPECT_TRUE(TNBaseResponse::responseWithDic(Json{{"code", 1}})->code.is_null());  // reads nothing
}

TEST(AnswerModels, NoticeReadsUnderDataAndTextFormsItsStatus) {
    // Status and id are both sent as numbers, but only the status is turned into text: 1 becomes
    // "1" and 9 stays 9.
    const auto full = GetNotice::responseWithDic(
        Json{{"code", 1}, {"msg", "m"}, {"data", {{"content", "公告"}, {"status", 1}, {"id", 9}}}});
    EXPECT_EQ(full->content, "公告");
    EXPECT_EQ(full->status, "1");
    EXPECT_EQ(full->noticeId, 9);
    EXPECT_EQ(full->code, 1);
    EXPECT_EQ(full->mesage, "m");

    const auto empty = GetNotice::responseWithDic(Json{{"code", 1}});
    EXPECT_TRUE(empty->content.is_null());
    EXPECT_TRUE(empty->noticeId.is_null());
    // Forming text from a missing status gives "(null)", so a caller cannot recognise its absence
    // by testing for null or for an empty string.
    EXPECT_EQ(empty->status, "(null)");
}

TEST(AnswerModels, PaymentModelsReadTheirKeys) {
    // The four values differ, so each expectation below tells which key was read: "order-1" means
    // b, "message" means c and "D" means d.
    const Json reply{{"z", 1}, {"b", "order-1"}, {"c", "message"}, {"d", "D"}};
    EXPECT_EQ(PtbPay::responseWithDic(reply)->orderID, "order-1");
    EXPECT_EQ(PtbPay::responseWithDic(reply)->mesage, "message");
    EXPECT_EQ(DiscountPayWay::responseWithDic(reply)->orderID, "order-1");
    // c is the address here, although it is the message in PtbPay.
    EXPECT_EQ(NotifyServer::responseWithDic(reply)->url, "message");
    EXPECT_EQ(NotifyServer::responseWithDic(reply)->messge, "order-1");
    const auto alipay = AlipayInfo::responseWithDic(reply);
    EXPECT_EQ(alipay->signStr, "message");
    // The reply does carry a status under z, but this model leaves its code unfilled.
    EXPECT_TRUE(alipay->code.is_null());
    EXPECT_EQ(GetMyPtbResult::responseWithDic(reply)->ptb, "order-1");
    EXPECT_EQ(GetMyDiscountResult::responseWithDic(reply)->discountNum, "order-1");
    EXPECT_EQ(QuickPay::responseWithDic(reply)->url, "order-1");
    // The order number comes from d, because b already holds the address in this model.
    EXPECT_EQ(QuickPay::responseWithDic(reply)->orderID, "D");
    EXPECT_EQ(LoginOut::responseWithDic(reply)->mesage, "order-1");
}

TEST(AnswerModels, ModelsReadFromTheDataObject) {
    const auto help = HelpQQAndTel::responseWithDic(
        Json{{"code", 1}, {"data", {{"b", "12345"}, {"z", "400-1"}, {"c", 10}, {"e", "1"}, {"d", "hi"}}}});
    EXPECT_EQ(help->QQ, "12345");
    EXPECT_EQ(help->TEL, "400-1");
    EXPECT_EQ(help->ttbRate, 10);
    EXPECT_EQ(help->libaoShow, "1");
    EXPECT_EQ(help->mesage, "hi");
    // The outer code is not copied, and z inside data is the telephone number, so this model
    // offers no status to test.
    EXPECT_TRUE(help->code.is_null());

    const auto game = GameDetail::responseWithDic(Json{{"data", {{"z", "i"}, {"b", "d"}, {"e", "u"}, {"f", "g"}}}});
    EXPECT_EQ(game->iconURL, "i");
    EXPECT_EQ(game->gameName, "g");

    const auto wx = WeiXinInfo::responseWithDic(Json{{"data", {{"appid", "wx1"}, {"timestamp", 1700000000}}}});
    EXPECT_EQ(wx->appid, "wx1");
    // Sent as a number and turned into text; as with the notice status, a missing value gives
    // "(null)".
    EXPECT_EQ(wx->timestamp, "1700000000");
    EXPECT_EQ(WeiXinInfo::responseWithDic(Json::object())->timestamp, "(null)");
}

TEST(AnswerModels, ListsInsideModels) {
    const auto records = OrderRecords::responseWithDic(Json::parse(
        R"({"code":"1","data":[{"z":"o1","b":"6.00","paytype":"wx","d":"2024-01-01","create_time":"3 days"},{"z":"o2"}]})"));
    // The list is optional, so its presence is checked before it is dereferenced.
    ASSERT_TRUE(records->dataArray);
    ASSERT_EQ(records->dataArray->size(), 2u);
    EXPECT_EQ((*records->dataArray)[0]->orderID, "o1");
    EXPECT_EQ((*records->dataArray)[0]->amount, "6.00");
    EXPECT_EQ((*records->dataArray)[0]->Paytype, "wx");
    EXPECT_EQ((*records->dataArray)[0]->creatTime, "2024-01-01");
    EXPECT_EQ((*records->dataArray)[0]->creatSinceTime, "3 days");
    // The second record has nothing but z and must still take its place in the list.
    EXPECT_EQ((*records->dataArray)[1]->orderID, "o2");
    // The reply has a code of "1" that this model does not read, unlike PayWay below.
    EXPECT_TRUE(records->code.is_null());

    // Here data is a single object and not an array. It gives no list at all, rather than a list
    // with one record.
    EXPECT_FALSE(OrderRecords::responseWithDic(Json{{"data", {{"z", "o1"}}}})->dataArray.has_value());

    const auto ways = PayWay::responseWithDic(
        Json::parse(R"({"code":1,"msg":"m","data":[{"z":2,"b":"支付宝"},{"z":"3","b":"微信"}]})"));
    EXPECT_EQ(ways->code, 1);
    EXPECT_EQ(ways->mesage, "m");
    ASSERT_EQ(ways->data.size(), 2u);
    // The entries are models of their own with their own status: 2 was sent as a number here,
    // while the outer code is 1.
    EXPECT_EQ(ways->data[0]->code, 2);
    EXPECT_EQ(ways->data[1]->mesage, "微信");
}

}  // namespace tn_base_response_test
