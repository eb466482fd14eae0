#include "platform/foundation/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"

namespace plat {

Result<Json> readJsonObjectFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{1, "cannot read " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parseJson(text.str());
    if (!parsed) return Error{2, path.string() + " is not valid JSON"};
    if (!parsed->is_object()) return Error{2, path.string() + " is not a JSON object"};
    return std::move(parsed).value();
}

std::filesystem::path settingsOverridePath(std::string_view name) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path root = (xdg != nullptr && xdg[0] == '/') ? std::filesystem::path(xdg)
                                                                         : std::filesystem::path(homeDirectory()) / ".config";
    return root / "gameclient" / "settings" / (std::string(name) + ".json");
}

Result<Json> loadSettingsDocument(std::string_view name) {
    const std::string resource = "settings/" + std::string(name);
    const auto path = Bundle::mainBundle().pathForResource(resource, "json");
    if (!path) return Error{1, resource + ".json is missing from the resources"};
    auto document = readJsonObjectFile(*path);
    if (!document) return document.error();
    const auto user = settingsOverridePath(name);
    std::error_code ec;
    if (std::filesystem::exists(user, ec)) {
        auto overrides = readJsonObjectFile(user);
        if (!overrides) return overrides.error();
        for (const auto& [key, value] : overrides->items()) (*document)[key] = value;
    }
    return document;
}

}  // namespace plat
