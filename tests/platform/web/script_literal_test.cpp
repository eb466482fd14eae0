/*
 * Checks the text that goes between the quotes of a single-quoted JavaScript literal, then the
 * helpers that add the quotes and the call around it. The escaping test runs a table of inputs and
 * expected outputs and prints a row's name when that row fails.
 */
#include "platform/web/script_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace script_literal_test {

struct Case {
    const char* name;
    std::string text;
    // The body alone, without the surrounding quotes.
    std::string escaped;
};

// Engine-level exactness (the page function receives exactly the text) is checked against a real
// script engine in tests/platform/shell; here the escapes themselves are pinned down.
TEST(ScriptLiteral, EscapesWhatWouldChangeOrEndTheLiteral) {
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"empty", "", ""},
        {"single quote", "it's", "it\\'s"},
        {"double quote stays", "say \"hi\"", "say \"hi\""},
        {"backslash", "a\\b", "a\\\\b"},
        {"backslash before quote", "\\'", "\\\\\\'"},
        {"newline and CR", "a\nb\r\nc", "a\\nb\\r\\nc"},
        {"tab", "a\tb", "a\\tb"},
        {"NUL before a digit stays one character",
         std::string("a\0"
                     "1",
                     3),
         "a\\u00001"},
        {"other controls and DEL", "\x01\x1F\x7F", "\\u0001\\u001F\\u007F"},
        {"closing script tag", "</script><!--", "\\u003C/script>\\u003C!--"},
        {"U+2028 and U+2029", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        {"CJK and emoji pass as UTF-8", "金币 😀", "金币 😀"},
        {"U+0085 is not a line terminator", "\u0085", "\u0085"},
        {"stray continuation byte", "a\x80z", "a\\uFFFDz"},
        {"truncated sequence at the end", "a\xE4\xB8", "a\\uFFFD\\uFFFD"},
        {"overlong slash", "\xC0\xAF", "\\uFFFD\\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
        {"JSON text", R"({"a":"it's"})", R"({"a":"it\'s"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeJavaScriptSingleQuoted(c.text), c.escaped) << c.name;
    }
}

TEST(ScriptLiteral, BuildsTheLiteralAndTheCall) {
    EXPECT_EQ(javaScriptSingleQuotedLiteral("a'b"), "'a\\'b'");
    // The JSON's double quotes stay as they are, since single quotes delimit the literal.
    EXPECT_EQ(javaScriptCallWithText("CallbackFromIOS", R"({"action":"goPay"})"),
              R"(CallbackFromIOS('{"action":"goPay"}'))");
}

}  // namespace script_literal_test
}  // namespace plat
