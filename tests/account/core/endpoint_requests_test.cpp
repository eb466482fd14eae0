// The endpoint catalogue as the simulator's account server sees it: every endpoint is sent the way
// the product sends it (through its request set, or through the catalogue's transport where no
// request set is built yet), and the request the simulator logged must carry the catalogue's path,
// transport (coded body or plain form) and parameter keys, in their order. The simulator's answer,
// read back through that transport, must have the shape the catalogue says the client reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/core/account_endpoints.h"
#include "account/core/tn_login_api.h"
#include "account/core/tn_pay_api.h"
#include "account_sim_fixture.h"

namespace endpoint_requests_test {

using plat::Json;
using Keys = std::vector<std::string>;
namespace p = account_path;

// One request of a request set. The blocks are ignored: the answers have tests of their own.
struct RequestSetCase {
    std::string_view path;
    std::function<void()> send;
    // Set when the request set sends other keys than the catalogue's (the catalogue names them too).
    std::optional<Keys> keys = std::nullopt;
};

TNPayOrder fullOrder() {
    auto o = test::sampleOrder("6.00", "5.00");
    o.cid = "v1";
    return o;
}

std::vector<RequestSetCase> requestSets() {
    const auto failed = [](std::optional<std::string>) {};
    const auto failedWithCode = [](std::optional<std::string>, Json) {};
    const auto ignore = [](auto) {};
    return {
        {p::kTelRegister,
         [=] { TNLoginAPI::doPhoneYzmLoginWithNumber("13800138000", "123456", ignore, failedWithCode); }},
        {p::kAutoLogin, [=] { TNLoginAPI::doNoPwdLoginWithSuccess(ignore, failedWithCode); }},
        {p::kDoLogin, [=] { TNLoginAPI::LonginWithUsername("player01", "pass1234", ignore, failedWithCode); }},
        {p::kRegister, [=] { TNLoginAPI::registerNewWithUsername("newplayer", "secret99", ignore, failed); }},
        {p::kYzm, [=] { TNLoginAPI::getSdkCodeWithNumber("13800138000", "", "8", ignore, failed); }},
        {p::kIdCheck,
         [=] { TNLoginAPI::postRealNameToServerWithRealName("李四", "110101199001011234", ignore, failed); }},
        {p::kGetMsg, [=] { TNLoginAPI::GetNoticeWithSuccess(ignore, failedWithCode); }},
        {p::kLogout, [] { TNLoginAPI::LonginOutSendToService(); }},
        {p::kSetRole,
         [=] {
             TNLoginAPI::SetRoleInfoWithInfoDic(
                 {{"roleId", "r1"},
                  {"roleName", "勇者"},
                  {"roleLevel", "10"},
                  {"zoneId", "s1"},
                  {"zoneName", "一区"},
                  {"ext", "x"}},
                 [] {}, failed);
         }},
        {p::kSetTime, [=] { TNLoginAPI::doUploadUserOlineTimeBlock(ignore); }},
        // The request set's pay-ways query, which no screen uses; the pay sheet sends the catalogue's keys.
        {p::kPayWays, [=] { TNPayAPI::GetPayWayssuccess(ignore, failed); }, Keys{"z", "b", "h", "os"}},
        {p::kH5Pay, [=] { TNPayAPI::doH5PayWithMoney(fullOrder(), "h5", ignore, failed); }},
        {p::kAlipayApp,
         [=] { TNPayAPI::doAlipayAppPayWithMoney(fullOrder(), std::string(p::kAlipayApp), ignore, failed); }},
        {p::kAlipayAppOther,
         [=] { TNPayAPI::doAlipayAppPayWithMoney(fullOrder(), std::string(p::kAlipayAppOther), ignore, failed); }},
        {p::kWxH5, [=] { TNPayAPI::doWxPayWithMoney(fullOrder(), std::string(p::kWxH5), ignore, failed); }},
        {p::kWxH5Other, [=] { TNPayAPI::doWxPayWithMoney(fullOrder(), std::string(p::kWxH5Other), ignore, failed); }},
        {p::kPtbPay, [=] { TNPayAPI::doPtbPayWithMoney(fullOrder(), ignore, failedWithCode); }},
        {p::kDjqPay, [=] { TNPayAPI::doDjqPayWithMoney(fullOrder(), ignore, failedWithCode); }},
        {p::kStarCoinPay, [=] { TNPayAPI::doStarsPayWithMoney(fullOrder(), ignore, failedWithCode); }},
        {p::kTopUpAlipay, [=] { TNPayAPI::doBuyPtbByAlipayWithMoney("30", ignore, failed); }},
        {p::kTopUpWx, [=] { TNPayAPI::doBuyPtbByWxWithMoney("30", ignore, failed); }},
        {p::kGetTTB, [=] { TNPayAPI::GetMyPtbMoneyWithsuccess(ignore, failed); }},
        {p::kGetDJQ, [=] { TNPayAPI::GetMyDiscountMoneyWithsuccess(ignore, failed); }},
        {p::kGetKefu, [=] { TNPayAPI::GetServiceQQAndPhonesuccess(ignore, failed); }},
        {p::kPayRecords, [=] { TNPayAPI::payRecordsWithStatus("1", "1", ignore, failed); }},
        {p::kGameDetail, [=] { TNPayAPI::getGameDetailInfosuccess(ignore, failed); }},
    };
}

class EndpointRequestsTest : public test::AccountSimTest {
protected:
    // A signed-in player with a sub-account and a token, so that no key is left out as absent.
    void signedIn() {
        auto store = ShareVale::sharedInstance();
        store->setUserName("player01");
        store->setSubUserName("小号1");
        store->setLoginToken("tk-seed-player01");
    }

