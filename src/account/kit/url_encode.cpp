/*
 * Gathers free functions on text: hashing, trimming, format checks, escaping, measuring and the
 * signed query for the account web pages. They keep no state of their own apart from regular
 * expressions built on first use; bundle, clock, random source, account store and settings are
 * read at each call. Where a result depends on time or chance, a variant taking the values as
 * arguments does the formatting and the public one feeds it. The second namespace is a pair:
 * `emojiText` writes an ASCII form and `emojiImage` reads it back, refusing malformed input.
 */
#include "account/kit/url_encode.h"

#include <iconv.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "platform/crypto/md5.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "platform/foundation/utf8.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/text.h"
#include "platform/ui/text_engine.h"

namespace NSStringURLEncode {
namespace {

std::optional<plat::Bundle> accountBundle() { return plat::Bundle::mainBundle().bundleNamed(kBundleName); }

// "%.f" of a number: whole, rounded as printf rounds.
std::string wholeNumberText(double value) {
    char buffer[64];
    // Rounds to the nearest whole number instead of cutting: 1700000000.6 gives "1700000001". A
    // text longer than the buffer would be cut short, not written past its end.
    std::snprintf(buffer, sizeof buffer, "%.f", value);
    return buffer;
}

}  // namespace

// Without a zero byte `find` gives npos and `substr` keeps the whole text; "ab", a zero byte and
// "cd" hash as "ab".
std::string md5String(std::string_view text) { return plat::md5Hex(text.substr(0, text.find('\0'))); }

std::string stringFromBytes(std::span<const std::uint8_t> bytes) { return plat::hexString(bytes); }

std::string trimmedWhitespaceString(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    // A character to keep was found above, so the backward search cannot fail. For "  a b " the
    // positions are 2 and 4, which gives the three characters "a b".
    return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

std::string trimmedWhitespaceAndNewlineString(std::string_view text) {
    return std::string(plat::trimWhitespaceAndNewlines(text));
}

std::string getImagePath(std::string_view name) {
    // Only the presence of the bundle is checked, not that of the image inside it.
    if (!accountBundle()) return std::string(name);
    return std::string(kBundleName) + ".bundle/" + std::string(name);
}

std::string getBundlePath() { return getSdkBundle().bundlePath().string(); }

plat::Bundle getSdkBundle() {
    if (auto bundle = accountBundle()) return *bundle;
    return plat::Bundle::mainBundle();
}

std::string orderNumberFrom(double unixMilliseconds, std::uint32_t random) {
    // The tail is not padded: random 12345 gives 3345, but 9005 gives 5, so the length of an order
    // number varies.
    const std::uint32_t tail = (random + 1000u) % 10000u;  // unsigned: wraps at 2^32
    return wholeNumberText(unixMilliseconds) + std::to_string(tail);
}

std::string getOrderNumber() { return orderNumberFrom(plat::Clock::unixSeconds() * 1000, plat::random32()); }

std::string timestampFrom(double unixSeconds) { return wholeNumberText(unixSeconds); }

std::string getNowTimeTimestamp() { return timestampFrom(plat::Clock::unixSeconds()); }

bool isNumber(const std::optional<std::string>& text) {
    // Checks the characters, not the shape of the number: "1.2.3" passes, while "-5" and "1e3" do
    // not.
    return text && !text->empty() && text->find_first_not_of("0123456789.") == std::string::npos;
}

bool isURL(std::string_view text) {
    // Letters only before "://": a class written A-z would also take "[\]^_`".
    std::size_t i = 0;
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    while (i < text.size() && isLetter(text[i]))
        ++i;
    if (i == 0 || text.substr(i, 3) != "://") return false;
    for (std::size_t at = i + 3; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // Steps by whole characters, so that white space of several bytes is tested in one piece.
        // The minimum of 1 keeps the loop moving even for a length of 0.
        const std::size_t length = lead < 0x80 ? 1 : std::max<std::size_t>(1, plat::utf8SequenceLength(text, at));
        if (plat::trimWhitespaceAndNewlines(text.substr(at, length)).empty()) return false;
        at += length;
    }
    return true;
}

std::optional<std::string> URLEncodedString(std::string_view text) {
    if (!plat::isValidUtf8(text)) return std::nullopt;
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A GB 18030 character takes at most four bytes and comes from at least one UTF-8 byte, so
    // four times the input length is always enough room.
    std::string bytes(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = bytes.data();
    std::size_t outLeft = bytes.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // The descriptor is already closed, so this early return leaks nothing. A partial conversion
    // is dropped as a whole.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    bytes.resize(bytes.size() - outLeft);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size() * 3);
    // The test works on converted bytes, not characters. "中" becomes D6 D0 and gives "%D6%D0", but
    // a second byte can itself be an ASCII letter: the pair 81 41 gives "%81A".
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[u >> 4];
            escaped += kHex[u & 15];
        }
    }
    return escaped;
}

bool isTelephone(std::string_view text) {
    // Any mobile range, then each carrier's own ranges, then a landline with its area code.
    static const std::regex kPatterns[] = {
        std::regex("^1(3[0-9]|4[5-9]|5[0-35-9]|6[2567]|7[0-8]|8[0-9]|9[0-35-9])\\d{8}$"),
        std::regex("^1(34[0-8]|(3[5-9]|47|5[0-27-9]|78|8[2-478]|98)\\d)\\d{7}$"),
        std::regex("^1(3[0-2]|45|5[56]|66|7[56]|8[56])\\d{8}$"),
        std::regex("^1((33|53|7[37]|8[019]|9[139])\\d|349)\\d{7}$"),
        std::regex("^0(10|2[0-57-9]|\\d{3})\\d{7,8}$"),
    };
    const std::string value(text);
    // One matching pattern is enough, so a prefix added to any of them is accepted. The whole text
    // must match: a mobile number has 11 digits, and spaces, hyphens or a country code make it
    // fail.
    return std::any_of(std::begin(kPatterns), std::end(kPatterns),
                       [&](const std::regex& pattern) { return std::regex_match(value, pattern); });
}

bool isEmail(std::string_view text) {
    static const std::regex kPattern("^[a-z0-9._%+-]+@[a-z0-9-]+(\\.[a-z0-9-]+)*\\.[a-z]{2,}$");
    std::string lower(text);
    // The pattern lists lower-case letters only. Folding just A-Z by hand keeps the result
    // independent of the locale and leaves other bytes alone, which the pattern then refuses.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return std::regex_match(lower, kPattern);
}

// True means that the text meets the password rule. Length is counted in characters, not bytes:
// five Chinese characters followed by "a1" count as 7, though they take 17 bytes.
bool isWeakPswd(std::string_view text) {
    // The loop relies on this check: sequence lengths are used below without a lower limit.
    if (!plat::isValidUtf8(text)) return false;
    std::size_t characters = 0;
    bool digit = false, letter = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : plat::utf8SequenceLength(text, at);
        const std::string_view ch = text.substr(at, length);
        // "." of the pattern takes no line end.
        if (ch == "\n" || ch == "\r" || ch == "\x0b" || ch == "\x0c" || ch == "\xC2\x85" || ch == "\u2028" ||
            ch == "\u2029") {
            return false;
        }
        digit = digit || (lead >= '0' && lead <= '9');
        letter = letter || (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z');
        ++characters;
        at += length;
    }
    return characters >= 6 && characters <= 20 && digit && letter;
}

bool isEmptyOrWhitespace(const std::optional<std::string>& text) {
    // An empty text also gives npos. Line ends count as content, so "\n" is not empty here.
    return !text || text->find_first_not_of(" \t") == std::string::npos;
}

double getHeightWithText(const std::optional<std::string>& text, double width, double fontSize) {
    // The substitute character gives a missing text the height of one line instead of none.
    const std::string measured = text && !text->empty() ? *text : "无";
    const plat::Font font = plat::Font::systemFont(fontSize > 0 ? fontSize : 13);
    // A width of 0 (or less) leaves the line unlimited, as the engine's boundingRect does.
    const plat::Size size = plat::boundingSize(measured, font, {std::max(0.0, width), 0}, true);
    // Going through single precision drops tiny excesses before rounding up: 18.000000001 becomes
    // 18, where a double would give 19.
    return std::ceil(static_cast<float>(size.height));
}

plat::AttributedString getPriceAttribute(std::string_view text, const plat::Font& firstFont) {
    plat::AttributedString out{std::string(text)};
    if (out.empty()) return out;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t bytes = lead < 0x80 ? 1 : std::max<std::size_t>(1, plat::utf8SequenceLength(text, 0));
    // The range counts UTF-16 units, not bytes: "¥" takes two bytes in UTF-8 but one unit.
    const std::size_t units = bytes == 4 ? 2 : 1;  // a character beyond the BMP takes a surrogate pair
    plat::TextAttributes attributes;
    attributes.font = firstFont;
    out.addAttributes(attributes, {0, units});
    return out;
}

std::string accountURLSignature(const std::optional<std::string>& userName, std::string_view key,
                                std::string_view loginTime) {
    std::string text = "username=";
    // The order and spelling of the fields are part of the signature. Without a name, with key "k"
    // and time "5", the hashed text is "username=(null)&appkey=k&logintime=5"; an empty name
    // hashes differently.
    text.append(userName.value_or("(null)")).append("&appkey=").append(key).append("&logintime=").append(loginTime);
    return md5String(text);
}

bool isSignWithUserName(std::string_view sign, const std::optional<std::string>& userName, std::string_view key,
                        std::string_view loginTime) {
    // An exact comparison: the same digits in upper-case hex do not match.
    return sign == accountURLSignature(userName, key, loginTime);
}

std::string getWebViewURLArgument() {
    auto store = ShareVale::sharedInstance();
    const std::string gameID = store->gameID().value_or("");
    const auto userName = store->userName();
    // Read once, because the signed time and the one in the query must be the same; a second read
    // could fall in the next second.
    const std::string time = getNowTimeTimestamp();
    const std::string& key = AccountSettings::current().webViewKey;
    if (key.empty()) plat::logWarning("account", "no web-view key in the account settings: the page query is unsigned");
    const std::string sign = accountURLSignature(userName, key, time);
    // The time and the signature are plain digits and hex, so they need no encoding. A missing
    // name is sent empty, while the signature was made with "(null)".
    return "?gid=" + plat::formEncode(gameID) + "&gameid=" + plat::formEncode(gameID) +
           "&sid=" + plat::formEncode(store->sid().value_or("")) +
           "&username=" + plat::formEncode(userName.value_or("")) + "&logintime=" + time + "&sign=" + sign +
           "&device=ios";
}

}  // namespace NSStringURLEncode

