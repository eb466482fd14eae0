#pragma once
// The sign-in request set: phone-code, password and token sign-in, registration, SMS codes, the
// real-name check, the login notice, the log-out and role reports and the online-time
// heartbeat. Each request builds its parameter set from its arguments and ShareVale, posts it,
// updates ShareVale from sign-in answers, and calls exactly one of its blocks on the main queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/account_request.h"
#include "account/core/tn_base_response.h"
#include "platform/foundation/json.h"

struct TNLoginAPI {
    using LoginSuccess = std::function<void(std::shared_ptr<LoginResult>)>;

    static void doPhoneYzmLoginWithNumber(const std::string& phone, const std::string& code, LoginSuccess success,
                                          AccountFailedWithCode failed);
    static void LonginWithUsername(const std::string& userName, const std::string& passWorld, LoginSuccess success,
                                   AccountFailedWithCode failed);
    static void doNoPwdLoginWithSuccess(LoginSuccess success, AccountFailedWithCode failed);
    static void registerNewWithUsername(const std::string& userName, const std::string& passWorld,
                                        std::function<void(std::shared_ptr<RegisterResult>)> success,
                                        AccountFailed failed);
    // Code types: "4" bind a phone number, "5" forgotten password, "7" unbind, "8" phone-code sign-in.
    static void getSdkCodeWithNumber(const std::string& phone, const std::string& name, const std::string& type,
                                     std::function<void(std::shared_ptr<TNBaseResponse>)> success,
                                     AccountFailed failed);
    static void postRealNameToServerWithRealName(const std::string& realName, const std::string& userNumber,
                                                 std::function<void(std::shared_ptr<rzResult>)> success,
                                                 AccountFailed failed);
    static void GetNoticeWithSuccess(std::function<void(std::shared_ptr<GetNotice>)> success,
                                     AccountFailedWithCode failed);
    // Clears the stored user name when any answer arrives, unless another player has signed in
    // since (the one request sent unbound to the session: it is the sign-out).
    static void LonginOutSendToService();
    // The role dictionary: "roleId", "roleName", "roleLevel", "zoneId", "zoneName", "ext".
    static void SetRoleInfoWithInfoDic(const plat::Json& infoDic, std::function<void()> success, AccountFailed failed);
    // Calls the block only when the play time is used up ("z" -2), with the answer's "b".
    static void doUploadUserOlineTimeBlock(std::function<void(std::optional<std::string>)> block);
    // Keeps the (user name, password) pair of the result last in the saved-accounts list.
    static void userLoginInfoWriteToLocal(const LoginResult& result);
};
