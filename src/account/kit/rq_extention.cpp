/*
 * Turns hex text and packed numbers into colours. Text is trimmed, upper-cased, stripped of its
 * prefix and read as three pairs. A wrong length gives the clear colour, while a wrong digit only
 * cuts its own pair short; neither is reported to the caller.
 */
#include "account/kit/rq_extention.h"

#include <string>

#include "platform/foundation/utf8.h"
#include "platform/ui/text.h"

namespace UIColorRQExtention {
namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// A pair read as a hex number as far as it holds digits (a scanner skips leading blanks first).
int readPair(std::u16string_view pair) {
    // Blanks inside a pair are skipped, so " F" reads as 15; "1G" stops at the G and gives 1, and
    // "G1" gives 0.
    while (!pair.empty() && (pair.front() == u' ' || pair.front() == u'\t'))
        pair.remove_prefix(1);
    int value = 0;
    for (const char16_t c : pair) {
        const int d = hexDigit(c);
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

plat::Color colorWithHexString(std::string_view text) {
    // Lengths count UTF-16 units, as the platform's text does.
    std::u16string s = plat::toUtf16(plat::trimWhitespaceAndNewlines(text));
    for (auto& c : s) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    if (s.size() < 6) return plat::Color::clear();
    std::u16string_view rest = s;
    // The order matters: "0X#112233" loses both prefixes and is read, but "#0X112233" loses only
    // the "#", keeps 8 characters and comes out clear.
    if (rest.starts_with(u"0X")) rest.remove_prefix(2);
    if (rest.starts_with(u"#")) rest.remove_prefix(1);
    // Checked again because the first test counted the prefix: "#12345" has 6 characters there but
    // only 5 here.
    if (rest.size() != 6) return plat::Color::clear();
    return plat::Color::rgb255(readPair(rest.substr(0, 2)), readPair(rest.substr(2, 2)), readPair(rest.substr(4, 2)));
}

plat::Color fromHexValue(std::uint32_t hex, double alpha) {
    return plat::Color::rgb255((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, alpha);
}

plat::Color fromHexValue(std::uint32_t hex) {
    // 0x80FF0000 is red at alpha 128 / 255, about 0.5. A zero top byte means opaque, so a fully
    // transparent colour needs the overload that takes alpha.
    const std::uint32_t top = (hex >> 24) & 0xff;
    return fromHexValue(hex, top ? top / 255.0 : 1.0);
}

plat::Color fromShortHexValue(std::uint32_t hex, double alpha) {
    // 0xF80 gives red 1, green 8 / 15 and blue 0.
    return plat::Color(((hex >> 8) & 0xf) / 15.0, ((hex >> 4) & 0xf) / 15.0, (hex & 0xf) / 15.0, alpha);
}

}  // namespace UIColorRQExtention
