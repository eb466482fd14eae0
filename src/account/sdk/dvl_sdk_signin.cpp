#include "account/sdk/dvl_sdk.h"

#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"

void DvlSDK::loadLoginViewResultSuccess(LoginSuccess, LoginFailed) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::logWarning("account", "sign-in window not built yet");
}
