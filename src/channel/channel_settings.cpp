#include "channel/channel_settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"

namespace {

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::optional<SKXJHChannelSettings>& settingsSlot() {
    static std::optional<SKXJHChannelSettings> slot;
    return slot;
}

std::optional<plat::Json> readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = plat::parseJson(buffer.str());
    if (!parsed || !parsed->is_object()) {
        plat::logWarning("channel", "settings file is not a JSON object: " + path.string());
        return std::nullopt;
    }
    return std::move(parsed).value();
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
    if (const plat::Json* key = plat::findKey(document, "signKey"); key != nullptr && key->is_string()) {
        base.signKey = key->get<std::string>();
    }
    return base;
}

std::filesystem::path SKXJHChannelSettings::overrideFilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path root = xdg != nullptr && xdg[0] == '/' ? std::filesystem::path(xdg)
                                                                 : std::filesystem::path(plat::homeDirectory()) / ".config";
    return root / "gameclient" / "settings" / "channel.json";
}

SKXJHChannelSettings SKXJHChannelSettings::load() {
    SKXJHChannelSettings settings;
    if (auto path = plat::Bundle::mainBundle().pathForResource("settings/channel", "json")) {
        if (auto document = readJsonFile(*path)) settings = merged(settings, *document);
    } else {
        plat::logWarning("channel", "settings/channel.json is missing from the resources");
    }
    if (auto document = readJsonFile(overrideFilePath())) settings = merged(settings, *document);
    return settings;
}

std::string SKXJHChannelURL(const std::string& path) { return SKXJHChannelSettings::current().serverBaseURL + path; }