namespace NSStringEmoji {

std::optional<std::string> emojiText(std::string_view text) {
    if (!plat::isValidUtf8(text)) return std::nullopt;
    std::string out;
    char buffer[8];
    for (const char16_t unit : plat::toUtf16(text)) {
        if (unit == u'\\') {
            out += "\\\\";
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x100) {
            std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(unit));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
            out += buffer;
        }
    }
    return out;
}

std::optional<std::string> emojiImage(std::string_view text) {
    std::u16string units;
    // Reads exactly `count` digits, or gives nothing if the text ends early or a character is no
    // digit of the base; 8 and 9 fail in base 8.
    auto digits = [&](std::size_t at, std::size_t count, int base) -> std::optional<unsigned> {
        if (at + count > text.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            const char c = text[i];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || d >= base) return std::nullopt;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        }
        return value;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) return std::nullopt;
        if (c != '\\') {
            units += static_cast<char16_t>(c);
            ++at;
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '\\') {
            units += u'\\';
            at += 2;
        } else if (at + 1 < text.size() && text[at + 1] == 'u') {
            const auto unit = digits(at + 2, 4, 16);
            if (!unit) return std::nullopt;
            units += static_cast<char16_t>(*unit);
            at += 6;
        } else {
            const auto unit = digits(at + 1, 3, 8);
            // Three octal digits reach 777, which is 511; everything above 377 (255) is refused. A
            // lone backslash at the end fails too, for lack of digits.
            if (!unit || *unit > 0xff) return std::nullopt;
            units += static_cast<char16_t>(*unit);
            at += 4;
        }
    }
    // Units are joined before conversion, so two escapes forming a surrogate pair become one
    // character.
    return plat::fromUtf16(units);
}

}  // namespace NSStringEmoji
