#pragma once
// Base64 with the standard alphabet and "=" padding, in the two forms the account coding uses:
// encoding broken into 64-character lines joined by CR LF, and strict decoding.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace plat {

// Lines of 64 characters separated by "\r\n"; no line break after the last line.
std::string base64EncodeLines(std::span<const std::uint8_t> bytes);
std::string base64EncodeLines(std::string_view bytes);

// One line, no breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);

// Strict decoding: the text must be whole 4-character groups of the alphabet, with "=" only as
// one or two final padding characters and unused bits zero. Anything else, white space and line
// breaks included, is an error. The empty text decodes to no bytes.
Result<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text);

}  // namespace plat
