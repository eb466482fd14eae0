#include "kit/fnu_safe.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>

#include "platform/foundation/utf8.h"
#include "platform/ui/text_engine.h"

namespace {

const plat::Json& emptyObject() {
    static const plat::Json empty = plat::Json::object();
    return empty;
}
const plat::Json& emptyArray() {
    static const plat::Json empty = plat::Json::array();
    return empty;
}

std::string foldCRLF(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

bool blankText(std::string_view text) { return plat::trimWhitespaceAndNewlines(foldCRLF(text)).empty(); }

// This helper's own reading of a text, stricter than the platform's truth of a text: "true" or
// "yes" in any case, else an integer value of exactly 1 ("2" and "t" are false here).
bool fnuTextTruth(std::string_view text) {
    std::string lower(plat::trimWhitespaceAndNewlines(text));
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "true" || lower == "yes") return true;
    return plat::leadingInt64(lower) == std::optional<std::int64_t>(1);
}

const plat::Json* lookUp(const plat::Json& dict, std::string_view key) {
    if (!key.empty() && key.front() == '@') return plat::findKey(dict, key);
    return plat::findKeyPath(dict, key);
}

}  // namespace

bool fnu_isValidObject(const plat::Json* value) {
    if (value == nullptr || value->is_null()) return true;
    if (value->is_string()) return blankText(value->get_ref<const std::string&>());
    return false;
}

std::string fnu_safeString(const plat::Json* value) {
    if (value == nullptr) return {};
    if (value->is_string() || value->is_number() || value->is_boolean()) return plat::describe(*value);
    return {};
}

std::string fnu_safeStringForKeyPath(const plat::Json& dict, std::string_view keyPath) {
    if (blankText(keyPath)) return {};
    if (!dict.is_object() || dict.empty()) return {};
    return fnu_safeString(plat::findKeyPath(dict, keyPath));
}

std::string fnu_safeOriginStringForKeyPath(const plat::Json& dict, std::string_view keyPath) {
    const plat::Json* value = plat::findKeyPath(dict, keyPath);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

std::string fnu_safeStringTrim(const plat::Json& dict, std::string_view keyPath) {
    return fnu_trim(std::string_view(fnu_safeStringForKeyPath(dict, keyPath)));
}

const plat::Json& fnu_safeDictionaryForKeyPath(const plat::Json& dict, std::string_view key) {
    if (blankText(key)) return emptyObject();
    const plat::Json* value = lookUp(dict, key);
    return value != nullptr && value->is_object() ? *value : emptyObject();
}

const plat::Json& fnu_safeArrayForKeyPath(const plat::Json& dict, std::string_view key) {
    if (blankText(key)) return emptyArray();
    const plat::Json* value = lookUp(dict, key);
    return value != nullptr && value->is_array() ? *value : emptyArray();
}

plat::Json fnu_safeMutableDictionaryForKeyPath(const plat::Json& dict, std::string_view key) {
    return fnu_safeDictionaryForKeyPath(dict, key);
}

plat::Json fnu_safeMutableArrayForKeyPath(const plat::Json& dict, std::string_view key) {
    return fnu_safeArrayForKeyPath(dict, key);
}

plat::Json fnu_safeMutableArrayAllKey(const plat::Json& dict, std::string_view key) {
    plat::Json list = plat::Json::array();
    for (const auto& element : fnu_safeArrayForKeyPath(dict, key)) {
        if (element.is_object()) list.push_back(element);
    }
    return list;
}

namespace {

std::optional<double> numberAt(const plat::Json& dict, std::string_view key) {
    if (blankText(key)) return std::nullopt;
    const plat::Json* value = lookUp(dict, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_number() || value->is_boolean()) return plat::asDouble(value);
    if (value->is_string() && !value->get_ref<const std::string&>().empty()) return plat::asDouble(value);
    return std::nullopt;
}

}  // namespace

std::int32_t fnu_safeIntForKeyPath(const plat::Json& dict, std::string_view key) {
    if (blankText(key)) return 0;
    const plat::Json* value = lookUp(dict, key);
    if (value == nullptr) return 0;
    if (value->is_string() && value->get_ref<const std::string&>().empty()) return 0;
    if (!value->is_string() && !value->is_number() && !value->is_boolean()) return 0;
    const auto v = plat::asInt64(value);
    if (!v) return 0;
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(*v < lo ? lo : (*v > hi ? hi : *v));
}

float fnu_safeFloatForKeyPath(const plat::Json& dict, std::string_view key) {
    return static_cast<float>(numberAt(dict, key).value_or(0));
}

double fnu_safeDoubleForKeyPath(const plat::Json& dict, std::string_view key) {
    return numberAt(dict, key).value_or(0);
}

std::string fnu_safeFloatString2DecimalForKeyPath(const plat::Json& dict, std::string_view key) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.02f", static_cast<double>(fnu_safeFloatForKeyPath(dict, key)));
    return buffer;
}

