#pragma once
// DvlSDK: the account service's façade. Class operations only, no state of its own; called on
// the main queue, and its blocks are called there. It forwards to the sign-in window, the pay
// sheet, the wallet plug, the floating helper, the sign-in requests and the settings store.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/json.h"

class DvlSDK {
public:
    using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
                                            const std::string& sign, const std::string& realNameStatus)>;
    using LoginFailed = std::function<void(std::int64_t code, const std::string& message)>;
    using PaySuccess = std::function<void(const std::string& message, const std::string& money)>;
    using PayFailed = std::function<void(const std::string& message, std::int64_t code, const std::string& money)>;
    // 1 accepted, 0 failed, 2 a role field missing (nothing sent).
    using RoleBlock = std::function<void(std::int64_t result)>;

    static constexpr std::size_t kURLCacheMemory = 4 * 1024 * 1024;
    static constexpr std::size_t kURLCacheDisk = 32 * 1024 * 1024;
    static constexpr const char* kURLCachePath = "nsurlcache";
    static constexpr const char* kWalletResultHost = "safepay";
    static constexpr const char* kQuickLoginMark = "DOR_QUICK";
    static constexpr const char* kQuickLoginNotification = "SendQuickLogin";
    static constexpr std::uint64_t kLoginStyleSignedOut = 2;
    // The sign-in window's failure code when the player logs out in the user centre.
    static constexpr std::int64_t kUserCentreLogoutCode = -9;

    // Installs the process's shared URL cache.
    static void didFinishLaunching();
    // Opens the sign-in window.
    static void loadLoginViewResultSuccess(LoginSuccess success, LoginFailed failed);
    // Opens the pay sheet; exactly one block is called later, or none when the player closes it.
    static void loadToPayVCWithroleid(const std::string& roleid, const std::string& money, const std::string& serverid,
                                      const std::string& productName, const std::string& productDesc,
                                      const std::string& attach, PaySuccess success, PayFailed faild);
    // Hides the helper, stops its heartbeat, reports the log-out, sets the login style to 2.
    static void LoginOut();
    static void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                          const std::string& roleLevel, const std::string& zoneId,
                                          const std::string& zoneName, const std::string& attach, RoleBlock block);

    // Open-URL: the wallet's result and the companion box application's quick-login hand-over.
    // The first carries no opening application, so it never takes the hand-over.
    static void applicationHandleOpenURL(const std::string& url);
    static void applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                              const std::string& sourceApplication,
                                                              const plat::Json& annotation);
    static void applicationOpenURLOptions(const std::string& url, const plat::Json& options);

    // The orientation mask the main bundle's "UISupportedInterfaceOrientations" allows.
    static unsigned applicationSupportedInterfaceOrientationsForWindow();
    // The same rule over one information property list.
    static unsigned supportedOrientationsOfInfo(const plat::Json& info);

    // A code as an integer, by the platform's integer value (plat::integerValue).
    static std::int64_t integerValue(const plat::Json& code);
};
