/*
 * Keeps the channel settings in one process-wide slot and hands out copies of them. On first use
 * the slot runs `load`, which lays the settings document over empty fields through `merged` and
 * then filters the server addresses. The start-page override and the test setter change the slot's
 * content directly, without passing through `load`. `SKXJHChannelURL` asks the slot on each call,
 * so it follows a changed base address at once.
 */
#include "channel/channel_settings.h"

#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/settings.h"

namespace {

// Read from the settings files on first use; tests put their own in place.
plat::ServiceSlot<SKXJHChannelSettings> settingsSlot{"channel settings", [] { return SKXJHChannelSettings::load(); },
                                                     plat::StandIn::RealDefault};

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}  // namespace

SKXJHChannelSettings SKXJHChannelSettings::current() { return settingsSlot.get(); }

void SKXJHChannelSettings::overrideStartPage(std::string url) {
    settingsSlot.update([&](SKXJHChannelSettings& settings) { settings.startPageURL = std::move(url); });
}

void SKXJHChannelSettings::setForTesting(SKXJHChannelSettings settings) { settingsSlot.install(std::move(settings)); }

void SKXJHChannelSettings::resetForTesting() { settingsSlot.reset(); }

// Works on its own copy of `base`; a key the document lacks leaves that member as it was, so a
// document may give just some of them.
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
        // An unusable document does not stop the program: the fields stay empty and the caller
        // still gets a settings object.
        plat::logWarning("channel", "channel settings unusable: " + document.error().message);
    }
    // Filtered after the merge, so the check sees the address that will really be used.
    settings.serverBaseURL = plat::allowedServerAddress(std::move(settings.serverBaseURL), "channel");
    settings.noticeBaseURL = plat::allowedServerAddress(std::move(settings.noticeBaseURL), "channel");
    settings.startPageURL = plat::allowedServerAddress(std::move(settings.startPageURL), "channel");
    return settings;
}

std::string SKXJHChannelURL(const std::string& path) { return SKXJHChannelSettings::current().serverBaseURL + path; }
