/*
 * Trims UTF-8 text by decoding it one code point at a time from the front. The result is a view
 * into the caller's text, which must outlive it.
 */
#include "kit/text_trim.h"

#include "platform/foundation/utf8.h"

namespace props_detail {
namespace {

// The code point starting at text[at] and its length; a malformed byte reads as itself.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    length = plat::utf8SequenceLength(text, at);
    // A malformed byte counts as U+FFFD with length 1: it is not white space, so it is kept, and
    // the scan still moves on.
    if (length == 0) {
        length = 1;
        return 0xFFFD;
    }
    // The mask strips the length bits of the lead byte: C2 A0 gives 0x02, then 0xA0, a no-break
    // space.
    char32_t c = b & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return c;
}

}  // namespace

bool isWhitespaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len = 0;
        if (!isWhitespaceOrNewline(decodeAt(text, begin, len))) break;
        begin += len;
    }
    // Starting at begin makes all-blank text come out empty. Inner blanks survive: " a b " gives
    // begin 1, end 4.
    std::size_t end = begin;  // end of the last character that is kept
    for (std::size_t i = begin; i < text.size();) {
        std::size_t len = 0;
        if (!isWhitespaceOrNewline(decodeAt(text, i, len))) end = i + len;
        i += len;
    }
    return text.substr(begin, end - begin);
}

}  // namespace props_detail
