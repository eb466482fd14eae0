/*
 * Measures text for the view tree through whichever engine is installed, falling back to a rough
 * estimate. The measuring functions build an attributed string and a container, cut the text to a
 * fixed limit and ask textEngine() for a layout. The estimate engine places characters in one pass
 * and hands back a layout object that answers size, hit and box queries from the stored positions.
 * The installed engine is shared state, looked up anew on each call to textEngine().
 */
#include "platform/ui/text_engine.h"
#include "platform/foundation/service_slot.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/foundation/log.h"

namespace plat {

namespace {

// The built-in estimate: one em per wide character, 0.55 em per narrow one, 1.2 em lines, wrapping
// at any character. Good enough for code that never shows text; the real engine replaces it.
class EstimateLayout final : public TextLayout {
public:
    // One placed character. Line breaks get no entry, so the stored indices can skip a number; a
    // character outside the basic plane has one entry covering two units.
    struct Char {
        std::size_t index16;
        std::size_t units;
        double x, width;
        int line;
    };
    Size used;
    int lines = 0;
    bool truncated = false;
    double baseline = 0;
    double lineHeight = 0;
    std::vector<Char> chars;
    std::size_t length16 = 0;

    Size size() const override { return used; }
    int lineCount() const override { return lines; }
    bool isTruncated() const override { return truncated; }
    double firstBaseline() const override { return baseline; }
    std::size_t characterIndexAt(Point p) const override {
        if (chars.empty()) return 0;
        // Points above or below the text use the first or last line. Stored characters imply at
        // least one kept line, so the upper bound is never negative here, and the floor of 1 on
        // the height avoids dividing by zero.
        const int line = std::clamp(static_cast<int>(std::floor(p.y / std::max(lineHeight, 1.0))), 0, lines - 1);
        std::size_t after = 0;
        for (const Char& c : chars) {
            if (c.line != line) continue;
            // The left half of a character gives its own index, the right half moves on to the
            // next. With narrow characters 9.35 wide, x = 4 gives index 0 and x = 5 gives index 1.
            if (p.x < c.x + c.width / 2) return c.index16;
            after = c.index16 + c.units;
        }
        return after;
    }
    // Both units of a surrogate pair give the same box. A line break, or a character on a line
    // that was cut, has no entry and gives an empty box.
    Rect characterRect(std::size_t index) const override {
        for (const Char& c : chars) {
            if (index >= c.index16 && index < c.index16 + c.units)
                return {c.x, c.line * lineHeight, c.width, lineHeight};
        }
        return {};
    }
};

class EstimateEngine final : public TextEngine {
public:
    std::shared_ptr<const TextLayout> layout(const AttributedString& text, const TextContainer& container) override {
        auto out = std::make_shared<EstimateLayout>();
        const std::string& s = text.string();
        double x = 0, widest = 0, lineH = 0;
        int line = 0;
        std::size_t i16 = 0;
        for (std::size_t b = 0; b < s.size();) {
            const TextAttributes a = text.attributesAt(i16);
            const double size = a.font ? a.font->pointSize() : 17.0;
            // The largest font seen sets one height for all lines, which is what lets the hit test
            // find a line by a single division.
            lineH = std::max(lineH, size * 1.2);
            const auto c0 = static_cast<unsigned char>(s[b]);
            // The high bits of the lead byte give the length: 110 is 6, 1110 is 14 and 11110 is
            // 30. Other bytes advance by one, so the loop always moves forward.
            std::size_t len = c0 < 0x80 ? 1 : (c0 >> 5) == 6 ? 2 : (c0 >> 4) == 14 ? 3 : (c0 >> 3) == 30 ? 4 : 1;
            // Keeps a character cut off at the end of the text from running past it.
            len = std::min(len, s.size() - b);
            const std::size_t units = len == 4 ? 2 : 1;
            if (c0 == '\n') {
                ++line;
                x = 0;
            } else {
                const double w = (c0 < 0x80 ? 0.55 : 1.0) * size;
                // Without x > 0, a character wider than the container would leave an empty line
                // before it. At size 17 and width 30, three narrow characters reach 28.05 and the
                // fourth would reach 37.4, so it wraps.
                if (container.width > 0 && x > 0 && x + w > container.width) {
                    ++line;
                    x = 0;
                }
                out->chars.push_back({i16, units, x, w, line});
                x += w;
                widest = std::max(widest, x);
            }
            b += len;
            i16 += units;
        }
        out->length16 = i16;
        // Empty text still gets the line height and baseline of the default size 17, although its
        // used height is 0.
        if (lineH == 0) lineH = 17 * 1.2;
        // A final line break counts the empty line after it, so "a" followed by a break has two
        // lines.
        int lines = s.empty() ? 0 : line + 1;
        int keep = lines;
        if (container.maximumNumberOfLines > 0) keep = std::min(keep, container.maximumNumberOfLines);
        if (container.height > 0) {
            // Starts at 1, so a box too low for even one line still keeps the first. With 20.4
            // high lines and a height of 40, the second ends at 40.8, within the allowed 43.4, and
            // the third at 61.2 does not fit.
            int fit = 1;
            while (fit < keep && lineFits((fit + 1) * lineH, lineH, container.height))
                ++fit;
            keep = std::min(keep, fit);
        }
        out->truncated = keep < lines;
        out->lines = keep;
        // Removes the characters of the cut lines, so hit tests and boxes see only what was kept.
        std::erase_if(out->chars, [&](const EstimateLayout::Char& c) { return c.line >= keep; });
        out->lineHeight = lineH;
        // 0.8 of a 1.2 em line is 0.96 em, the ascender that metrics reports; change the two
        // together.
        out->baseline = lineH * 0.8;
        out->used = {container.width > 0 ? std::min(widest, container.width) : widest, keep * lineH};
        return out;
    }
    FontMetrics metrics(const Font& font) override {
        const double s = font.pointSize();
        FontMetrics m;
        m.ascender = s * 0.96;
        m.descender = -s * 0.24;
        m.lineHeight = s * 1.2;
        m.capHeight = s * 0.7;
        m.underlinePosition = -s * 0.1;
        m.underlineThickness = s * 0.05;
        m.strikethroughPosition = s * 0.3;
        return m;
    }
};

// The painter's engine (platform/render installs Pango); estimates until then.
ServiceSlot<std::shared_ptr<TextEngine>> gEngine{"text engine"};

}  // namespace

void installTextEngine(std::shared_ptr<TextEngine> engine) { gEngine.install(std::move(engine)); }

bool hasInstalledTextEngine() { return gEngine.installed(); }

// The slot keeps the engine, so the reference stays good until another is installed.
TextEngine& textEngine() {
    // A function-local static, so the reference returned below stays valid after the call.
    static EstimateEngine estimate;
    if (auto engine = gEngine.get()) return *engine;
    static std::once_flag warned;
    // The warning appears once per process, however many measurements use the estimate.
    std::call_once(warned, [] { logWarning("ui", "no text engine installed; text sizes are estimates"); });
    return estimate;
}

AttributedString textToLayOut(const AttributedString& text) {
    if (text.length() <= kLaidOutTextLimit) return text;
    // A limit inside a surrogate pair moves back to the start of its character.
    const std::string_view whole = text.string();
    // If a pair fills units 999 and 1000, the limit of 1000 falls inside it; the byte offset is
    // then the start of the pair, which converts back to 999.
    const std::size_t end = utf16IndexOfUtf8(whole, utf8OffsetOfUtf16(whole, kLaidOutTextLimit));
    return text.substring({0, end});
}

Size boundingSize(const AttributedString& text, Size constraint, bool usesLineFragmentOrigin) {
    TextContainer c;
    if (usesLineFragmentOrigin) {
        c.width = constraint.width;
        c.height = constraint.height;  // lines past a finite height are not laid out
    } else {
        // The constraint is ignored here: width and height stay 0, meaning unlimited, so only line
        // breaks in the text can end the one line that is kept.
        c.maximumNumberOfLines = 1;
    }
    c.lineBreakMode = LineBreakMode::WordWrapping;
    // The cut text and the layout are temporaries that live until the end of this statement, long
    // enough for the size to be copied out.
    return textEngine().layout(textToLayOut(text), c)->size();
}

Size boundingSize(const std::string& text, const Font& font, Size constraint, bool usesLineFragmentOrigin) {
    TextAttributes a;
    a.font = font;
    return boundingSize(AttributedString(text, a), constraint, usesLineFragmentOrigin);
}

Size sizeWithFont(const std::string& text, const Font& font) {
    TextAttributes a;
    a.font = font;
    // Width and height stay unlimited, so the text is not wrapped, and one line is kept.
    TextContainer c;
    c.maximumNumberOfLines = 1;
    return textEngine().layout(textToLayOut(AttributedString(text, a)), c)->size();
}

}  // namespace plat
