#pragma once
// Trimming with the platform's white-space-and-newline set (Unicode spaces and line ends).
#include <string>
#include <string_view>

namespace props_detail {

// Whether the code point is white space or a line end as the platform counts them.
bool isWhitespaceOrNewline(char32_t c);
// The text without white space and line ends at either end.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

}  // namespace props_detail
