#pragma once
// Colours: RGBA components from 0 to 1 (the product writes them as triples out of 255), or a
// pattern colour that tiles an image.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Image;

class Color {
public:
    Color() = default;  // clear
    Color(double r, double g, double b, double a = 1.0);

    // Components out of 255, alpha out of 1 ("RGB (143, 62, 13)").
    static Color rgb255(double r, double g, double b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w, double a = 1.0) { return {w, w, w, a}; }
    // "#6137E7", "6137E7", "0X6137E7", also with 8 digits (alpha last). Nothing for malformed text.
    static std::optional<Color> fromHex(std::string_view text);
    // A colour that paints the image repeated from the drawing origin (used for text fills).
    static Color patternImage(std::shared_ptr<const Image> image);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color darkGray() { return white(1.0 / 3); }
    static Color lightGray() { return white(2.0 / 3); }
    static Color gray() { return white(0.5); }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }

    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }
    double a() const { return a_; }
    const std::shared_ptr<const Image>& pattern() const { return pattern_; }
    bool isPattern() const { return pattern_ != nullptr; }
    // Fully transparent and not a pattern: painting it changes nothing.
    bool isClear() const { return !pattern_ && a_ <= 0; }

    Color withAlpha(double a) const;
    // 0xRRGGBBAA, components rounded from 0..1 (patterns read as their fallback components).
    std::uint32_t rgba32() const;
    std::string description() const;

    friend bool operator==(const Color& x, const Color& y);

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    std::shared_ptr<const Image> pattern_;
};

}  // namespace plat
