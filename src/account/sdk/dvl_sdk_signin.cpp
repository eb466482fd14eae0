#include "account/sdk/dvl_sdk.h"

#include "account/signin/window/tn_login_vc.h"
#include "platform/dispatch/thread_check.h"

void DvlSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailed failed) {
    PLAT_REQUIRE_MAIN_THREAD();
    TNLoginVC::loadAlterLoginVCResultSuccess(
        [success = std::move(success)](const std::string& loginTime, const std::string& userName, const std::string& sign,
                                       const std::string& rzStatus) {
            if (success) success(loginTime, userName, sign, rzStatus);
        },
        [failed = std::move(failed)](std::optional<std::string> message, plat::Json code) {
            if (failed) failed(integerValue(code), message.value_or(""));
        });
}
