#include "channel/channel_settings.h"

#include <mutex>
#include <optional>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

namespace {

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::optional<SKXJHChannelSettings>& settingsSlot() {
    static std::optional<SKXJHChannelSettings> slot;
    return slot;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

SKXJHChannelSettings SKXJHChannelSettings::current() {
    std::lock_guard lock(settingsMutex());
    auto& slot = settingsSlot();
    if (!slot) slot = load();
    return *slot;
}

void SKXJHChannelSettings::overrideStartPage(std::string url) {
    std::lock_guard lock(settingsMutex());
    auto& slot = settingsSlot();
    if (!slot) slot = load();
    slot->startPageURL = std::move(url);
}

void SKXJHChannelSettings::setForTesting(SKXJHChannelSettings settings) {
    std::lock_guard lock(settingsMutex());
    settingsSlot() = std::move(settings);
}

void SKXJHChannelSettings::resetForTesting() {
    std::lock_guard lock(settingsMutex());
    settingsSlot().reset();
}

SKXJHChannelSettings SKXJHChannelSettings::merged(SKXJHChannelSettings base, const plat::Json& document) {
    if (auto url = plat::stringAt(document, "serverBaseURL")) base.serverBaseURL = withoutTrailingSlash(*url);
    if (auto page = plat::stringAt(document, "startPageURL")) base.startPageURL = *page;
    if (auto url = plat::stringAt(document, "noticeBaseURL")) base.noticeBaseURL = withoutTrailingSlash(*url);
    if (auto url = plat::stringAt(document, "privacyBaseURL")) base.privacyBaseURL = withoutTrailingSlash(*url);
    if (auto url = plat::stringAt(document, "wechatCheckoutURL")) base.wechatCheckoutURL = *url;
    if (auto url = plat::stringAt(document, "walletIconLeftURL")) base.walletIconLeftURL = *url;
    if (auto url = plat::stringAt(document, "walletIconRightURL")) base.walletIconRightURL = *url;
    if (const plat::Json* key = plat::findKey(document, "signKey"); key != nullptr && key->is_string()) {
        base.signKey = key->get<std::string>();
    }
    return base;
}

SKXJHChannelSettings SKXJHChannelSettings::load() {
    SKXJHChannelSettings settings;
    auto document = plat::loadSettingsDocument("channel");
    if (document) {
        settings = merged(settings, *document);
    } else {
        plat::logWarning("channel", "channel settings unusable: " + document.error().message);
    }
    settings.serverBaseURL = plat::allowedServerAddress(std::move(settings.serverBaseURL), "channel");
    settings.noticeBaseURL = plat::allowedServerAddress(std::move(settings.noticeBaseURL), "channel");
    return settings;
}

std::string SKXJHChannelURL(const std::string& path) { return SKXJHChannelSettings::current().serverBaseURL + path; }
