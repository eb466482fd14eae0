#include "account/core/kit/url_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "platform/crypto/md5.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "platform/foundation/utf8.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/text_engine.h"

namespace NSStringURLEncode {
namespace {

std::optional<plat::Bundle> accountBundle() {
    return plat::Bundle::mainBundle().bundleNamed(kBundleName);
}

// "%.f" of a number: whole, rounded as printf rounds.
std::string wholeNumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.f", value);
    return buffer;
}

}  // namespace

std::string md5String(std::string_view text) {
    return plat::md5Hex(text.substr(0, text.find('\0')));
}

std::string stringFromBytes(std::span<const std::uint8_t> bytes) { return plat::hexString(bytes); }

std::string trimmedWhitespaceString(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

std::string trimmedWhitespaceAndNewlineString(std::string_view text) {
    return std::string(plat::trimWhitespaceAndNewlines(text));
}

std::string getImagePath(std::string_view name) {
    if (!accountBundle()) return std::string(name);
    return std::string(kBundleName) + ".bundle/" + std::string(name);
}

std::string getBundlePath() { return getSdkBundle().bundlePath().string(); }

plat::Bundle getSdkBundle() {
    if (auto bundle = accountBundle()) return *bundle;
    return plat::Bundle::mainBundle();
}

std::string orderNumberFrom(double unixMilliseconds, std::uint32_t random) {
    const std::uint32_t tail = (random + 1000u) % 10000u;  // unsigned: wraps at 2^32
    return wholeNumberText(unixMilliseconds) + std::to_string(tail);
}

std::string getOrderNumber() { return orderNumberFrom(plat::Clock::unixSeconds() * 1000, plat::random32()); }

std::string timestampFrom(double unixSeconds) { return wholeNumberText(unixSeconds); }

std::string getNowTimeTimestamp() { return timestampFrom(plat::Clock::unixSeconds()); }

bool isNumber(const std::optional<std::string>& text) {
    return text && !text->empty() && text->find_first_not_of("0123456789.") == std::string::npos;
}

bool isURL(std::string_view text) {
    // Letters only before "://": a class written A-z would also take "[\]^_`".
    std::size_t i = 0;
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    while (i < text.size() && isLetter(text[i])) ++i;
    if (i == 0 || text.substr(i, 3) != "://") return false;
    for (std::size_t at = i + 3; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : std::max<std::size_t>(1, plat::utf8SequenceLength(text, at));
        if (plat::trimWhitespaceAndNewlines(text.substr(at, length)).empty()) return false;
        at += length;
    }
    return true;
}

bool isEmptyOrWhitespace(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t") == std::string::npos;
}

double getHeightWithText(const std::optional<std::string>& text, double width, double fontSize) {
    const std::string measured = text && !text->empty() ? *text : "无";
    const plat::Font font = plat::Font::systemFont(fontSize > 0 ? fontSize : 13);
    // A width of 0 (or less) leaves the line unlimited, as the engine's boundingRect does.
    const plat::Size size = plat::boundingSize(measured, font, {std::max(0.0, width), 0}, true);
    return std::ceil(static_cast<float>(size.height));
}

plat::AttributedString getPriceAttribute(std::string_view text, const plat::Font& firstFont) {
    plat::AttributedString out{std::string(text)};
    if (out.empty()) return out;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t bytes = lead < 0x80 ? 1 : std::max<std::size_t>(1, plat::utf8SequenceLength(text, 0));
    const std::size_t units = bytes == 4 ? 2 : 1;  // a character beyond the BMP takes a surrogate pair
    plat::TextAttributes attributes;
    attributes.font = firstFont;
    out.addAttributes(attributes, {0, units});
    return out;
}

std::string accountURLSignature(const std::optional<std::string>& userName, std::string_view key,
                                std::string_view loginTime) {
    std::string text = "username=";
    text.append(userName.value_or("(null)")).append("&appkey=").append(key).append("&logintime=").append(loginTime);
    return md5String(text);
}

bool isSignWithUserName(std::string_view sign, const std::optional<std::string>& userName, std::string_view key,
                        std::string_view loginTime) {
    return sign == accountURLSignature(userName, key, loginTime);
}

std::string getWebViewURLArgument() {
    auto store = ShareVale::sharedInstance();
    const std::string gameID = store->gameID().value_or("");
    const auto userName = store->userName();
    const std::string time = getNowTimeTimestamp();
    const std::string& key = AccountSettings::current().webViewKey;
    if (key.empty()) plat::logWarning("account", "no web-view key in the account settings: the page query is unsigned");
    const std::string sign = accountURLSignature(userName, key, time);
    return "?gid=" + plat::formEncode(gameID) + "&gameid=" + plat::formEncode(gameID) +
           "&sid=" + plat::formEncode(store->sid().value_or("")) + "&username=" + plat::formEncode(userName.value_or("")) +
           "&logintime=" + time + "&sign=" + sign + "&device=ios";
}

}  // namespace NSStringURLEncode
