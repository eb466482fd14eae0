#include "platform/foundation/json.h"

#include "platform/foundation/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace plat {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An integer in decimal, whichever of the two integer kinds holds it.
std::string integerText(const Json& value) {
    return value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                      : std::to_string(value.get<std::int64_t>());
}

// A byte as two lower-case hex digits.
void appendHexByte(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
}

// ---- "%@" ----

void describeInto(std::string& out, const Json& value);

// Gives each member a tab, its text and ",\n", then removes the final comma. An object with a = 1
// and b = 2 becomes "{\n\ta : 1,\n\tb : 2\n}". Nested containers come through describeInto and get
// no deeper indent, so each line starts with at most one tab of its own.
void describeContainer(std::string& out, const Json& value) {
    std::string text;
    if (value.is_object()) {
        text = "{\n";
        for (const auto& [key, member] : value.items()) {
            text.append("\t").append(key).append(" : ");
            describeInto(text, member);
            text.append(",\n");
        }
        text.append("}");
    } else {
        text = "[\n";
        for (const auto& element : value) {
            text.append("\t");
            describeInto(text, element);
            text.append(",\n");
        }
        text.append("]");
    }
    // The last comma in the text is always the separator after the final member, because only a
    // line break and the closing bracket follow it. Commas inside strings come earlier, and an
    // empty container has none to remove.
    if (const auto comma = text.rfind(','); comma != std::string::npos) text.erase(comma, 1);
    out.append(text);
}

// Strings are added raw, without quotes or escapes, at every depth, so the result is for reading
// and cannot be parsed back. Booleans print as 1 and 0, which asString passes on to its callers.
void describeInto(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            out.append(value.get_ref<const std::string&>());
            return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            out.append(integerText(value));
            return;
        case Json::value_t::number_float:
            out.append(formatNumber(value.get<double>()));
            return;
        case Json::value_t::boolean:
            out.append(value.get<bool>() ? "1" : "0");
            return;
        case Json::value_t::object:
        case Json::value_t::array:
            describeContainer(out, value);
            return;
        case Json::value_t::binary: {
            out.push_back('<');
            for (const auto b : value.get_binary())
                appendHexByte(out, b);
            out.push_back('>');
            return;
        }
        case Json::value_t::null:
        case Json::value_t::discarded:
            out.append("(null)");
            return;
    }
}

// ---- Writers ----

// The two-character escape of a character that has one ("/" only when slashes are escaped).
const char* shortEscape(char c, bool escapeSlashes) {
    static constexpr std::pair<char, const char*> kEscapes[] = {
        {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};
    if (c == '/') return escapeSlashes ? "\\/" : nullptr;
    for (const auto& [from, to] : kEscapes) {
        if (from == c) return to;
    }
    return nullptr;
}

void appendQuoted(std::string& out, std::string_view s, const JsonWriteOptions& options) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8SequenceLength(s, i);
            if (n == 0) {
                // Only one byte is skipped, so the scan picks up again at the very next byte and a
                // valid character after a stray one survives.
                out.append(kReplacementUtf8);
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        if (const char* escape = shortEscape(static_cast<char>(c), options.escapeSlashes)) {
            out.append(escape);
        } else if (c < 0x20) {
            out.append("\\u00");
            appendHexByte(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    out.push_back('"');
}

void appendIndent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Recursive writer behind both public writers. `level` is the depth of `value` itself: its members
// are indented one step further and its closing bracket returns to `level`. The caller has already
// placed the indent for the opening bracket.
void writeValue(std::string& out, const Json& value, const JsonWriteOptions& options, bool pretty, int level) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
        // JSON has no form for bytes, so binary data is dropped to null here, whereas describe
        // shows it in hex.
        case Json::value_t::binary:
            out.append("null");
            return;
        case Json::value_t::boolean:
            out.append(value.get<bool>() ? "true" : "false");
            return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            out.append(integerText(value));
            return;
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            // JSON cannot express infinity or NaN; the text formatNumber gives for them would make
            // the whole document invalid.
            out.append(std::isfinite(d) ? formatNumber(d) : "null");
            return;
        }
        case Json::value_t::string:
            appendQuoted(out, value.get_ref<const std::string&>(), options);
            return;
        case Json::value_t::array:
        case Json::value_t::object:
            break;
    }
    const bool isObject = value.is_object();
    // Handled before the brackets are written, so an empty container stays on one line in pretty
    // output too.
    if (value.empty()) {
        out.append(isObject ? "{}" : "[]");
        return;
    }
    out.push_back(isObject ? '{' : '[');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) {
            out.push_back('\n');
            appendIndent(out, level + 1);
        }
        if (isObject) {
            // The iterator's key() may be called only when iterating an object; nlohmann throws
            // for an array.
            appendQuoted(out, it.key(), options);
            out.append(pretty ? " : " : ":");
        }
        writeValue(out, it.value(), options, pretty, level + 1);
    }
    if (pretty) {
        out.push_back('\n');
        appendIndent(out, level);
    }
    out.push_back(isObject ? '}' : ']');
}

