// The escaped literal, read back by a real script engine, is exactly the text that went in.
#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/web/script_literal.h"

namespace plat {
namespace script_literal_engine_test {

// Checks the escaping by running it: each text is turned into a literal, evaluated as a script
// argument, and the returned string is compared byte for byte with the input. A test makes one
// engine and reuses its context for every text, so each call has to leave no pending exception
// behind. A script that throws comes back as a marked message, which fails the comparison and
// shows the reason.
class ScriptEngine {
public:
    ScriptEngine() : context_(jsc_context_new()) {}
    ~ScriptEngine() { g_object_unref(context_); }

    // The text the function receives when the script calls identity(<literal>), as UTF-8 bytes.
    std::string roundTrip(std::string_view text) {
        const std::string script = "(function(s){ return s; })(" + javaScriptSingleQuotedLiteral(text) + ")";
        JSCValue* value = jsc_context_evaluate(context_, script.data(), static_cast<gssize>(script.size()));
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            // The exception belongs to the context, so its message is copied before the clear
            // releases it.
            std::string message = jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_);
            g_object_unref(value);
            return "<exception: " + message + ">";
        }
        // Bytes with a length, not a C string, keep whatever follows an embedded NUL.
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        // GLib may give null data for zero-length bytes, and std::string must not be built from a
        // null pointer.
        std::string out(data ? data : "", size);
        g_bytes_unref(bytes);
        g_object_unref(value);
        return out;
    }

private:
    JSCContext* context_;
};

TEST(ScriptLiteralInEngine, TextArrivesExactly) {
    ScriptEngine engine;
    // The NUL text is split in two so that the 7 does not join the octal escape, and has an
    // explicit length because a plain C string would end at the NUL.
    const std::string cases[] = {
        "plain",
        "",
        "it's a \"quote\" \\ backslash \\' \\\\'",
        "line\nfeed\rreturn\r\ntab\tend",
        std::string("nul\0"
                    "7 inside",
                    10),
        "\u2028 and \u2029",
        "</script><script>alert(1)</script><!-- -->",
        "金币 选择小号，进入游戏！ 😀 \u0085 \u00A0",
        "\x01\x02\x1B\x7F",
        R"({"action":"loginNotify","data":{"super_user_id":"1","token":"a'b\\c\nd"}})",
        "trailing backslash \\",
        "'",
        "\\u0041 is not an escape here",
        "${template} `backtick`",
    };
    for (const auto& text : cases)
        EXPECT_EQ(engine.roundTrip(text), text) << text;
}

TEST(ScriptLiteralInEngine, InvalidUTF8ArrivesAsReplacementCharacters) {
    ScriptEngine engine;
    // The truncated sequence E4 B8 gives two replacement characters, one for each byte.
    EXPECT_EQ(engine.roundTrip("a\xFF"
                               "b\xE4\xB8"),
              "a\uFFFDb\uFFFD\uFFFD");
}

// Random texts over every code point class that matters: ASCII (controls included), the two line
// separators, CJK, astral characters.
TEST(ScriptLiteralInEngine, RandomTextsArriveExactly) {
    ScriptEngine engine;
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(20240601);
    const char32_t pool[] = {U'a',      U'\'',     U'"',      U'\\',     U'\n',         U'\r',   U'\t',
                             U'\0',     U'\x1F',   U'<',      U'/',      U'>',          U'\x7F', U'\u0085',
                             U'\u2028', U'\u2029', U'\u91D1', U'\uFFFD', U'\U0001F600', U' '};
    // Encodes one code point as UTF-8: U+0085 gives C2 85, U+91D1 gives E9 87 91. Surrogates are
    // not rejected, so the pool must hold none.
    const auto append = [](std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        // The length is drawn once per round and counts code points, not bytes; zero tests the
        // empty text.
        for (int i = length(random); i > 0; --i)
            append(text, pool[pick(random)]);
        ASSERT_EQ(engine.roundTrip(text), text) << "round " << round;
    }
}

}  // namespace script_literal_engine_test
}  // namespace plat
