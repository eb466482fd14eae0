#include "account/core/account_settings.h"

#include <cctype>
#include <mutex>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/utf8.h"

namespace {

std::mutex gMutex;
std::optional<AccountSettings> gCurrent;

}  // namespace

plat::Result<AccountSettings> AccountSettings::fromJson(const plat::Json& document) {
    AccountSettings settings;
    settings.baseAddress = plat::stringAt(document, "baseAddress").value_or("");
    if (!isAcceptableAccountBaseAddress(settings.baseAddress)) {
        return plat::Error{1, "the account base address must be https (http only to a loopback host)"};
    }
    const plat::Json* table = plat::findKey(document, "scrambleTable");
    if (table == nullptr) return plat::Error{1, "no scramble table"};
    auto parsed = AccountScrambleTable::fromJson(*table);
    if (!parsed) return parsed.error();
    settings.scrambleTable = std::move(parsed).value();
    settings.companionBundleIdentifier = plat::stringAt(document, "companionBundleIdentifier").value_or("");
    settings.companionDownloadPage = plat::stringAt(document, "companionDownloadPage").value_or("");
    settings.wechatReferer = plat::stringAt(document, "wechatReferer").value_or("");
    settings.webViewKey = plat::stringAt(document, "webViewKey").value_or("");
    return settings;
}

plat::Result<AccountSettings> AccountSettings::load() {
    auto document = plat::loadSettingsDocument("account");
    if (!document) return document.error();
    return fromJson(*document);
}

const AccountSettings& AccountSettings::current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) {
        auto loaded = load();
        if (loaded) {
            gCurrent = std::move(loaded).value();
        } else {
            plat::logError("account", "account settings unusable: " + loaded.error().message);
            gCurrent = AccountSettings{};
        }
    }
    return *gCurrent;
}

void AccountSettings::setCurrentForTesting(std::optional<AccountSettings> settings) {
    std::lock_guard lock(gMutex);
    gCurrent = std::move(settings);
}

bool isAcceptableAccountBaseAddress(const std::string& address) {
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (startsWith("https://")) return address.size() > 8;
    if (!startsWith("http://")) return false;
    std::string rest = address.substr(7);
    const auto end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    int parts = 0;
    std::size_t pos = 0;
    while (pos <= host.size()) {
        const auto dot = host.find('.', pos);
        const std::string part = host.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoi(part) > 255) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return parts == 4;
}
