// Every request of the sign-in set against the simulator's account server: the keys it sends,
// the answer model it builds, what it stores, and its failure texts.
#include <gtest/gtest.h>

#include "account/core/tn_login_api.h"
#include "account_sim_fixture.h"
#include "support/account_outcome.h"

namespace tn_login_api_test {

using plat::Json;
using Keys = std::vector<std::string>;

using Outcome = test::AccountOutcome;

// Drives the sign-in calls against a simulated account server and checks them from both ends: the
// request and the server's state on one side, the callback, the model and the shared store on the
// other. Calls finish asynchronously, so a test starts one, waits for a flag that the callbacks
// set in an Outcome, and only then compares. Tests bring about failures with bad input, by
// replacing the simulator's answer or by pointing at a refused port. Requests within a test build
// on server state left by earlier ones.
class TNLoginAPITest : public test::AccountSimTest {
protected:
    // Blocks until one of the two callbacks has run. The pointer is null after a failure, so check
    // o.succeeded before using it.
    std::shared_ptr<LoginResult> passwordSignIn(const std::string& user, const std::string& password, Outcome& o) {
        std::shared_ptr<LoginResult> result;
        TNLoginAPI::LonginWithUsername(
            user, password,
            [&](std::shared_ptr<LoginResult> r) {
                o.done = o.succeeded = true;
                result = std::move(r);
            },
            failedWithCode(o));
        // The callbacks refer to result and o, so the function must not return before one of them
        // has run.
        waitFor(o.done);
        return result;
    }

