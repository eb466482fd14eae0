#pragma once
// Settings of the channel core: the channel server's base address, the game's start page, the
// channel signing key, and the addresses of the notice server, the policy pages and the pay sheet. Read from
// "settings/channel.json" in the resources folder, each member overridable by
// "$XDG_CONFIG_HOME/gameclient/settings/channel.json" (~/.config when unset). The key is never logged.
#include <filesystem>
#include <string>

#include "platform/foundation/json.h"

struct SKXJHChannelSettings {
    std::string serverBaseURL;         // every channel path is appended to it; no trailing "/"
    std::string startPageURL;          // the game's start page
    std::string signKey;               // 32 hexadecimal digits shared with the channel server
    std::string noticeBaseURL{};       // the age notice server ("/notice/index" is appended); no trailing "/"
    std::string privacyBaseURL{};      // the policy pages site ("/gamePrivacy/index.html?..." is appended)
    std::string wechatCheckoutURL{};   // the WeChat mobile web checkout page the pay sheet rewrites
    std::string walletIconLeftURL{};   // the pay sheet's WeChat icon
    std::string walletIconRightURL{};  // the pay sheet's Alipay icon

    // Loaded once; later calls return the same settings (until set or reset for tests).
    static SKXJHChannelSettings current();
    // The program's --start-page option: shows another start page for this run only.
    static void overrideStartPage(std::string url);
    static void setForTesting(SKXJHChannelSettings settings);
    static void resetForTesting();

    // The resource file merged with the override file; a server address (channel or notice server)
    // that is neither https nor on loopback is refused (left empty).
    static SKXJHChannelSettings load();
    static SKXJHChannelSettings merged(SKXJHChannelSettings base, const plat::Json& document);
};

// The channel server's base address followed directly by the path ("/init").
std::string SKXJHChannelURL(const std::string& path);
