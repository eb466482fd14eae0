// The coding with the table of the settings in use (kept apart so that the coding itself builds
// without the settings machinery, as the fuzz target does).
#include "account/core/account_settings.h"
#include "account/core/decode_gzip_base64.h"
#include "platform/foundation/log.h"

std::optional<std::string> DecodeGzipBase64::codingJSON(const plat::Json& parameters) {
    const auto settings = AccountSettings::shared();
    if (!settings->hasScrambleTable()) {
        plat::logError("account", "no request-coding table: the request cannot be coded");
        return std::nullopt;
    }
    return codingJSON(parameters, settings->scrambleTable);
}

std::optional<plat::Json> DecodeGzipBase64::decodingJSON(std::string_view data) {
    // Replies are read on the network thread.
    const auto settings = AccountSettings::shared();
    if (!settings->hasScrambleTable()) return std::nullopt;
    return decodingJSON(data, settings->scrambleTable);
}

std::vector<std::string> DecodeGzipBase64::getArray() { return AccountSettings::shared()->scrambleTable.entries; }
