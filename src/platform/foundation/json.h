#pragma once
// Dynamic values (server answers, page messages, property lists) as one JSON type, with the
// platform's "%@" text form, its compact and pretty writers, a lenient parser and typed reads
// that yield nothing instead of failing. Nothing here throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/result.h"

namespace plat {

// Objects keep their members in insertion order, as the platform's writers do.
using Json = nlohmann::ordered_json;

// Containers nested deeper than this are refused by the parser (and by the plist converter), so
// no recursive walk over a parsed value can exhaust the stack.
inline constexpr int kMaxJsonDepth = 512;

// ---- The "%@" text form ------------------------------------------------------------------------
// texts as they are; integers in decimal; other numbers in their shortest round-trip form laid
// out like "%.17g" (0.1 -> "0.1", 3.0 -> "3", 1e21 -> "1e+21", 1e-7 -> "1e-07"); booleans "1" and
// "0"; null "(null)". Containers use the log form of the client's collections:
//   object: "{\n" then "\t<key> : <value>,\n" per member, then "}"
//   array:  "[\n" then "\t<value>,\n" per element, then "]"
// and then the last comma of the container's whole text is removed ({} -> "{\n}").
std::string describe(const Json& value);
// A missing value (nullptr) is "(null)".
std::string describe(const Json* value);
// "%@" of the value at a key path of root; "(null)" when there is none.
std::string describeAt(const Json& root, std::string_view keyPath);
// A double in the "%@" form above ("nan", "inf" and "-inf" for non-finite values).
std::string formatNumber(double value);

// ---- Writers -----------------------------------------------------------------------------------
struct JsonWriteOptions {
    // The platform's writer escapes "/" as "\/"; readers treat both the same.
    bool escapeSlashes = true;
};
// Compact text: no spaces or line breaks. Texts are UTF-8 (no \u escapes except for control
// characters); bytes that are not UTF-8 become U+FFFD; non-finite numbers become null.
std::string writeJsonCompact(const Json& value, JsonWriteOptions options = {});
// Pretty text as the platform prints it: two-space indent, one member per line, " : " between
// key and value, members in their own order, empty containers as "{}" and "[]".
std::string writeJsonPretty(const Json& value, JsonWriteOptions options = {});

// ---- Parser ------------------------------------------------------------------------------------
// Parses any JSON value. Lenient about Unicode as the platform's reader is: a malformed \u escape
// (lone surrogate, missing hex digits) and bytes that are not UTF-8 become U+FFFD instead of
// failing. Syntax errors, empty text and nesting deeper than kMaxJsonDepth give an error.
Result<Json> parseJson(std::string_view text);

// ---- Reads by key path -------------------------------------------------------------------------
// A key path is keys joined by full stops ("data.list"), read through nested objects. Nothing
// (nullptr) when a step is missing or is not an object. The empty path is the key "".
const Json* findKeyPath(const Json& root, std::string_view keyPath);
// One plain key (may contain full stops); nullptr when root is not an object or lacks it.
const Json* findKey(const Json& root, std::string_view key);

// Conversions of one value; nothing when the value is missing, null or of an unusable kind.
// Text: a text as it is, a number or boolean in its "%@" form.
std::optional<std::string> asString(const Json* value);
// Integer: a number (a fraction is cut toward zero; outside the int64 range gives nothing),
// a boolean as 1 or 0, or a text read as numeric text (leadingInt64).
std::optional<std::int64_t> asInt64(const Json* value);
// Double: a number, a boolean as 1 or 0, or a text read as numeric text (leadingDouble).
std::optional<double> asDouble(const Json* value);
// Boolean: a boolean; a number's truth (not 0); a text's truth by textBoolValue.
std::optional<bool> asBool(const Json* value);
inline std::optional<std::string> asString(const Json& value) { return asString(&value); }
inline std::optional<std::int64_t> asInt64(const Json& value) { return asInt64(&value); }
inline std::optional<double> asDouble(const Json& value) { return asDouble(&value); }
inline std::optional<bool> asBool(const Json& value) { return asBool(&value); }

inline std::optional<std::string> stringAt(const Json& root, std::string_view keyPath) {
    return asString(findKeyPath(root, keyPath));
}
inline std::optional<std::int64_t> int64At(const Json& root, std::string_view keyPath) {
    return asInt64(findKeyPath(root, keyPath));
}
inline std::optional<double> doubleAt(const Json& root, std::string_view keyPath) {
    return asDouble(findKeyPath(root, keyPath));
}
inline std::optional<bool> boolAt(const Json& root, std::string_view keyPath) {
    return asBool(findKeyPath(root, keyPath));
}
// The object (array) at the key path itself, or a shared empty object (array) when the value
// is missing or of another kind. The reference stays valid while root is unchanged.
const Json& objectAt(const Json& root, std::string_view keyPath);
const Json& arrayAt(const Json& root, std::string_view keyPath);

// ---- Numeric text ------------------------------------------------------------------------------
// Numbers written as text, read the way the platform's text-to-number conversion does: leading
// white space, an optional sign, decimal digits; the rest of the text is ignored ("12abc" -> 12,
// "3.9" -> 3). Nothing when no digit leads or the value overflows int64 (an overflowing text is
// not a number rather than a clamped one).
std::optional<std::int64_t> leadingInt64(std::string_view text);
// The same with a fraction and exponent ("1.5e3x" -> 1500). Decimal only: no hex, inf or nan.
// Nothing when no digit leads or the magnitude overflows a double.
std::optional<double> leadingDouble(std::string_view text);
// The platform's integer value, for reads that want a number whatever arrives: a text by the
// rule of leadingInt64 but 0 when no digit leads and clamped to the int64 range when it
// overflows; a number cut toward zero and clamped (NaN is 0); a boolean as 1 or 0; anything else
// (missing, null, containers) 0.
std::int64_t textIntegerValue(std::string_view text);
std::int64_t integerValue(const Json* value);
inline std::int64_t integerValue(const Json& value) { return integerValue(&value); }
// The truth of a text, by the platform's text-to-boolean rule: after leading white space, an
// optional sign and leading zeros, true exactly when the next character is "Y", "y", "T", "t" or a
// digit 1-9; the rest is ignored (" +01x" and "yes" true; "", "0", "-0", "no" and "0.5" false).
bool textBoolValue(std::string_view text);

}  // namespace plat