    // The one request logged since the log was cleared, checked against the endpoint; its parameters.
    Json checkReceived(const AccountEndpoint& endpoint, const Keys& keys) {
        const auto requests = sim_->requests();
        EXPECT_EQ(requests.size(), 1u);
        if (requests.empty()) return Json::object();
        const auto& request = requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.route, std::string(opsim::kAccountBasePath) + std::string(endpoint.path));
        const auto read = opsim::readAccountRequest(request);
        EXPECT_EQ(read.form, endpoint.transport == AccountTransport::Scrambled ? opsim::AccountRequestForm::Coded
                                                                               : opsim::AccountRequestForm::Form);
        EXPECT_EQ(keysOf(read.params), keys);
        return read.params;
    }

    // Posts through the endpoint's transport; the reply as the transport reads it (nothing when it
    // did not read one).
    std::optional<Json> postThrough(const AccountEndpoint& endpoint, const Json& params) {
        std::optional<Json> answer;
        auto success = [&answer](std::optional<Json> a) { answer = std::move(a); };
        if (endpoint.transport == AccountTransport::Scrambled) {
            NetWorkManager::sharedInstance()->PostCouponURL(endpoint.path, params, success, [](plat::URLError) {});
        } else {
            DWOHlmNetTool::sharedTool()->PostWithURLString(endpoint.path, params, success, [](plat::URLError) {});
        }
        env.runUntilIdle();
        return answer;
    }

    // The answer has the catalogue's shape: a list where the client reads a bare list, otherwise
    // the first key the client reads.
    static void checkAnswer(const AccountEndpoint& endpoint, const std::optional<Json>& answer) {
        ASSERT_TRUE(answer.has_value()) << "no answer the transport reads";
        if (endpoint.answer == AccountAnswerShape::BareList) {
            EXPECT_TRUE(answer->is_array()) << answer->dump();
            return;
        }
        const std::string_view keys = endpoint.answerKeys;
        if (keys.empty()) return;
        const std::string first(keys.substr(0, keys.find_first_of(" .")));
        EXPECT_TRUE(answer->is_object() && answer->contains(first)) << first << " in " << answer->dump();
    }

    static Json sampleParams(const AccountEndpoint& endpoint) {
        Json params = Json::object();
        for (const auto& key : endpoint.parameterKeys()) {
            params[key] = key == "username" || key == "zz" ? "player01" : "1";
        }
        return params;
    }
};

TEST_F(EndpointRequestsTest, EveryEndpointArrivesWithItsPathTransportAndKeys) {
    const auto cases = requestSets();
    for (const auto& c : cases) {
        EXPECT_NE(findAccountEndpoint(c.path), nullptr) << c.path;
    }
    std::size_t fromRequestSets = 0;
    for (const auto& endpoint : accountEndpoints()) {
        SCOPED_TRACE(std::string(endpoint.path));
        bool catalogueKeysSent = false;
        for (const auto& c : cases) {
            if (c.path != endpoint.path) continue;
            ++fromRequestSets;
            signedIn();
            sim_->clearRequests();
            c.send();
            env.runUntilIdle();
            const Json params = checkReceived(endpoint, c.keys.value_or(endpoint.parameterKeys()));
            catalogueKeysSent = catalogueKeysSent || !c.keys;
            checkAnswer(endpoint, postThrough(endpoint, params));
        }
        if (catalogueKeysSent) continue;
        // No request set sends it yet: its transport, with the catalogue's keys.
        sim_->clearRequests();
        const auto answer = postThrough(endpoint, sampleParams(endpoint));
        checkReceived(endpoint, endpoint.parameterKeys());
        checkAnswer(endpoint, answer);
    }
    EXPECT_EQ(fromRequestSets, cases.size());
}

}  // namespace endpoint_requests_test
