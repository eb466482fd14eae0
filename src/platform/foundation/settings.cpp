/*
 * Builds a settings document by laying a user's JSON file over the one in the resources, and
 * decides which server addresses may be used. Loading reports failures as Error values: code 1
 * when a file is missing or cannot be opened, 2 when its content is not a JSON object. The address
 * check works on text alone and looks up no names.
 */
#include "platform/foundation/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"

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
    // A relative XDG_CONFIG_HOME is ignored like an unset one.
    const std::filesystem::path root = (xdg != nullptr && xdg[0] == '/')
                                           ? std::filesystem::path(xdg)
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
    // The override file is optional, and a failed lookup counts as absent. One that exists but
    // does not parse fails the whole load.
    if (std::filesystem::exists(user, ec)) {
        auto overrides = readJsonObjectFile(user);
        if (!overrides) return overrides.error();
        // Only top-level keys merge: {"a":{"x":1,"y":2}} overlaid with {"a":{"x":5}} becomes
        // {"a":{"x":5}}, without y.
        for (const auto& [key, value] : overrides->items())
            (*document)[key] = value;
    }
    return document;
}

bool isAllowedServerAddress(std::string_view address) {
    // Only the address is lowered, so prefixes must be passed in lower case.
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (startsWith("https://")) return address.size() > 8;
    if (!startsWith("http://")) return false;
    const std::string_view rest = address.substr(7);
    const auto end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    // Text before an @ is not the host: cutting "localhost:1@other" at its colon would wrongly
    // yield localhost.
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 host contains colons, so its brackets mark its end: "[::1]:8080" gives "::1".
        const auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = std::string(authority.substr(1, close - 1));
    } else {
        host = std::string(authority.substr(0, authority.find(':')));
    }
    for (auto& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    int parts = 0;
    std::size_t pos = 0;
    // `<=` lets an empty host or a trailing dot produce an empty part, which is refused.
    while (pos <= host.size()) {
        const auto dot = host.find('.', pos);
        const std::string part = host.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        // At most three digits reach std::stoi, so it cannot throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoi(part) > 255) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    // Short forms such as "127.1" have too few parts and are refused.
    return parts == 4;
}

std::string allowedServerAddress(std::string address, std::string_view category) {
    // An empty address passes through without a log line, so an empty result means either none
    // given or refused.
    if (address.empty() || isAllowedServerAddress(address)) return address;
    log(LogLevel::Error, category, "server address refused: it must be https (http only to a loopback host)");
    return {};
}

}  // namespace plat
