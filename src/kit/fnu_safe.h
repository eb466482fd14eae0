#pragma once
// Safe readers of server values: typed reads under a key or key path that give an empty value of
// the asked type instead of failing, blank tests, and text utilities. The receiver of each reader
// is the Json value it reads (a null Json is the null object).
//
// Key path: keys joined by full stops ("data.list"). Look-up of a key: a key that does not begin
// with "@" is read as a key path, one that does as a single plain key.
// Blank: null or absent, or a text empty once "\r\n" pairs are folded to "\n" and white space and
// line ends are trimmed. Numbers, dictionaries and arrays are never blank.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text.h"

// ---- NSObject(FNUExend) --------------------------------------------------------------------------
// True when the value is blank (despite the name, true means blank). nullptr is absent.
bool fnu_isValidObject(const plat::Json* value);
inline bool fnu_isValidObject(const plat::Json& value) { return fnu_isValidObject(&value); }
// A number as decimal text (booleans "1"/"0"), a text unchanged, anything else "".
std::string fnu_safeString(const plat::Json* value);
inline std::string fnu_safeString(const plat::Json& value) { return fnu_safeString(&value); }

// ---- NSDictionary(FNUSafe) -----------------------------------------------------------------------
std::string fnu_safeStringForKeyPath(const plat::Json& dict, std::string_view keyPath);
std::string fnu_safeOriginStringForKeyPath(const plat::Json& dict, std::string_view keyPath);
std::string fnu_safeStringTrim(const plat::Json& dict, std::string_view keyPath);
// The dictionary (array) found, as the same object; an empty one otherwise. The reference stays
// valid while dict is unchanged.
const plat::Json& fnu_safeDictionaryForKeyPath(const plat::Json& dict, std::string_view key);
const plat::Json& fnu_safeArrayForKeyPath(const plat::Json& dict, std::string_view key);
plat::Json fnu_safeMutableDictionaryForKeyPath(const plat::Json& dict, std::string_view key);
plat::Json fnu_safeMutableArrayForKeyPath(const plat::Json& dict, std::string_view key);
// Copies of the dictionary elements of the array found, in order; other elements left out.
plat::Json fnu_safeMutableArrayAllKey(const plat::Json& dict, std::string_view key);
std::int32_t fnu_safeIntForKeyPath(const plat::Json& dict, std::string_view key);
float fnu_safeFloatForKeyPath(const plat::Json& dict, std::string_view key);
double fnu_safeDoubleForKeyPath(const plat::Json& dict, std::string_view key);
std::string fnu_safeFloatString2DecimalForKeyPath(const plat::Json& dict, std::string_view key);
bool fnu_safeBoolForKeyPath(const plat::Json& dict, std::string_view key, bool defaultValue = false);
plat::Json fnu_deleteEmptyValue(const plat::Json& dict);
std::string fnu_firstKey(const plat::Json& dict);
std::string fnu_firstValue(const plat::Json& dict);
bool fnu_containsObjectForKey(const plat::Json& dict, std::string_view key);

// ---- NSString(FNUGeneral) ------------------------------------------------------------------------
// True for null or absent, for a value that is neither text nor number, and for a text empty
// after fnu_trim; false for numbers.
bool fnu_isEmpty(const plat::Json* value);
inline bool fnu_isEmpty(const plat::Json& value) { return fnu_isEmpty(&value); }
inline bool fnu_isNotEmpty(const plat::Json* value) { return !fnu_isEmpty(value); }
inline bool fnu_isNotEmpty(const plat::Json& value) { return !fnu_isEmpty(&value); }
// "" for a value that is not a text; else "\r\n" folded to "\n" and both ends trimmed.
std::string fnu_trim(const plat::Json& value);
std::string fnu_trim(std::string_view text);
bool fnu_isBeginsWith(std::string_view text, std::string_view prefix);
bool fnu_isEndsWith(std::string_view text, std::string_view suffix);
std::string fnu_replaceCharcter(std::string_view text, std::string_view from, std::string_view to);
std::string fnu_deleteSpecialCharacters(std::string_view text, const std::vector<std::string>& remove);
// UTF-16 indices, [from, to); out-of-range indices are clamped.
std::string fnu_getSubstringFrom(std::string_view text, std::size_t from, std::size_t to);
std::string fnu_appendString(std::string_view text, const std::optional<std::string>& tail);
std::string fnu_removeSubString(std::string_view text, std::string_view sub);
bool fnu_isValidEmail(std::string_view text);
bool fnu_isValidUrl(std::string_view text);
std::vector<std::uint8_t> fnu_convertToData(std::string_view text);
std::string fnu_getStringFromData(const std::vector<std::uint8_t>& data);
// ASCII units count 1, other UTF-16 units 2; the sum halved, rounded up.
std::size_t fnu_unicodeLengthOfString(std::string_view text);
// Bounding size in the font (system font 12 when none) within `size`.
plat::Size fnu_sizeForFont(std::string_view text, const std::optional<plat::Font>& font, plat::Size size,
                           std::optional<plat::LineBreakMode> mode = std::nullopt);
double fnu_heightForFont(std::string_view text, const std::optional<plat::Font>& font, double width);
// The single-line size, each side rounded up.
plat::Size sizeWithString(std::string_view text, const plat::Font& font);
