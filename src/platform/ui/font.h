#pragma once
// Fonts by name and size. The system font and the application fonts the product names
// ("YouSheBiaoTiHei", "FZZhengHeiS-B-GB", ...) are resolved by the text engine; the fontconfig file
// in resources/ maps the commercial names onto the CJK fonts installed here.
#include <string>

namespace plat {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// Vertical metrics in points, as the text engine measures them.
struct FontMetrics {
    double ascender = 0;   // above the baseline, positive
    double descender = 0;  // below the baseline, negative (the platform's sign)
    double leading = 0;
    double lineHeight = 0;  // ascender - descender + leading
    double capHeight = 0;
    double underlinePosition = 0;  // below the baseline, negative
    double underlineThickness = 0;
    double strikethroughPosition = 0;  // above the baseline, positive
};

class Font {
public:
    Font() = default;  // the system font of size 17, the platform's default for labels
    static Font systemFont(double size, FontWeight weight = FontWeight::Regular);
    static Font boldSystemFont(double size) { return systemFont(size, FontWeight::Bold); }
    // An application font by its name. Every name gives a font: a name the font configuration
    // does not know falls back to the system family at the regular weight.
    static Font named(std::string name, double size);

    bool isSystem() const { return name_.empty(); }
    // The name given to `named`, or the empty text for the system font.
    const std::string& name() const { return name_; }
    // The family the text engine asks for: the name, or the system family.
    std::string familyName() const;
    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    Font withSize(double size) const;

    // Metrics through the installed text engine.
    FontMetrics metrics() const;
    double lineHeight() const { return metrics().lineHeight; }
    double ascender() const { return metrics().ascender; }
    double descender() const { return metrics().descender; }

    // A stable text key for caches ("name|size|weight").
    std::string cacheKey() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string name_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
};

// The family the system font resolves to.
inline constexpr const char* kSystemFontFamily = "Noto Sans CJK SC";

}  // namespace plat
