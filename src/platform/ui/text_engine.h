#pragma once
// Text layout for the view tree. The view tree only states what to lay out; the engine that
// shapes and measures text (Pango, in platform/render) installs itself here at start-up. Without
// an installed engine a rough built-in estimate answers, so the tree still works in isolation.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text.h"

namespace plat {

// The box text is laid out in.
struct TextContainer {
    double width = 0;              // 0 or less: no limit (one line per paragraph)
    double height = 0;             // 0 or less: no limit; otherwise only the lines that fit are kept (lineFits)
    int maximumNumberOfLines = 0;  // 0: no limit
    // How the last kept line ends when text is cut (truncating modes), and how lines wrap
    // (character wrapping wraps anywhere; the others wrap at word boundaries, CJK between
    // ideographs). Paragraph styles inside the text do not override it.
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    // Alignment for runs whose paragraph style does not set one.
    TextAlignment alignment = TextAlignment::Natural;

    friend bool operator==(const TextContainer&, const TextContainer&) = default;
};

// A finished layout. Coordinates are relative to the container's top-left corner; lines are
// aligned inside the container's width (inside the widest line when the width is unlimited).
class TextLayout {
public:
    virtual ~TextLayout() = default;
    // The used size: width of the widest line (indents included), height of the kept lines.
    virtual Size size() const = 0;
    virtual int lineCount() const = 0;
    // Whether text was left out or cut short to fit the container.
    virtual bool isTruncated() const = 0;
    // Baseline of the first line from the top.
    virtual double firstBaseline() const = 0;
    // The UTF-16 index of the character nearest to a point (the platform's closest position):
    // a point past the end of a line gives the index after that line's last character.
    virtual std::size_t characterIndexAt(Point p) const = 0;
    // The box of the character at a UTF-16 index (an empty box for an index that is not laid out).
    virtual Rect characterRect(std::size_t index) const = 0;
};

// Whether a line that ends `bottom` points below the top of a box `height` tall fits it: the line
// may overflow by a sixth of its own height. Our CJK face's lines are 1.448 em tall and the phone's
// 1.4 em, so a box the screen sized for N of the phone's lines is short by N × 3.3 % of one of
// ours; the allowance keeps such lines up to N = 5 and stays well short of half a line.
inline constexpr double kLineOverflowAllowance = 1.0 / 6;
inline bool lineFits(double bottom, double lineHeight, double height) {
    return bottom <= height + lineHeight * kLineOverflowAllowance;
}

class TextEngine {
public:
    virtual ~TextEngine() = default;
    // Text whose runs lack a font or colour uses the system font of size 17 and black.
    virtual std::shared_ptr<const TextLayout> layout(const AttributedString& text, const TextContainer& container) = 0;
    virtual FontMetrics metrics(const Font& font) = 0;
};

// Installs the engine every measurement and label uses (null puts the estimate back).
void installTextEngine(std::shared_ptr<TextEngine> engine);
// The installed engine, or the built-in estimate.
TextEngine& textEngine();
bool hasInstalledTextEngine();

// The most UTF-16 units of one text that labels and measurements lay out. A screen shows far
// less; a longer text from a reply is cut before shaping, which would otherwise take seconds.
inline constexpr std::size_t kLaidOutTextLimit = 1000;
// `text` cut to kLaidOutTextLimit (a surrogate pair is never split).
AttributedString textToLayOut(const AttributedString& text);

// ---- Measurement (the platform's boundingRect / sizeWithAttributes) -----------------------------
// The size of text laid out in `constraint` (a side of 0 or less is unlimited). With
// `usesLineFragmentOrigin` false the text is measured as one line, as on the platform. The size
// is not rounded.
Size boundingSize(const AttributedString& text, Size constraint, bool usesLineFragmentOrigin = true);
Size boundingSize(const std::string& text, const Font& font, Size constraint, bool usesLineFragmentOrigin = true);
// The single-line size of text in a font.
Size sizeWithFont(const std::string& text, const Font& font);

}  // namespace plat