    std::string requestSmsCode(const std::string& phone) {
        Outcome o;
        TNLoginAPI::getSdkCodeWithNumber(
            phone, "", "8",
            [&](std::shared_ptr<TNBaseResponse> r) {
                o.done = o.succeeded = true;
                o.message = plat::asString(r->mesage);
            },
            failed(o));
        waitFor(o.done);
        EXPECT_TRUE(o.succeeded);
        EXPECT_EQ(o.message, "验证码已发送");
        // The code is taken from the simulator's state, in place of the text message a real user
        // would receive.
        return accountState()["smsCodes"][phone]["code"].get<std::string>();
    }
};

TEST_F(TNLoginAPITest, PasswordSignInSendsItsKeysAndKeepsTheTokenButReplacesTheBoxAddress) {
    auto store = ShareVale::sharedInstance();
    // Both values are set beforehand, so that the one that must stay and the one that must change
    // can be told apart after the call.
    store->setLoginToken("kept-token");
    store->setIosWapBoxUrl("https://old.example/");
    Outcome o;
    auto result = passwordSignIn("player01", "pass1234", o);
    ASSERT_TRUE(o.succeeded);
    const Json params = lastParams();
    // Compares the whole object, so an extra key fails as surely as a missing or wrong one.
    EXPECT_EQ(params, (Json{{"z", "player01"},
                            {"b", "pass1234"},
                            {"c", "3"},
                            {"d", "2002"},
                            {"e", "6D92078A-8246-4BA4-AE5B-76104861E7DC"},
                            {"f", "AGENT9"},
                            {"x", "101"}}));
    EXPECT_EQ(result->code, 1);
    EXPECT_EQ(result->userName, "player01");
    EXPECT_EQ(result->urserPwd, "pass1234");
    EXPECT_EQ(result->rzStatus, "1");
    EXPECT_EQ(store->loginToken(), "kept-token");
    EXPECT_EQ(store->iosWapBoxUrl(), "https://box.example.invalid/download");

    // An answer without "url" clears the box address; "z" as the text "1" succeeds too.
    answerWith("login/dologin", {{"z", "1"}, {"x", "ok"}, {"b", "player01"}});
    Outcome text;
    auto fromText = passwordSignIn("player01", "pass1234", text);
    ASSERT_TRUE(text.succeeded);
    // Success is recognised for 1 and for "1", but the model keeps the form that was sent. Code
    // that compares this field has to allow for both.
    EXPECT_EQ(fromText->code, "1");
    EXPECT_FALSE(store->iosWapBoxUrl().has_value());
}

TEST_F(TNLoginAPITest, PasswordSignInFailuresCarryTheAnswersMessageAndStatus) {
    Outcome wrong;
    passwordSignIn("player01", "wrong-password", wrong);
    EXPECT_FALSE(wrong.succeeded);
    EXPECT_EQ(wrong.message, "密码错误");
    // The status of the answer is handed through as the number the server sent.
    EXPECT_EQ(wrong.code, -2);

    // An answer that does not decode reads as status 0 with no message.
    answerRaw("login/dologin", "not a coded body");
    Outcome garbage;
    passwordSignIn("player01", "pass1234", garbage);
    EXPECT_FALSE(garbage.succeeded);
    EXPECT_FALSE(garbage.message.has_value());
    // The callback gets null and not 0, which sets this case apart from an answer that really
    // carries status 0, like the maintenance one below.
    EXPECT_TRUE(garbage.code.is_null());

    // An HTTP error status with a coded body still reaches the answer handling.
    sim_->route("account", "POST", "/sdkapicoupon2/login/dologin", [](const opsim::SimRequest&, Json&) {
        return opsim::SimReply::text(opsim::encodeAccountReply({{"z", 0}, {"x", "维护中"}}), "text/html", 503);
    });
    Outcome maintenance;
    passwordSignIn("player01", "pass1234", maintenance);
    // The text is the answer's own and not the general server error, so the 503 does not by itself
    // decide what the user is told.
    EXPECT_EQ(maintenance.message, "维护中");
    EXPECT_EQ(maintenance.code, 0);
}

TEST_F(TNLoginAPITest, PhoneCodeSignInThenTokenSignIn) {
    auto store = ShareVale::sharedInstance();
    // The sign-in below needs a code that the server has issued for this number.
    const std::string code = requestSmsCode("13800138000");

    Outcome o;
    std::shared_ptr<LoginResult> result;
    TNLoginAPI::doPhoneYzmLoginWithNumber(
        "13800138000", code,
        [&](std::shared_ptr<LoginResult> r) {
            o.done = o.succeeded = true;
            result = std::move(r);
        },
        failedWithCode(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded) << o.message.value_or("(null)");
    // The code typed by the user travels under i.
    EXPECT_EQ(lastParams()["i"], code);
    // The answer names the account that belongs to the number, not the number itself.
    EXPECT_EQ(result->userName, "player01");
    // A copy is kept, because the token sign-in below replaces the stored one and both the request
    // and the new token are compared with the old.
    const auto token = store->loginToken();
    ASSERT_TRUE(token.has_value());
    // Unlike the password sign-in, this one stores the token it receives.
    EXPECT_EQ(*token, accountState()["accounts"]["player01"]["token"]);
    EXPECT_EQ(store->iosWapBoxUrl(), "https://box.example.invalid/download");

    // The code is spent.
    Outcome again;
    TNLoginAPI::doPhoneYzmLoginWithNumber(
        "13800138000", code, [&](auto) { again.done = again.succeeded = true; }, failedWithCode(again));
    waitFor(again.done);
    EXPECT_EQ(again.message, "验证码错误");
    EXPECT_EQ(again.code, -1);

    // Token sign-in with the stored name and token; the new token replaces the old one.
    store->setUserName("player01");
    Outcome tokenSignIn;
    TNLoginAPI::doNoPwdLoginWithSuccess([&](auto) { tokenSignIn.done = tokenSignIn.succeeded = true; },
                                        failedWithCode(tokenSignIn));
    waitFor(tokenSignIn.done);
    ASSERT_TRUE(tokenSignIn.succeeded);
    // The old token must have been sent, although the store holds a new one by now. b, which
    // carries the password in a password sign-in, is sent empty.
    EXPECT_EQ(lastParams()["tk"], *token);
    EXPECT_EQ(lastParams()["b"], "");
    // A token sign-in yields a new token. If the store kept the old one, it would no longer match
    // the server's, which is what the next line checks.
    EXPECT_NE(store->loginToken(), token);
    EXPECT_EQ(store->loginToken(), accountState()["accounts"]["player01"]["token"]);

    store->setLoginToken("stale");
    Outcome stale;
    TNLoginAPI::doNoPwdLoginWithSuccess([&](auto) { stale.done = stale.succeeded = true; }, failedWithCode(stale));
    waitFor(stale.done);
    EXPECT_FALSE(stale.succeeded);
    // The refusal has a status of its own, different from the -1 of a spent code and the -2 of a
    // wrong password.
    EXPECT_EQ(stale.code, -3);
}

TEST_F(TNLoginAPITest, RegistrationAndSmsCodeFailures) {
    Outcome o;
    std::shared_ptr<RegisterResult> result;
    TNLoginAPI::registerNewWithUsername(
        "newplayer", "secret99",
        [&](std::shared_ptr<RegisterResult> r) {
            o.done = o.succeeded = true;
            result = std::move(r);
        },
        failed(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded);
    EXPECT_EQ(result->userName, "newplayer");
    EXPECT_EQ(result->userPwd, "secret99");
    EXPECT_EQ(result->mesage, "注册成功");

    // Repeats the same registration and relies on the account that the first call has left on the
    // server.
    Outcome duplicate;
    TNLoginAPI::registerNewWithUsername(
        "newplayer", "secret99", [&](auto) { duplicate.done = duplicate.succeeded = true; }, failed(duplicate));
    waitFor(duplicate.done);
    EXPECT_EQ(duplicate.message, "账号已存在");

    Outcome badPhone;
    TNLoginAPI::getSdkCodeWithNumber(
        "12", "player01", "4", [&](auto) { badPhone.done = badPhone.succeeded = true; }, failed(badPhone));
    waitFor(badPhone.done);
    EXPECT_FALSE(badPhone.succeeded);
    EXPECT_EQ(badPhone.message, "手机号码格式错误");
}

TEST_F(TNLoginAPITest, RealNameCheckAndLoginNotice) {
    ShareVale::sharedInstance()->setUserName("player01");
    Outcome o;
    std::shared_ptr<rzResult> rz;
    // In a Chinese identity number, digits 7 to 14 are the birth date. Here they give the year
    // 2015, which makes the holder a minor.
    TNLoginAPI::postRealNameToServerWithRealName(
        "李四", "110101201501011234",
        [&](std::shared_ptr<rzResult> r) {
            o.done = o.succeeded = true;
            rz = std::move(r);
        },
        failed(o));
    waitFor(o.done);
    ASSERT_TRUE(o.succeeded);
    EXPECT_EQ(rz->rzStatus, "2");  // a minor
    EXPECT_EQ(rz->lmitTime, "90");
    EXPECT_FALSE(rz->isMustRZ);

    // A number of three digits is refused, and the reason reaches the callback as the answer's
    // text.
    Outcome badId;
    TNLoginAPI::postRealNameToServerWithRealName(
        "李四", "123", [&](auto) { badId.done = badId.succeeded = true; }, failed(badId));
    waitFor(badId.done);
    EXPECT_EQ(badId.message, "身份证号码错误");

    Outcome notice;
    std::shared_ptr<GetNotice> model;
    TNLoginAPI::GetNoticeWithSuccess(
        [&](std::shared_ptr<GetNotice> n) {
            notice.done = notice.succeeded = true;
            model = std::move(n);
        },
        failedWithCode(notice));
    waitFor(notice.done);
    ASSERT_TRUE(notice.succeeded);
    EXPECT_EQ(model->noticeId, 1);
    // The notice status is text even when sent as a number, while the id above keeps its type.
    EXPECT_EQ(model->status, "1");
    EXPECT_TRUE(model->content.is_string());

    // Empties the list on the server, so the same call now meets an answer without a notice.
    sim_->withState([](Json& state) { state["account"]["notices"] = Json::array(); });
    Outcome none;
    TNLoginAPI::GetNoticeWithSuccess([&](auto) { none.done = none.succeeded = true; }, failedWithCode(none));
    waitFor(none.done);
    EXPECT_EQ(none.message, "获取失败");
    // A status of 0 comes from a server answer; a transport failure would give the text "501".
    EXPECT_EQ(none.code, 0);
}

TEST_F(TNLoginAPITest, LogOutReportRoleReportAndHeartbeat) {
    auto store = ShareVale::sharedInstance();
    store->setUserName("player01");
    store->setSubUserName("小号1");

    // Both callbacks set this one flag, so the wait ends either way. That the report succeeded is
    // shown by the role count on the server below.
    bool roleDone = false;
    TNLoginAPI::SetRoleInfoWithInfoDic(
        {{"roleId", "r1"}, {"roleName", "勇者"}, {"roleLevel", "10"}, {"zoneId", "s1"}, {"zoneName", "一区"}},
        [&] { roleDone = true; }, [&](auto) { roleDone = true; });
    waitFor(roleDone);
    // No "ext": no h.
    EXPECT_EQ(keysOf(lastParams()), (Keys{"z", "b", "c", "d", "e", "f", "x", "i", "xh"}));
    EXPECT_EQ(accountState()["roles"].size(), 1u);

    Outcome badRole;
    // The incomplete role is still sent and counts as a request, which matters for the numbers in
    // the heartbeat loop.
    TNLoginAPI::SetRoleInfoWithInfoDic(
        {{"roleId", "r1"}}, [&] { badRole.done = badRole.succeeded = true; }, failed(badRole));
    waitFor(badRole.done);
    EXPECT_EQ(badRole.message, "信息错误");

    // The heartbeat calls its block only when the play time is used up.
    sim_->withState([](Json& state) { state["account"]["accounts"]["player01"]["limitSeconds"] = 240; });
    // The allowance of 240 seconds outlasts the first heartbeat and is used up at the second, so
    // two heartbeats give one call.
    int calls = 0;
    std::optional<std::string> heartbeatMessage;
    for (int i = 0; i < 2; ++i) {
        TNLoginAPI::doUploadUserOlineTimeBlock([&](std::optional<std::string> m) {
            ++calls;
            heartbeatMessage = std::move(m);
        });
        // The two role reports above were requests 1 and 2, so the first heartbeat is waited for
        // as number 3 and the second as number 4. There is no flag to wait for, because a
        // heartbeat with time left calls nothing.
        ASSERT_TRUE(env.runUntil([&] { return sim_->requestCount() >= static_cast<std::size_t>(3 + i); }));
        // The count only shows that the request has arrived. Running until idle lets the answer be
        // handled before the next heartbeat starts.
        env.runUntilIdle();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heartbeatMessage, "您今日的游戏时间已用完");

    // The log-out report clears the user name when an answer, even an error answer, arrives...
    answerWith("login/logout", {{"z", 0}, {"b", "error"}});
    TNLoginAPI::LonginOutSendToService();
    // The report takes no callback, so its effect on the store is what the test waits for. The
    // name becomes an empty string and is not removed.
    ASSERT_TRUE(env.runUntil([&] { return store->userName() == std::string(); }));
    // ...and leaves it when the server cannot be reached.
    store->setUserName("player01");
    pointAtRefusedPort();
    TNLoginAPI::LonginOutSendToService();
    // Nothing is expected to change, so there is no condition to wait for; the loop simply runs
    // until no work is left.
    env.runUntilIdle();
    EXPECT_EQ(store->userName(), "player01");
}

TEST_F(TNLoginAPITest, TransportFailureTexts) {
    // Set once for the whole test, so the cases below fail in transport and get no answer from the
    // simulator.
    pointAtRefusedPort();
    struct Case {
        const char* name;
        std::function<void(Outcome&)> start;
        std::string message;
        Json code;
    };
    // Calls whose failure callback carries a status report "501", as text and not as a number. The
    // others pass on a message only, so their code is expected to be null. The token sign-in has a
    // message of its own, while the rest share the general one.
    const std::vector<Case> cases = {
        {"password",
         [&](Outcome& o) {
             TNLoginAPI::LonginWithUsername(
                 "a", "b", [&o](auto) { o.done = true; }, failedWithCode(o));
         },
         "服务器错误", "501"},
        {"phone code",
         [&](Outcome& o) {
             TNLoginAPI::doPhoneYzmLoginWithNumber(
                 "1", "2", [&o](auto) { o.done = true; }, failedWithCode(o));
         },
         "服务器错误", "501"},
        {"token",
         [&](Outcome& o) { TNLoginAPI::doNoPwdLoginWithSuccess([&o](auto) { o.done = true; }, failedWithCode(o)); },
         "无法连接服务器", "501"},
        {"notice",
         [&](Outcome& o) { TNLoginAPI::GetNoticeWithSuccess([&o](auto) { o.done = true; }, failedWithCode(o)); },
         "服务器错误", "501"},
        {"register",
         [&](Outcome& o) {
             TNLoginAPI::registerNewWithUsername(
                 "a", "b", [&o](auto) { o.done = true; }, failed(o));
         },
         "服务器错误", nullptr},
        {"sms code",
         [&](Outcome& o) {
             TNLoginAPI::getSdkCodeWithNumber(
                 "1", "a", "8", [&o](auto) { o.done = true; }, failed(o));
         },
         "服务器错误", nullptr},
        {"real name",
         [&](Outcome& o) {
             TNLoginAPI::postRealNameToServerWithRealName(
                 "a", "b", [&o](auto) { o.done = true; }, failed(o));
         },
         "服务器错误", nullptr},
        {"role",
         [&](Outcome& o) {
             TNLoginAPI::SetRoleInfoWithInfoDic(
                 Json::object(), [&o] { o.done = true; }, failed(o));
         },
         "服务器错误", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Outcome for each case, so a flag or text from the case before cannot end the wait
        // or satisfy a check.
        Outcome o;
        // The success callbacks set done but no message. An unexpected success therefore ends the
        // wait and fails on the message instead of hanging.
        c.start(o);
        waitFor(o.done);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.code, c.code);
    }
}

TEST_F(TNLoginAPITest, ABodyThatCannotBeCodedIsNotSentAndSecretsStayOutOfTheLog) {
    ::testing::internal::CaptureStderr();
    // Capturing has started before the first call, so the log of the rejected sign-in is searched
    // as well.
    Outcome o;
    passwordSignIn("player01", "bad\xff", o);  // not UTF-8: no JSON form
    // The caller gets the same message and status as for a transport failure, although the request
    // never left. Only the count of 0 below tells the two apart.
    EXPECT_EQ(o.message, "服务器错误");
    EXPECT_EQ(o.code, "501");
    EXPECT_EQ(sim_->requestCount(), 0u);

    Outcome ok;
    passwordSignIn("player01", "pass1234", ok);
    ASSERT_TRUE(ok.succeeded);
    TNLoginAPI::doUploadUserOlineTimeBlock([](auto) {});
    ShareVale::sharedInstance()->setUserName("player01");
    // The rejected sign-in is not counted, so the successful one is request 1 and the heartbeat is
    // request 2.
    ASSERT_TRUE(env.runUntil([&] { return sim_->requestCount() >= 2; }));
    env.runUntilIdle();
    // This ends the capture, so it has to come after the loop has gone idle; lines logged later
    // would not be searched.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("pass1234"), std::string::npos);
    // The token is read from the server because a password sign-in does not put it in the store.
    const std::string token = accountState()["accounts"]["player01"]["token"];
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(TNLoginAPITest, SavedAccountsKeepTheLatestPairLast) {
    LoginResult first;
    first.userName = "a";
    first.urserPwd = "1";
    LoginResult second;
    second.userName = "b";
    second.urserPwd = "2";
    // Same user name as the first with a new password, which makes it an update and not a third
    // account.
    LoginResult again = first;
    again.urserPwd = "3";
    TNLoginAPI::userLoginInfoWriteToLocal(first);
    TNLoginAPI::userLoginInfoWriteToLocal(second);
    TNLoginAPI::userLoginInfoWriteToLocal(again);
    // The list goes from a/1 to a/1, b/2. Writing a/3 then drops a/1 and appends the new pair,
    // which leaves b/2, a/3. The order is part of the rule: the account used last stands at the
    // end.
    EXPECT_EQ(ShareVale::sharedInstance()->savedAccounts(),
              Json::array({{{"userName", "b"}, {"passWord", "2"}}, {{"userName", "a"}, {"passWord", "3"}}}));
}

}  // namespace tn_login_api_test
