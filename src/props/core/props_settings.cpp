/*
 * Holds the props settings for the process and joins request addresses from them. The slot behind
 * current() fills itself through load(), which starts from an empty record, lays the settings
 * document over it with merged() and then checks the address and the key. KXJHPropsURL() reads the
 * result on each call.
 */
#include "props/core/props_settings.h"

#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/settings.h"

namespace {

// Read from the settings files on first use; tests put their own in place.
plat::ServiceSlot<KXJHPropsSettings> settingsSlot{"props settings", [] { return KXJHPropsSettings::load(); },
                                                  plat::StandIn::RealDefault};

}  // namespace

KXJHPropsSettings KXJHPropsSettings::current() { return settingsSlot.get(); }

void KXJHPropsSettings::setForTesting(KXJHPropsSettings settings) { settingsSlot.install(std::move(settings)); }

void KXJHPropsSettings::resetForTesting() { settingsSlot.reset(); }

KXJHPropsSettings KXJHPropsSettings::merged(KXJHPropsSettings base, const plat::Json& document) {
    if (auto url = plat::stringAt(document, "serverBaseURL")) {
        while (!url->empty() && url->back() == '/')
            url->pop_back();
        base.serverBaseURL = *url;
    }
    if (const plat::Json* key = plat::findKey(document, "signKey"); key != nullptr && key->is_string()) {
        base.signKey = key->get<std::string>();
    }
    return base;
}

bool KXJHPropsSettings::isWellFormedKey(const std::string& key) {
    if (key.size() != 32) return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

KXJHPropsSettings KXJHPropsSettings::load() {
    KXJHPropsSettings settings;
    auto document = plat::loadSettingsDocument("props");
    if (document) {
        settings = merged(settings, *document);
    } else {
        plat::logWarning("props", "props settings unusable: " + document.error().message);
    }
    // Comes after the merge, so an address taken from the document is checked too.
    settings.serverBaseURL = plat::allowedServerAddress(std::move(settings.serverBaseURL), "props");
    // Only warns: the key is returned unchanged, and the message leaves its value out.
    if (!isWellFormedKey(settings.signKey)) {
        plat::logWarning("props", "the props signing key setting is missing or not 32 lower-case hex digits");
    }
    return settings;
}

std::string KXJHPropsURL(const std::string& path) { return KXJHPropsSettings::current().serverBaseURL + path; }
