/*
 * Builds the account requests from the arguments and the shared ShareVale store, posts them, and
 * sorts each answer by a status number. The three sign-ins go through postSignIn, which writes
 * session values back to ShareVale before it reports success; registration, the real-name check
 * and the notice go through postForModel, which only turns the answer into a model. The SMS code,
 * sign-out, role and heartbeat requests have handlers of their own. A letter key has a meaning
 * only within its request: "b" is the password at sign-in, the phone type at sign-out and the game
 * in the role report.
 */
#include "account/core/tn_login_api.h"

#include "account/core/account_endpoints.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "platform/foundation/log.h"

namespace {

namespace p = account_path;
using account_request::message;
using account_request::Params;
using account_request::status;
using account_request::value;

// The optional lets a role field that asString cannot turn into text reach Params::put as absent,
// so one bad field does not stop the whole report.
std::optional<std::string> roleValue(const plat::Json& dic, std::string_view key) {
    return plat::asString(plat::findKey(dic, key));
}

// The fields the sign-in and registration requests start with: the account, the password where
// the request has one, then the device, the game and the channel.
Params accountParams(const std::optional<std::string>& account, const std::optional<std::string>& password) {
    // Callers add further keys to the returned set, so those must stay clear of the seven used
    // here: the phone-code sign-in adds "h" and "i", registration "h", the token sign-in "tk".
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", account)
        .put("b", password)
        .put("c", store->phoneType())
        .put("d", store->gameID())
        .put("e", account_request::advertisingIdentifier())
        .put("f", store->chanelid())
        .put("x", store->appID());
    return params;
}

using Answer = std::optional<plat::Json>;

// A refusal that passes on the answer's message under `key`.
auto messageAt(std::string_view key) {
    // The lambda keeps a view of the key, not a copy of its text, so the key must outlive the
    // request; the callers pass literals. `failed` is called without a test because postForModel
    // runs a refusal only when there is a block.
    return [key](const AccountFailed& failed, const Answer& answer) { failed(message(answer, key)); };
}

// A request whose answer becomes a model when its status under `statusKey` is 1; any other
// answer goes to `refused` (with the failure block, when there is one). No answer at all is a
// server error.
template <class Model, class Failed, class Refused>
void postForModel(std::string_view path, const Params& params, std::string_view statusKey,
                  std::function<void(std::shared_ptr<Model>)> success, Failed failed, Refused refused) {
    // `statusKey` is also held as a view until the answer comes and must be a literal. `failed` is
    // copied into both the answer handler and the transport handler, as either may be the one that
    // needs it.
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, params.json(),
        [statusKey, success, failed, refused](Answer answer) {
            if (status(answer, statusKey) == 1) {
                if (success) success(Model::responseWithDic(account_request::object(answer)));
            } else if (failed) {
                refused(failed, answer);
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

// The three sign-in requests share their answer handling.
void postSignIn(std::string_view path, const Params& params, bool storeToken, bool storeBoxUrl,
                std::string_view transportText, TNLoginAPI::LoginSuccess success, AccountFailedWithCode failed) {
    // The flags choose which answer fields replace values in ShareVale: the phone-code sign-in
    // stores both "tk" and "url", the password sign-in only "url", the token sign-in only "tk".
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, params.json(),
        [storeToken, storeBoxUrl, success, failed](std::optional<plat::Json> answer) {
            // A refusal returns before the store is touched, so a failed sign-in leaves the
            // earlier token and box address as they were.
            if (status(answer, "z") != 1) {
                if (failed) failed(message(answer, "x"), value(answer, "z"));
                return;
            }
            auto store = ShareVale::sharedInstance();
            // Both writes come before the success block, so whatever that block starts already
            // reads the new values, such as the token doNoPwdLoginWithSuccess sends.
            if (storeToken) store->setLoginToken(message(answer, "tk"));
            if (storeBoxUrl) store->setIosWapBoxUrl(message(answer, "url"));
            if (success) success(LoginResult::responseWithDic(account_request::object(answer)));
        },
        transportFailure(failed, transportText));
}

}  // namespace

void TNLoginAPI::doPhoneYzmLoginWithNumber(const std::string& phone, const std::string& code, LoginSuccess success,
                                           AccountFailedWithCode failed) {
    // The phone number takes the place of the account under "z", and the SMS code under "i" is
    // what proves the sign-in, so the password is passed as absent.
    Params params = accountParams(phone, std::nullopt);
    params.put("h", ShareVale::sharedInstance()->version()).put("i", code);
    postSignIn(p::kTelRegister, params, true, true, kAccountServerErrorText, std::move(success), std::move(failed));
}

void TNLoginAPI::LonginWithUsername(const std::string& userName, const std::string& passWorld, LoginSuccess success,
                                    AccountFailedWithCode failed) {
    // With the token flag off, a token kept from an earlier phone-code or token sign-in stays in
    // the store.
    postSignIn(p::kDoLogin, accountParams(userName, passWorld), false, true, kAccountServerErrorText,
               std::move(success), std::move(failed));
}

void TNLoginAPI::doNoPwdLoginWithSuccess(LoginSuccess success, AccountFailedWithCode failed) {
    auto store = ShareVale::sharedInstance();
    // Takes nothing from the caller: the user name and token must already be in the store from an
    // earlier sign-in. An accepted answer's "tk" replaces the token just sent, so the next call
    // sends the new one.
    Params params = accountParams(store->userName(), "");
    params.put("tk", store->loginToken());
    postSignIn(p::kAutoLogin, params, true, false, kAccountCannotConnectText, std::move(success), std::move(failed));
}

void TNLoginAPI::registerNewWithUsername(const std::string& userName, const std::string& passWorld,
                                         std::function<void(std::shared_ptr<RegisterResult>)> success,
                                         AccountFailed failed) {
    Params params = accountParams(userName, passWorld);
    params.put("h", ShareVale::sharedInstance()->version());
    // Registering changes nothing in ShareVale; the caller gets the RegisterResult. A refusal's
    // text is under "d" here, where the sign-ins have it under "x".
    postForModel(p::kRegister, params, "z", std::move(success), std::move(failed), messageAt("d"));
}

void TNLoginAPI::getSdkCodeWithNumber(const std::string& phone, const std::string& name, const std::string& type,
                                      std::function<void(std::shared_ptr<TNBaseResponse>)> success,
                                      AccountFailed failed) {
    // This endpoint has its own key names, status under "a" and text under "b", and is posted
    // through DWOHlmNetTool, so accountParams and the other answer helpers do not fit it.
    Params params;
    params.put("sj", phone).put("username", name).put("type", type);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        p::kYzm, params.json(),
        [success, failed](std::optional<plat::Json> answer) {
            if (status(answer, "a") == 1) {
                auto response = std::make_shared<TNBaseResponse>();
                // The text is set here and not read from the answer, so the caller can show it as
                // it stands.
                response->mesage = "验证码已发送";
                if (success) success(std::move(response));
            } else if (failed) {
                failed(message(answer, "b"));
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

void TNLoginAPI::postRealNameToServerWithRealName(const std::string& realName, const std::string& userNumber,
                                                  std::function<void(std::shared_ptr<rzResult>)> success,
                                                  AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    Params params;
    // The number and real name come from the caller, but the account they are checked for is the
    // stored user name, so that has to be set before the call.
    params.put("id", userNumber).put("r", realName).put("i", store->userName()).put("g", store->gameID());
    postForModel(p::kIdCheck, params, "z", std::move(success), std::move(failed), messageAt("b"));
}

void TNLoginAPI::GetNoticeWithSuccess(std::function<void(std::shared_ptr<GetNotice>)> success,
                                      AccountFailedWithCode failed) {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", store->userName()).put("b", store->chanelid()).put("c", store->gameID());
    postForModel(p::kGetMsg, params, "code", std::move(success), std::move(failed),
                 [](const AccountFailedWithCode& refusedTo, const Answer& answer) {
                     // A refused notice reports this fixed text, not the server's message, and
                     // passes the answer's "code" on as the second argument.
                     refusedTo(std::string("获取失败"), value(answer, "code"));
                 });
}

void TNLoginAPI::LonginOutSendToService() {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", store->userName())
        .put("b", store->phoneType())
        .put("c", store->gameID())
        .put("e", store->chanelid())
        .put("f", store->appID())
        .put("h", store->version())
        .put("d", account_request::advertisingIdentifier());
    // The sign-out itself belongs to no session (it is sent as one ends, and the core ends it again
    // right after); its answer clears the name only while no other player has signed in since.
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kLogout, params.json(),
        [signedOut = store->userName()](std::optional<plat::Json>) {
            auto current = ShareVale::sharedInstance();
            if (current->userName() == signedOut) current->setUserName("");
        },
        [](plat::URLError) {}, NetWorkManager::Binding::NoPlayer);
}

void TNLoginAPI::SetRoleInfoWithInfoDic(const plat::Json& infoDic, std::function<void()> success,
                                        AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", store->userName())
        .put("b", store->gameID())
        .put("c", roleValue(infoDic, "roleId"))
        .put("d", roleValue(infoDic, "roleName"))
        .put("e", roleValue(infoDic, "roleLevel"))
        .put("f", roleValue(infoDic, "zoneId"))
        .put("x", roleValue(infoDic, "zoneName"))
        .put("h", roleValue(infoDic, "ext"))
        .put("i", store->appID())
        .put("xh", store->subUserName());
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kSetRole, params.json(),
        [success, failed](std::optional<plat::Json> answer) {
            // The answer carries nothing the caller needs, so success takes no argument and a
            // refusal gets a fixed text.
            if (status(answer, "code") == 1) {
                if (success) success();
            } else if (failed) {
                failed(std::string("信息错误"));
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

void TNLoginAPI::doUploadUserOlineTimeBlock(std::function<void(std::optional<std::string>)> block) {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("n", store->userName()).put("g", store->gameID());
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kSetTime, params.json(),
        [block](std::optional<plat::Json> answer) {
            // The answer carries no secrets: status and message only.
            plat::logInfo("account", "心跳返回 = " + (answer ? plat::describe(*answer) : std::string("(null)")));
            // Only -2 reaches the caller. Any other status, like a transport failure, passes
            // silently, so a missed heartbeat does not interrupt play.
            if (status(answer, "z") == -2 && block) block(message(answer, "b"));
        },
        [](plat::URLError) {});
}

void TNLoginAPI::userLoginInfoWriteToLocal(const LoginResult& result) {
    auto store = ShareVale::sharedInstance();
    // The stored pairs are read with the same asString as the result's fields, so both sides of
    // the comparison below are optional texts.
    const auto userName = plat::asString(result.userName);
    const auto passWord = plat::asString(result.urserPwd);
    plat::Json accounts = store->savedAccounts();
    plat::Json kept = plat::Json::array();
    for (const auto& pair : accounts) {
        // Dropping the old pair and appending the new one keeps one entry per name and puts the
        // latest last: with A and B saved, signing in as A with a new password gives B, A.
        if (plat::asString(plat::findKey(pair, "userName")) != userName) kept.push_back(pair);
    }
    plat::Json pair = plat::Json::object();
    // An absent field leaves its key out of the pair instead of writing a null.
    if (userName) pair["userName"] = *userName;
    if (passWord) pair["passWord"] = *passWord;
    kept.push_back(std::move(pair));
    // The list is replaced in one call once it is complete, so the store does not hold a
    // half-built one.
    store->setSavedAccounts(kept);
}
