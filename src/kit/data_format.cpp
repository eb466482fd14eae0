#include "kit/data_format.h"

#include <array>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/crypto/md5.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/random.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

const std::unordered_map<std::string_view, std::string_view>& deviceModelTable() {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone3,3", "iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (GSM+CDMA)"},
        {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone9,1", "iPhone 7"},
        {"iPhone9,3", "iPhone 7"},
        {"iPhone9,2", "iPhone 7 Plus"},
        {"iPhone9,4", "iPhone 7 Plus"},
        {"iPhone10,1", "iPhone_8"},
        {"iPhone10,4", "iPhone_8"},
        {"iPhone10,2", "iPhone_8_Plus"},
        {"iPhone10,5", "iPhone_8_Plus"},
        {"iPhone10,3", "iPhone X"},
        {"iPhone10,6", "iPhone X"},
        {"iPhone11,8", "iPhone XR"},
        {"iPhone11,2", "iPhone XS"},
        {"iPhone11,4", "iPhone XS Max"},
        {"iPhone11,6", "iPhone XS Max"},
        {"iPhone12,1", "iPhone 11"},
        {"iPhone12,3", "iPhone 11 Pro"},
        {"iPhone12,5", "iPhone 11 Pro Max"},
        {"iPhone12,8", "iPhone SE2"},
        {"iPhone13,1", "iPhone 12 mini"},
        {"iPhone13,2", "iPhone 12"},
        {"iPhone13,3", "iPhone 12 Pro"},
        {"iPhone13,4", "iPhone 12 Pro Max"},
        {"iPhone14,4", "iPhone 13 mini"},
        {"iPhone14,5", "iPhone 13"},
        {"iPhone14,2", "iPhone 13 Pro"},
        {"iPhone14,3", "iPhone 13 Pro Max"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch (5 Gen)"},
        {"iPad1,1", "iPad"},
        {"iPad1,2", "iPad 3G"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2"},
        {"iPad2,4", "iPad 2"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"iPad4,1", "iPad Air (WiFi)"},
        {"iPad4,2", "iPad Air (Cellular)"},
        {"iPad4,4", "iPad Mini 2 (WiFi)"},
        {"iPad4,5", "iPad Mini 2 (Cellular)"},
        {"iPad4,6", "iPad Mini 2"},
        {"iPad4,7", "iPad Mini 3"},
        {"iPad4,8", "iPad Mini 3"},
        {"iPad4,9", "iPad Mini 3"},
        {"iPad5,1", "iPad Mini 4 (WiFi)"},
        {"iPad5,2", "iPad Mini 4 (LTE)"},
        {"iPad5,3", "iPad Air 2"},
        {"iPad5,4", "iPad Air 2"},
        {"iPad6,3", "iPad Pro 9.7"},
        {"iPad6,4", "iPad Pro 9.7"},
        {"iPad6,7", "iPad Pro 12.9"},
        {"iPad6,8", "iPad Pro 12.9"},
        {"iPad6,11", "iPad 5"},
        {"iPad6,12", "iPad 5"},
        {"iPad7,1", "iPad Pro (12.9-inch) 2nd"},
        {"iPad7,2", "iPad Pro (12.9-inch) 2nd"},
        {"iPad7,3", "iPad Pro (10.5-inch)"},
        {"iPad7,4", "iPad Pro (10.5-inch)"},
        {"iPad7,5", "iPad 6"},
        {"iPad7,6", "iPad 6"},
        {"iPad7,11", "iPad 7"},
        {"iPad7,12", "iPad 7"},
        {"iPad8,1", "iPad Pro (11-inch) "},
        {"iPad8,2", "iPad Pro (11-inch) "},
        {"iPad8,3", "iPad Pro (11-inch) "},
        {"iPad8,4", "iPad Pro (11-inch) "},
        {"iPad8,5", "iPad Pro (12.9-inch) 3rd"},
        {"iPad8,6", "iPad Pro (12.9-inch) 3rd"},
        {"iPad8,7", "iPad Pro (12.9-inch) 3rd"},
        {"iPad8,8", "iPad Pro (12.9-inch) 3rd"},
        {"iPad8,9", "iPad Pro (11-inch) 2nd"},
        {"iPad8,10", "iPad Pro (11-inch) 2nd"},
        {"iPad8,11", "iPad Pro (12.9-inch) 4th"},
        {"iPad8,12", "iPad Pro (12.9-inch) 4th"},
        {"iPad11,1", "iPad mini 5"},
        {"iPad11,2", "iPad mini 5"},
        {"iPad11,3", "iPad Air 3"},
        {"iPad11,4", "iPad Air 3"},
        {"iPad11,6", "iPad 8"},
        {"iPad11,7", "iPad 8"},
        {"iPad13,1", "iPad Air 4"},
        {"iPad13,2", "iPad Air 4"},
        {"iPad13,4", "iPad Pro (11-inch) 3rd"},
        {"iPad13,5", "iPad Pro (11-inch) 3rd"},
        {"iPad13,6", "iPad Pro (11-inch) 3rd"},
        {"iPad13,7", "iPad Pro (11-inch) 3rd"},
        {"iPad13,8", "iPad Pro (12.9-inch) 5th"},
        {"iPad13,9", "iPad Pro (12.9-inch) 5th"},
        {"iPad13,10", "iPad Pro (12.9-inch) 5th"},
        {"iPad13,11", "iPad Pro (12.9-inch) 5th"},
        {"iPad14,1", "iPad mini 6"},
        {"iPad14,2", "iPad mini 6"},
        {"AppleTV2,1", "Apple TV 2"},
        {"AppleTV3,1", "Apple TV 3"},
        {"AppleTV3,2", "Apple TV 3"},
        {"AppleTV5,3", "Apple TV 4"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
    };
    return table;
}

std::optional<plat::Json> parseContainer(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto parsed = plat::parseJson(*text);
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
}

// EXIF orientation of a JPEG (1 when absent or unreadable).
int jpegOrientation(const std::vector<std::uint8_t>& d) {
    std::size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        const std::uint8_t marker = d[i + 1];
        const std::size_t len = (std::size_t(d[i + 2]) << 8) | d[i + 3];
        if (marker == 0xE1 && i + 4 + len <= d.size() + 2 && len >= 8 &&
            std::string_view(reinterpret_cast<const char*>(&d[i + 4]), 6) == std::string_view("Exif\0\0", 6)) {
            const std::size_t t = i + 10;  // TIFF header
            const std::size_t end = i + 2 + len;
            if (t + 8 > end) return 1;
            const bool le = d[t] == 'I';
            auto u16 = [&](std::size_t p) -> unsigned {
                return le ? unsigned(d[p]) | (unsigned(d[p + 1]) << 8) : (unsigned(d[p]) << 8) | d[p + 1];
            };
            auto u32 = [&](std::size_t p) -> std::size_t {
                return le ? std::size_t(u16(p)) | (std::size_t(u16(p + 2)) << 16)
                          : (std::size_t(u16(p)) << 16) | u16(p + 2);
            };
            const std::size_t ifd = t + u32(t + 4);
            if (ifd + 2 > end) return 1;
            const unsigned count = u16(ifd);
            for (unsigned k = 0; k < count; ++k) {
                const std::size_t e = ifd + 2 + k * 12;
                if (e + 12 > end) break;
                if (u16(e) == 0x0112) return static_cast<int>(u16(e + 8));
            }
            return 1;
        }
        if (marker == 0xDA) break;
        i += 2 + len;
    }
    return 1;
}

}  // namespace

bool KXJHDataFormat::isBlankString(const plat::Json* value) {
    if (value == nullptr || value->is_null()) return true;
    if (!value->is_string()) return false;
    return isBlankString(value->get_ref<const std::string&>());
}

bool KXJHDataFormat::isBlankString(std::string_view text) {
    if (text.empty()) return true;
    if (text == "NULL" || text == "(null)") return true;
    return plat::trimWhitespaceAndNewlines(text).empty();
}

bool KXJHDataFormat::isBlankString(const std::optional<std::string>& text) {
    return !text || isBlankString(std::string_view(*text));
}

bool KXJHDataFormat::isBlankDictionary(const plat::Json* value) {
    return value == nullptr || !value->is_object() || value->empty();
}

bool KXJHDataFormat::isBlankArr(const plat::Json* value) {
    return value == nullptr || !value->is_array() || value->empty();
}

bool KXJHDataFormat::isBangsScreen() {
    if (plat::systemMajorVersion() < 11) return false;
    const auto windows = plat::Application::shared().windows();
    if (windows.empty() || !windows.front()) return false;
    return windows.front()->safeAreaInsets().bottom > 0;
}

std::optional<plat::Json> KXJHDataFormat::dictionaryWithJsonString(const std::optional<std::string>& text) {
    return parseContainer(text);
}

std::optional<plat::Json> KXJHDataFormat::arrayWithJsonString(const std::optional<std::string>& text) {
    return parseContainer(text);
}

std::string KXJHDataFormat::urlEncodeStr(std::string_view text) {
    static constexpr std::string_view kReserved = "?!@#$^&%*+,:;='\"`<>()[]{}/\\| ";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (kReserved.find(c) != std::string_view::npos) {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

bool KXJHDataFormat::isHasChineseChar(std::string_view text) {
    // A code point of U+0800..U+FFFF is one UTF-16 unit with a 3-byte UTF-8 form; surrogates
    // never appear in well-formed UTF-8, and 4-byte sequences become two halves that count not.
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = plat::utf8SequenceLength(text, i);
        if (len == 0) {
            ++i;
            continue;
        }
        if (len == 3) return true;
        i += len;
    }
    return false;
}

std::string KXJHDataFormat::KXJHGetGameID() {
    std::string text = KXJHConfigText("game_id");
    return isBlankString(std::string_view(text)) ? std::string() : text;
}

std::string KXJHDataFormat::KXJHConfigText(const char* key) {
    auto plist = plat::Bundle::mainBundle().plistResource("KXJHPLIST");
    return plat::describe(plist ? plat::findKey(*plist, key) : nullptr);
}

std::string KXJHDataFormat::KXJHMD5GetRandomStr() { return std::to_string(plat::random32() % 90000u + 10000u); }

std::string KXJHDataFormat::KXJHMD5WithNSString(std::string_view text) {
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return plat::md5Hex(text);
}

std::pair<double, double> KXJHDataFormat::getImageSizeWithURL(const std::optional<std::string>& url) {
    if (!url) return {0, 0};
    std::string path = *url;
    if (path.rfind("file://", 0) == 0) {
        path = path.substr(7);
    } else if (path.find("://") != std::string::npos) {
        return {0, 0};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {0, 0};
    std::vector<std::uint8_t> bytes;
    bytes.resize(256 * 1024);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const auto size = plat::imagePixelSizeFromHeader(bytes);
    if (!size) return {0, 0};
    double w = size->first;
    double h = size->second;
    if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        const int o = jpegOrientation(bytes);
        if (o == 2 || o == 3 || o == 6 || o == 7) std::swap(w, h);
    }
    return {w, h};
}

plat::AttributedString KXJHDataFormat::attContentText(std::string_view text) {
    plat::AttributedString result{std::string(text)};
    plat::ParagraphStyle style;
    style.alignment = plat::TextAlignment::Left;
    style.lineSpacing = 2;
    style.firstLineHeadIndent = 15;
    plat::TextAttributes attributes;
    attributes.paragraphStyle = style;
    result.addAttributes(attributes, {0, result.length()});
    return result;
}

std::string KXJHDataFormat::getNowTimeTimestamp() {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(plat::Clock::wallNow().time_since_epoch());
    return std::to_string(secs.count());
}

std::string KXJHDataFormat::deviceModelForMachine(std::string_view machineId) {
    const auto& table = deviceModelTable();
    const auto it = table.find(machineId);
    return std::string(it != table.end() ? it->second : machineId);
}

std::string KXJHDataFormat::getCurrentDeviceModel() { return deviceModelForMachine(plat::machineName()); }

std::string KXJHDataFormat::getDeviceSystemVersion() { return plat::systemVersion(); }

std::string KXJHDataFormat::deviceCPUType() {
    std::string type = plat::cpuType();
    return type.empty() ? std::string("unkown") : type;
}