bool fnu_safeBoolForKeyPath(const plat::Json& dict, std::string_view key, bool defaultValue) {
    if (blankText(key)) return defaultValue;
    const plat::Json* value = lookUp(dict, key);
    if (fnu_isValidObject(value)) return defaultValue;
    if (value->is_string()) return fnuTextTruth(value->get_ref<const std::string&>());
    if (value->is_number() || value->is_boolean()) return plat::asBool(value).value_or(defaultValue);
    return defaultValue;
}

plat::Json fnu_deleteEmptyValue(const plat::Json& dict) {
    plat::Json out = plat::Json::object();
    if (!dict.is_object()) return out;
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (it->is_null()) continue;
        if (it->is_string() && fnu_isEmpty(*it)) continue;
        out[it.key()] = *it;
    }
    return out;
}

std::string fnu_firstKey(const plat::Json& dict) {
    if (!dict.is_object() || dict.empty()) return {};
    return dict.begin().key();
}

std::string fnu_firstValue(const plat::Json& dict) {
    if (!dict.is_object() || dict.empty()) return {};
    return fnu_safeString(*dict.begin());
}

bool fnu_containsObjectForKey(const plat::Json& dict, std::string_view key) {
    return plat::findKey(dict, key) != nullptr;
}

bool fnu_isEmpty(const plat::Json* value) {
    if (value == nullptr || value->is_null()) return true;
    if (value->is_number() || value->is_boolean()) return false;
    if (!value->is_string()) return true;
    return fnu_trim(std::string_view(value->get_ref<const std::string&>())).empty();
}

std::string fnu_trim(const plat::Json& value) {
    if (!value.is_string()) return {};
    return fnu_trim(std::string_view(value.get_ref<const std::string&>()));
}

std::string fnu_trim(std::string_view text) {
    const std::string folded = foldCRLF(text);
    return std::string(plat::trimWhitespaceAndNewlines(folded));
}

bool fnu_isBeginsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool fnu_isEndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string fnu_replaceCharcter(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(text.substr(pos, hit - pos)).append(to);
    }
    return out.append(text.substr(pos));
}

std::string fnu_deleteSpecialCharacters(std::string_view text, const std::vector<std::string>& remove) {
    std::string out(text);
    for (const auto& r : remove)
        out = fnu_replaceCharcter(out, r, "");
    return out;
}

std::string fnu_getSubstringFrom(std::string_view text, std::size_t from, std::size_t to) {
    const std::u16string units = plat::toUtf16(text);
    to = std::min(to, units.size());
    from = std::min(from, to);
    return plat::fromUtf16(std::u16string_view(units).substr(from, to - from));
}

std::string fnu_appendString(std::string_view text, const std::optional<std::string>& tail) {
    std::string out(text);
    if (tail) out += *tail;
    return out;
}

std::string fnu_removeSubString(std::string_view text, std::string_view sub) {
    std::string out(text);
    if (sub.empty()) return out;
    const auto hit = out.find(sub);
    if (hit != std::string::npos) out.erase(hit, sub.size());
    return out;
}

bool fnu_isValidEmail(std::string_view text) {
    static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
    return std::regex_match(text.begin(), text.end(), pattern);
}

bool fnu_isValidUrl(std::string_view text) {
    static const std::regex pattern(R"([A-Za-z]+://\S+)");
    return std::regex_match(text.begin(), text.end(), pattern);
}

std::vector<std::uint8_t> fnu_convertToData(std::string_view text) { return {text.begin(), text.end()}; }

std::string fnu_getStringFromData(const std::vector<std::uint8_t>& data) { return {data.begin(), data.end()}; }

std::size_t fnu_unicodeLengthOfString(std::string_view text) {
    std::size_t units = 0;
    for (const char16_t u : plat::toUtf16(text))
        units += u < 0x80 ? 1 : 2;
    return (units + 1) / 2;
}

plat::Size fnu_sizeForFont(std::string_view text, const std::optional<plat::Font>& font, plat::Size size,
                           std::optional<plat::LineBreakMode> mode) {
    plat::TextAttributes attributes;
    attributes.font = font ? *font : plat::Font::systemFont(12);
    if (mode) {
        plat::ParagraphStyle style;
        style.lineBreakMode = *mode;
        attributes.paragraphStyle = style;
    }
    return plat::boundingSize(plat::AttributedString(std::string(text), attributes), size);
}

double fnu_heightForFont(std::string_view text, const std::optional<plat::Font>& font, double width) {
    return fnu_sizeForFont(text, font, plat::Size{width, 0}).height;
}

plat::Size sizeWithString(std::string_view text, const plat::Font& font) {
    const plat::Size s = plat::sizeWithFont(std::string(text), font);
    return {std::ceil(s.width), std::ceil(s.height)};
}
