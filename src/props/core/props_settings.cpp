#include "props/core/props_settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"

namespace {

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::optional<KXJHPropsSettings>& settingsSlot() {
    static std::optional<KXJHPropsSettings> slot;
    return slot;
}

std::optional<plat::Json> readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = plat::parseJson(buffer.str());
    if (!parsed || !parsed->is_object()) {
        plat::logWarning("props", "settings file is not a JSON object: " + path.string());
        return std::nullopt;
    }
    return std::move(parsed).value();
}

}  // namespace

KXJHPropsSettings KXJHPropsSettings::current() {
    std::lock_guard lock(settingsMutex());
    auto& slot = settingsSlot();
    if (!slot) slot = load();
    return *slot;
}

void KXJHPropsSettings::setForTesting(KXJHPropsSettings settings) {
    std::lock_guard lock(settingsMutex());
    settingsSlot() = std::move(settings);
}

void KXJHPropsSettings::resetForTesting() {
    std::lock_guard lock(settingsMutex());
    settingsSlot().reset();
}

KXJHPropsSettings KXJHPropsSettings::merged(KXJHPropsSettings base, const plat::Json& document) {
    if (auto url = plat::stringAt(document, "serverBaseURL")) {
        while (!url->empty() && url->back() == '/') url->pop_back();
        base.serverBaseURL = *url;
    }
    if (const plat::Json* key = plat::findKey(document, "signKey"); key != nullptr && key->is_string()) {
        base.signKey = key->get<std::string>();
    }
    return base;
}

std::filesystem::path KXJHPropsSettings::overrideFilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path root = xdg != nullptr && xdg[0] == '/' ? std::filesystem::path(xdg)
                                                                 : std::filesystem::path(plat::homeDirectory()) / ".config";
    return root / "gameclient" / "settings" / "props.json";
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
    if (auto path = plat::Bundle::mainBundle().pathForResource("settings/props", "json")) {
        if (auto doc = readJsonFile(*path)) settings = merged(settings, *doc);
    }
    if (auto doc = readJsonFile(overrideFilePath())) settings = merged(settings, *doc);
    if (!isWellFormedKey(settings.signKey)) {
        plat::logWarning("props", "the props signing key setting is missing or not 32 lower-case hex digits");
    }
    return settings;
}

std::string KXJHPropsURL(const std::string& path) { return KXJHPropsSettings::current().serverBaseURL + path; }