// ---- Parser ----

// Rewrites what the lenient reader forgives (malformed \u escapes, bytes that are not UTF-8) and
// checks the nesting depth. Leaves `out` empty when the text needs no change.
Status normaliseForParsing(std::string_view in, std::string& out) {
    std::size_t copied = 0;  // in[0, copied) is already in out (only once something changed)
    bool changed = false;
    // Copies the untouched stretch since the last change, then the replacement. Calls must come in
    // rising order of `at` without overlap, because `copied` only moves forward. The caller still
    // has to advance its own index past the replaced text.
    const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        out.append(in.substr(copied, at - copied)).append(with);
        copied = at + length;
        changed = true;
    };
    // Reads up to four hex digits and returns how many it found, stopping at the first other
    // character or the end of the text. The code unit is complete only when the count is 4.
    const auto hexDigitsAt = [&](std::size_t at, unsigned& codeUnit) {
        codeUnit = 0;
        int count = 0;
        while (count < 4 && at + count < in.size()) {
            const int h = hexValue(in[at + count]);
            if (h < 0) break;
            codeUnit = codeUnit * 16 + static_cast<unsigned>(h);
            ++count;
        }
        return count;
    };

    // Brackets count towards the depth only outside strings, and escapes matter only inside them,
    // so the scan has to track which side it is on.
    bool inString = false;
    int depth = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8SequenceLength(in, i);
            if (n == 0) {
                replace(i, 1, kReplacementUtf8);
                ++i;
            } else {
                i += n;
            }
            continue;
        }
        if (!inString) {
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                // The check runs before nlohmann sees the text, so excessive nesting is refused
                // before a value tree is built from it.
                if (++depth > kMaxJsonDepth)
                    return Error{2, "JSON nested deeper than " + std::to_string(kMaxJsonDepth)};
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= in.size()) {
            ++i;
            continue;
        }
        // Skipping both characters keeps an escaped quote from ending the string, and keeps the
        // second backslash of a pair from starting a new escape.
        if (in[i + 1] != 'u') {
            i += 2;
            continue;
        }
        unsigned unit = 0;
        const int digits = hexDigitsAt(i + 2, unit);
        if (digits < 4) {
            replace(i, 2 + static_cast<std::size_t>(digits), "\\uFFFD");
            i += 2 + static_cast<std::size_t>(digits);
            continue;
        }
        // A high surrogate means something only with a low one right after it. A complete pair
        // takes 12 characters and is left alone.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            const bool paired = i + 7 < in.size() && in[i + 6] == '\\' && in[i + 7] == 'u' &&
                                hexDigitsAt(i + 8, low) == 4 && low >= 0xDC00 && low <= 0xDFFF;
            if (paired) {
                i += 12;
            } else {
                // Only the first escape is replaced. Whatever follows is examined on its own in
                // the next round, so a valid escape after a lone surrogate survives.
                replace(i, 6, "\\uFFFD");
                i += 6;
            }
            continue;
        }
        // A low surrogate reached here had no high one before it, since a proper pair is skipped
        // whole above.
        if (unit >= 0xDC00 && unit <= 0xDFFF) replace(i, 6, "\\uFFFD");
        i += 6;
    }
    // Adds the tail after the last replacement. Every change adds a replacement text, so an empty
    // `out` reliably means that nothing was changed.
    if (changed) out.append(in.substr(copied));
    return {};
}

// nlohmann's messages quote the text around a syntax error; keep input out of error texts.
std::string parseErrorMessage(const char* what) {
    std::string message = what;
    if (const auto cut = message.find("; last read:"); cut != std::string::npos) message.erase(cut);
    return message;
}

}  // namespace

// ---- "%@" ----

