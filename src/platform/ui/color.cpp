/*
 * Builds colours from components or hex text and converts them to packed 32-bit values and text.
 * Components are clamped to 0 to 1 on construction, so each fits its byte in rgba32.
 */
#include "platform/ui/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plat {

// NaN needs its own test, since std::clamp would pass it through.
static double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

Color::Color(double r, double g, double b, double a) : r_(clamp01(r)), g_(clamp01(g)), b_(clamp01(b)), a_(clamp01(a)) {}

std::optional<Color> Color::fromHex(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '#') {
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'X' || s[1] == 'x')) {
        s.remove_prefix(2);
    }
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char ch : s) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    // Six digits carry no alpha, so FF is appended: "#FF8000" becomes FF8000FF, opaque.
    if (s.size() == 6) v = (v << 8) | 0xFF;
    return rgb255((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, (v & 0xFF) / 255.0);
}

Color Color::patternImage(std::shared_ptr<const Image> image) {
    // The black components are only a base; rgba32 ignores the pattern and gives 000000FF.
    Color c(0, 0, 0, 1);
    c.pattern_ = std::move(image);
    return c;
}

Color Color::withAlpha(double a) const {
    Color c = *this;
    c.a_ = clamp01(a);
    return c;
}

std::uint32_t Color::rgba32() const {
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128.
    auto q = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255.0)); };
    return (q(r_) << 24) | (q(g_) << 16) | (q(b_) << 8) | q(a_);
}

std::string Color::description() const {
    char buf[64];
    if (pattern_) return "pattern colour";
    std::snprintf(buf, sizeof buf, "RGBA(%g, %g, %g, %g)", r_ * 255, g_ * 255, b_ * 255, a_);
    return buf;
}

// Components compare exactly and patterns by pointer, so separately loaded copies of one image
// differ.
bool operator==(const Color& x, const Color& y) {
    return x.r_ == y.r_ && x.g_ == y.g_ && x.b_ == y.b_ && x.a_ == y.a_ && x.pattern_ == y.pattern_;
}

}  // namespace plat
