#pragma once
// Settings of the props service: the props server's base address and the props signing key.
// Read from "settings/props.json" in the resources folder, each member overridable by
// "$XDG_CONFIG_HOME/gameclient/settings/props.json" (~/.config when unset). The key is never logged.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/json.h"

struct KXJHPropsSettings {
    std::string serverBaseURL;  // the address every path is appended to, without a trailing "/"
    std::string signKey;        // 32 lower-case hexadecimal digits shared with the props server

    // Loaded once; later calls return the same settings (until set or reset for tests).
    static KXJHPropsSettings current();
    static void setForTesting(KXJHPropsSettings settings);
    static void resetForTesting();

    // The resource file merged with the override file, when each is present and readable. A server
    // address that is neither https nor on loopback is refused (left empty).
    static KXJHPropsSettings load();
    // Members of `document` ("serverBaseURL", "signKey") over `base`.
    static KXJHPropsSettings merged(KXJHPropsSettings base, const plat::Json& document);
    static bool isWellFormedKey(const std::string& key);
};

// The props server's base address followed directly by the path ("/report/boot").
std::string KXJHPropsURL(const std::string& path);
