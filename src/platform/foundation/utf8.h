#pragma once
// UTF-8 checks shared by the JSON and plist code, and the encoding of one code point: well-formed means no overlong
// forms, no surrogates and nothing above U+10FFFF.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Length (2 to 4) of the well-formed sequence whose lead byte is text[at] (>= 0x80), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
bool isValidUtf8(std::string_view text);
// The text with every byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);
// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t code);

// White space and line ends as the platform's white-space-and-newline set counts them (ASCII
// controls 9-13, space, U+0085, U+00A0 and the Unicode space separators and line ends).
bool isWhitespaceOrNewline(char32_t c);
// The text without those characters at either end; a malformed byte counts as text.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

}  // namespace plat