std::string formatNumber(double value) {
    // Takes the shortest digits that read back as the same double and lays them out again: plain
    // notation for decimal exponents from -4 to 16, scientific outside that. 1234.5 arrives as
    // "1.2345e+03", giving digits "12345" and exponent 3, so the point goes after four digits.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));  // [-]d[.ddd]e(+|-)dd

    std::string out;
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits(1, text[0]);
    // With a single digit the "e" stands at index 1 and there is no fraction; otherwise index 1 is
    // the point, which is left out.
    if (e > 1) digits.append(text.substr(2, e - 2));
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    const bool negativeExponent = exponentText.front() == '-';
    // The sign is always present and is removed by hand because from_chars does not accept a "+".
    exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (negativeExponent) exponent = -exponent;

    if (exponent < -4 || exponent >= 17) {
        out.push_back(digits[0]);
        if (digits.size() > 1) out.append(".").append(digits, 1);
        out.append(exponent < 0 ? "e-" : "e+");
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // Keeps at least two exponent digits, as printf does: 0.00001 prints as "1e-05".
        if (magnitude < 10) out.push_back('0');
        out.append(std::to_string(magnitude));
    } else if (exponent >= 0) {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        // The digits end before the point does, so zeros fill the rest: 100000 has digits "1" and
        // needs six places, so five zeros follow.
        if (digits.size() <= integerDigits) {
            out.append(digits).append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
        }
    } else {
        // For 0.00012 the exponent is -4, which puts three zeros between the point and the digits
        // "12".
        out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
    return out;
}

std::string describe(const Json& value) {
    std::string out;
    describeInto(out, value);
    return out;
}

// Lets the result of findKeyPath be described directly; a missing member and a JSON null both read
// "(null)".
std::string describe(const Json* value) { return value ? describe(*value) : std::string("(null)"); }

std::string describeAt(const Json& root, std::string_view keyPath) { return describe(findKeyPath(root, keyPath)); }

// ---- Writers ----

std::string writeJsonCompact(const Json& value, JsonWriteOptions options) {
    std::string out;
    writeValue(out, value, options, false, 0);
    return out;
}

std::string writeJsonPretty(const Json& value, JsonWriteOptions options) {
    std::string out;
    writeValue(out, value, options, true, 0);
    return out;
}

// ---- Parser ----

Result<Json> parseJson(std::string_view text) {
    std::string normalised;
    if (Status status = normaliseForParsing(text, normalised); !status) return status.error();
    // `input` is only a view, so `normalised` has to live until parsing ends. When nothing was
    // rewritten, the caller's text is parsed without a copy.
    const std::string_view input = normalised.empty() ? text : std::string_view(normalised);
    try {
        return Json::parse(input.data(), input.data() + input.size());
    } catch (const Json::exception& e) {
        // Code 1 stands for text the parser refuses; code 2 comes from the depth check above.
        return Error{1, parseErrorMessage(e.what())};
    } catch (const std::exception& e) {
        return Error{1, e.what()};
    }
}

// ---- Reads ----

const Json* findKey(const Json& root, std::string_view key) {
    // Anything but an object has no members, so a path that runs into an array or a number ends in
    // null. The returned pointer refers into `root` and lasts only as long as that value stays in
    // place.
    if (!root.is_object()) return nullptr;
    const auto it = root.find(key);
    return it == root.end() ? nullptr : &*it;
}

// Follows one member per dot: "a.b" looks up "a" in the root, then "b" in the result. The null
// test comes before the next round dereferences `current`. A key that itself contains a dot cannot
// be reached, and an empty path looks for a member with an empty name.
const Json* findKeyPath(const Json& root, std::string_view keyPath) {
    const Json* current = &root;
    for (;;) {
        const std::size_t dot = keyPath.find('.');
        current = findKey(*current, keyPath.substr(0, dot));
        if (current == nullptr || dot == std::string_view::npos) return current;
        keyPath.remove_prefix(dot + 1);
    }
}

std::optional<std::string> asString(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // Numbers and booleans take their describe form, so true becomes "1". Null, arrays and objects
    // give nothing.
    if (value->is_number() || value->is_boolean()) return describe(*value);
    return std::nullopt;
}

// Gives nothing when the value does not fit, where integerValue clamps. Fractions are cut towards
// zero, so -3.9 gives -3, and a string needs only to start with a number: "12abc" gives 12.
std::optional<std::int64_t> asInt64(const Json* value) {
    if (value == nullptr) return std::nullopt;
    switch (value->type()) {
        case Json::value_t::number_integer:
            return value->get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto u = value->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float: {
            const double t = std::trunc(value->get<double>());
            // [-2^63, 2^63) is exactly the range that converts without overflow.
            if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::nullopt;
            return static_cast<std::int64_t>(t);
        }
        case Json::value_t::boolean:
            return value->get<bool>() ? 1 : 0;
        case Json::value_t::string:
            return leadingInt64(value->get_ref<const std::string&>());
        default:
            return std::nullopt;
    }
}

std::optional<double> asDouble(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_string()) return leadingDouble(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<bool> asBool(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (!value->is_string()) return std::nullopt;
    // A string always yields an answer: text that does not look true counts as false, not as
    // missing.
    return textBoolValue(value->get_ref<const std::string&>());
}

// Lets callers iterate or look up further without a null check. The result refers either into
// `root`, which must outlive it, or to one shared empty object.
const Json& objectAt(const Json& root, std::string_view keyPath) {
    static const Json kEmpty = Json::object();
    const Json* found = findKeyPath(root, keyPath);
    return found != nullptr && found->is_object() ? *found : kEmpty;
}

const Json& arrayAt(const Json& root, std::string_view keyPath) {
    static const Json kEmpty = Json::array();
    const Json* found = findKeyPath(root, keyPath);
    return found != nullptr && found->is_array() ? *found : kEmpty;
}

// ---- Numeric text ----

bool textBoolValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::int64_t> leadingInt64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
    // The negative range reaches one further than the positive, so the limit depends on the sign.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests for overflow before multiplying. With the positive limit 9223372036854775807 and
        // magnitude 922337203685477580, a next digit 7 still passes, while 8 lowers the bound to
        // 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // A magnitude of 2^63 has no positive int64 counterpart to negate, so the minimum is returned
    // directly.
    return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

std::int64_t textIntegerValue(std::string_view text) {
    if (auto value = leadingInt64(text)) return *value;
    // Nothing from leadingInt64 is either no leading digit (0) or an overflow (clamped by sign).
    std::size_t i = 0;
    // This scan has to accept the same blanks and sign as leadingInt64, or the two cases would be
    // confused.
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return 0;
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// The reading that never fails: missing, null and container values give 0, and numbers too large
// or too small stop at the nearest int64 limit.
std::int64_t integerValue(const Json* value) {
    if (value == nullptr) return 0;
    switch (value->type()) {
        case Json::value_t::number_integer:
            return value->get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto u = value->get<std::uint64_t>();
            constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            return u > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float: {
            const double d = value->get<double>();
            if (std::isnan(d)) return 0;
            // Converting a double outside [-2^63, 2^63) is undefined: clamp before the cast.
            if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
            if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(std::trunc(d));
        }
        case Json::value_t::boolean:
            return value->get<bool>() ? 1 : 0;
        case Json::value_t::string:
            return textIntegerValue(value->get_ref<const std::string&>());
        default:
            return 0;
    }
}

// Blanks and the sign are handled here because from_chars skips no blanks and takes no "+". Text
// after the number is ignored.
std::optional<double> leadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    const bool leadsWithDigit =
        !rest.empty() && (isDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && isDigit(rest[1])));
    // Keeps out "inf" and "nan", which from_chars would otherwise read as numbers. ".5" passes, a
    // lone "." does not.
    if (!leadsWithDigit) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Tell underflow (a value too close to 0, read as 0) from overflow by the decimal
        // magnitude: digits before the point (without leading zeros) plus the exponent.
        const std::string_view number(rest.data(), static_cast<std::size_t>(end - rest.data()));
        // "1e400" has one digit before the point, so its magnitude is 1 + 400 = 401 and it
        // overflows. "0.001e-400" starts at -2 for the zeros after the point and ends at -402, so
        // it reads as 0.
        long magnitude = 0;
        std::size_t k = 0;
        while (k < number.size() && number[k] == '0')
            ++k;
        for (; k < number.size() && isDigit(number[k]); ++k)
            ++magnitude;
        if (magnitude == 0 && k < number.size() && number[k] == '.') {
            for (++k; k < number.size() && number[k] == '0'; ++k)
                --magnitude;
        }
        if (const auto e = number.find_first_of("eE"); e != std::string_view::npos) {
            const std::string_view exponent = number.substr(e + 1);
            const bool negativeExponent = !exponent.empty() && exponent[0] == '-';
            // An exponent too long even for int64 comes back as nothing, so its sign alone picks a
            // large shift in the right direction.
            const std::int64_t shift = leadingInt64(exponent).value_or(negativeExponent ? -100000 : 100000);
            magnitude += static_cast<long>(std::clamp<std::int64_t>(shift, -100000, 100000));
        }
        if (magnitude > 0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc{}) {
        return std::nullopt;
    }
    // The sign is applied last, so a negative value that underflows becomes negative zero.
    return negative ? -value : value;
}

}  // namespace plat
