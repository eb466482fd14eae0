/*
 * Checks, repairs, trims and produces UTF-8 text. utf8SequenceLength holds the rules for
 * multi-byte sequences, and the validator, the repair and decodeAt rely on it after handling ASCII
 * themselves. Trimming decodes code point by code point and asks isWhitespaceOrNewline about each.
 */
#include "platform/foundation/utf8.h"

namespace plat {

// An ASCII lead byte also gives 0, so callers test for < 0x80 first.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) -> unsigned {
        // Past the end reads as 0, which is no continuation byte, so a sequence cut short is
        // rejected without reading outside the text.
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    const unsigned c = byte(0);
    // C0 and C1 could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned b = byte(1);
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate (ED A0 80 is U+D800).
        const bool ok = c == 0xE0 ? (b >= 0xA0 && b <= 0xBF) : c == 0xED ? (b >= 0x80 && b <= 0x9F) : cont(1);
        return ok && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned b = byte(1);
        // F0 needs at least 90 to avoid an overlong form; F4 90 80 80 would already be U+110000.
        const bool ok = c == 0xF0 ? (b >= 0x90 && b <= 0xBF) : c == 0xF4 ? (b >= 0x80 && b <= 0x8F) : cont(1);
        return ok && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            out.append("\xEF\xBF\xBD");
            // Moves on by one byte only, so a valid character right after the bad byte survives:
            // E2 82 41 becomes two U+FFFD and "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

// The code point starting at text[at] and its length; a malformed byte reads as U+FFFD.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    length = utf8SequenceLength(text, at);
    if (length == 0) {
        length = 1;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 1F, 0F or 07 for lengths 2, 3 and 4. E2 82 AC gives
    // 2, then 82, then 20AC.
    char32_t c = b & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return c;
}

}  // namespace

bool isWhitespaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len = 0;
        if (!isWhitespaceOrNewline(decodeAt(text, begin, len))) break;
        begin += len;
    }
    // Scans forward because sequence boundaries are known only from the front. In " a b " begin is
    // 1 and end stops at 4, giving "a b"; text of white space alone leaves end at begin, an empty
    // view.
    std::size_t end = begin;  // end of the last character that is kept
    for (std::size_t i = begin; i < text.size();) {
        std::size_t len = 0;
        if (!isWhitespaceOrNewline(decodeAt(text, i, len))) end = i + len;
        i += len;
    }
    return text.substr(begin, end - begin);
}

// The limits are what 7, 11 and 16 payload bits can hold; U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace plat
