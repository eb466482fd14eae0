#pragma once
// Property lists (XML and binary) read into and written from Json, on libplist's C API.
//
// Mapping, plist -> Json: dictionary -> object (members in file order), array -> array,
// string -> text, integer -> integer (read as signed 64-bit), real -> number, boolean -> boolean,
// date -> text "YYYY-MM-DDTHH:MM:SSZ" (UTC, whole seconds), data -> base64 text (standard
// alphabet, padded, no line breaks), UID -> integer.
// Json -> plist: the reverse for objects, arrays, texts, numbers and booleans; an integer above
// the int64 range is written as a real. Null has no plist form: writing a value that holds null
// anywhere fails. Dates and data therefore come back as texts, not as dates and data.
//
// Bad input (malformed XML or binary, wrong structure, nesting deeper than kMaxJsonDepth) gives
// an error; nothing here crashes or throws.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace plat {

enum class PlistFormat { Xml, Binary };

// Reads a binary plist ("bplist00" header) or an XML plist (anything else).
Result<Json> parsePlist(std::string_view bytes);
Result<std::string> writePlist(const Json& value, PlistFormat format);

Result<Json> readPlistFile(const std::filesystem::path& path);
// Writes atomically (see atomic_file.h).
Status writePlistFile(const std::filesystem::path& path, const Json& value, PlistFormat format);

}  // namespace plat
