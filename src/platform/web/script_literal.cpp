/*
 * Turns arbitrary bytes into script source that reads back as the same text. Escaping walks the
 * input once: ASCII is handled by a switch, anything higher is first checked as a UTF-8 sequence
 * and then copied, escaped or replaced. The other two functions only wrap that result, first in
 * quotes and then in a call.
 */
#include "platform/web/script_literal.h"

#include <cstdint>

namespace plat {
namespace {

void appendUnicodeEscape(std::string& out, std::uint32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// Length of the well-formed UTF-8 sequence at text[i] (2..4), or 0 when it is not one.
// Rejects overlong forms, surrogates and code points above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
    // Going through unsigned char matters: where char is signed, bytes from 0x80 up would be
    // negative and miss the range tests.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t min = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. For C3 A9 the
    // lead gives 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before any byte past the end is read.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the minimum 0x800; ED
    // A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string escapeJavaScriptSingleQuoted(std::string_view text) {
    std::string out;
    // Only a guess with room for some escapes; the string still grows when more are needed.
    out.reserve(text.size() + text.size() / 8 + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\\':
                    out += "\\\\";
                    break;
                case '\'':
                    out += "\\'";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '<':
                    appendUnicodeEscape(out, c);
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        appendUnicodeEscape(out, c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8SequenceLength(text, i, codePoint);
        if (length == 0) {
            appendUnicodeEscape(out, 0xFFFD);
            // Moves on by one byte only, so a valid character right after a broken lead byte is
            // still found. ED A0 80 therefore gives three replacement characters.
            ++i;
        } else if (codePoint == 0x2028 || codePoint == 0x2029) {
            appendUnicodeEscape(out, codePoint);
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string javaScriptSingleQuotedLiteral(std::string_view text) {
    return "'" + escapeJavaScriptSingleQuoted(text) + "'";
}

// Only `text` is escaped. The function name goes into the script as given, so it must already be a
// valid callable expression.
std::string javaScriptCallWithText(std::string_view functionName, std::string_view text) {
    std::string script(functionName);
    script += '(';
    script += javaScriptSingleQuotedLiteral(text);
    script += ')';
    return script;
}

}  // namespace plat
