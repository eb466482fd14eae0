#include "account/sdk/dvl_sdk.h"

#include "account/signinwindow/tn_login_vc.h"
#include "platform/dispatch/thread_check.h"

void DvlSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailed failed) {
    PLAT_REQUIRE_MAIN_THREAD();
    TNLoginVC::loadAlterLoginVCResultSuccess(
        [success = std::move(success)](const std::string& loginTime, const std::string& userName,
                                       const std::string& sign, const std::string& rzStatus) {
            if (success) success(loginTime, userName, sign, rzStatus);
        },
        [failed = std::move(failed)](std::optional<std::string> message, plat::Json code) {
            const std::int64_t value = integerValue(code);
            // The user centre's log-out also ends the account's sign-in: without it the stored
            // sign-in would sign the same account in again at the page's next "login".
            if (value == kUserCentreLogoutCode) LoginOut();
            if (failed) failed(value, message.value_or(""));
        });
}
