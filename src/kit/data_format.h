#pragma once
// The static helpers of the props service (`KXJHDataFormat`). The channel core's helper box
// `KXJHVeyDataFormat` is the same class under its own name: one implementation serves both.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/json.h"
#include "platform/ui/text.h"

class KXJHDataFormat {
public:
    // Blank tests. The Json forms take any server or page value; nullptr stands for nil.
    // Strings: nil, null, length 0, "NULL", "(null)" or empty after trimming white space and
    // line ends. Numbers, containers and booleans are not blank text.
    static bool isBlankString(const plat::Json* value);
    static bool isBlankString(const plat::Json& value) { return isBlankString(&value); }
    static bool isBlankString(std::string_view text);
    static bool isBlankString(const std::string& text) { return isBlankString(std::string_view(text)); }
    static bool isBlankString(const char* text) { return text == nullptr || isBlankString(std::string_view(text)); }
    static bool isBlankString(const std::optional<std::string>& text);
    static bool isBlankDictionary(const plat::Json* value);
    static bool isBlankArr(const plat::Json* value);

    // True on system version 11 or later when the application's first window has a bottom
    // safe-area inset.
    static bool isBangsScreen();

    // The parsed JSON (object or array, no check of its kind); nothing for nil or bad text.
    static std::optional<plat::Json> dictionaryWithJsonString(const std::optional<std::string>& text);
    static std::optional<plat::Json> arrayWithJsonString(const std::optional<std::string>& text);

    // Percent-encodes the 29 reserved characters (per UTF-8 byte); everything else passes.
    static std::string urlEncodeStr(std::string_view text);
    // True when any single UTF-16 unit has a 3-byte UTF-8 form. A lone surrogate half has no
    // UTF-8 form of its own and does not count.
    static bool isHasChineseChar(std::string_view text);

    // "game_id" of "KXJHPLIST" in "%@" form, "" when blank or missing; read anew on every call.
    static std::string KXJHGetGameID();
    // Any value of "KXJHPLIST" in "%@" form ("" when missing); read anew on every call.
    static std::string KXJHConfigText(const char* key);
    // Five decimal digits, 10000..99999, from the kernel's random generator.
    static std::string KXJHMD5GetRandomStr();
    // 32 lower-case hex digits of the MD5 of the text's bytes up to the first zero byte.
    static std::string KXJHMD5WithNSString(std::string_view text);

    // Pixel width and height of a local image (path or file:// URL), turned by its EXIF
    // orientation; (0, 0) when it cannot be read. Remote addresses are not fetched here: a
    // synchronous download on the caller's thread would stall the main queue.
    static std::pair<double, double> getImageSizeWithURL(const std::optional<std::string>& url);

    // Left aligned, line spacing 2, first-line head indent 15 over the whole text.
    static plat::AttributedString attContentText(std::string_view text);

    // Current Unix time in whole seconds as decimal text.
    static std::string getNowTimeTimestamp();
    // Device-model name of the machine id (the id itself when the table lacks it).
    static std::string getCurrentDeviceModel();
    static std::string deviceModelForMachine(std::string_view machineId);
    static std::string getDeviceSystemVersion();
    // "x86", "arm", "x86_64", "arm64" or "unkown".
    static std::string deviceCPUType();
};

// The channel core's name for the same helpers.
using KXJHVeyDataFormat = KXJHDataFormat;
