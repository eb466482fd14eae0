#pragma once
// Passing native text to a page function as a single-quoted script string literal, so that the
// function receives exactly that text.
//
// Escaped: backslash, single quote, every control character (NUL included, as \u0000 so that a
// following digit never reads as an octal escape), "<" (so that "</script>" and "<!--" cannot end or
// comment out an inline script), DEL, U+2028 and U+2029 (line terminators in older engines). Every
// other character, CJK included, passes through as UTF-8. Byte sequences that are not UTF-8 become
// U+FFFD, one per offending byte, so the script itself always stays valid text.
#include <string>
#include <string_view>

namespace plat {

// The literal's content without the quotes, for templates that already hold them ("fn('%@')").
std::string escapeJavaScriptSingleQuoted(std::string_view text);

// The whole literal, quotes included: 'text'.
std::string javaScriptSingleQuotedLiteral(std::string_view text);

// A call of a page function with one text argument: name('text').
std::string javaScriptCallWithText(std::string_view functionName, std::string_view text);

}  // namespace plat
