#pragma once
// Settings of the account service: the server's base address, the request-coding table and the
// companion-application values. Read from "settings/account.json" in the main bundle; a file
// "$XDG_CONFIG_HOME/gameclient/settings/account.json" (or ~/.config/...) overrides it member by
// member. Nothing here is ever logged.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/core/decode_gzip_base64.h"
#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

struct AccountSettings {
    std::string baseAddress;  // ends with "/sdkapicoupon2/"
    AccountScrambleTable scrambleTable;
    std::string companionBundleIdentifier;
    std::string companionDownloadPage;
    std::string wechatReferer;
    // Signs the account web pages' query (9 characters; empty when the document has none).
    std::string webViewKey;
    // Signs the user centre's task page address (12 characters; empty when the document has none).
    std::string taskPageKey;
    // The smart customer-service chat page (its query carries "sysNum", "sourceId", "lang=zh_CN").
    std::string smartServicePage;

    // Reads and checks a settings document (the merged one).
    static plat::Result<AccountSettings> fromJson(const plat::Json& document);
    // The bundle's file merged with the user's override file.
    static plat::Result<AccountSettings> load();

    // The settings in use: loaded once; a failure to load is logged once and leaves empty
    // settings (no table: nothing can be coded, so every scrambled request fails locally).
    static const AccountSettings& current();
    // The same settings, held: for a reader off the main thread, which a test's replacement of the
    // settings must not pull from under.
    static std::shared_ptr<const AccountSettings> shared();
    // Replaces the settings in use (tests, the demo run pointing at the simulator).
    static void setCurrentForTesting(std::optional<AccountSettings> settings);

    bool hasScrambleTable() const { return scrambleTable.entries.size() == AccountScrambleTable::kSize; }
};
