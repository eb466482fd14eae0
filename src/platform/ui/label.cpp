/*
 * Lays out and draws attributed text with the label's own font, colour and shadow as defaults.
 * Setters change content_ or a style and call contentChanged; resolvedText then merges the
 * defaults into the text, and layoutFor keeps the last layout made from it. Drawing, textRect and
 * hit testing share that layout, while measuring makes its own.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/ui/graphics.h"

namespace plat {

Label::Label() { setDefaultUserInteraction(false); }

Label::Label(const Rect& frame) : View(frame) { setDefaultUserInteraction(false); }

// Each setter that alters the text or its look must end here, or resolvedText would go on
// returning the old merged text.
void Label::contentChanged() {
    resolved_.reset();
    cacheValid_ = false;
    setNeedsDisplay();
}

// The string is built afresh, so attributes of the former text are lost and the label's own styles
// apply.
void Label::setText(std::string text) { setAttributedText(AttributedString(std::move(text))); }

void Label::setAttributedText(AttributedString text) {
    // The same text again (a countdown's caption between its minutes) shows nothing new.
    if (text == content_) return;
    content_ = std::move(text);
    contentChanged();
}

// Setting a style after attributed text applies it over the whole text.
void Label::setFont(const Font& font) {
    font_ = font;
    TextAttributes mask;
    mask.font = font;
    // Clears the runs' own fonts instead of writing the new one into them; resolvedText then fills
    // the gaps with font_.
    content_.removeAttributes(mask, {0, content_.length()});
    contentChanged();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    TextAttributes mask;
    mask.foregroundColor = color;
    content_.removeAttributes(mask, {0, content_.length()});
    contentChanged();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    // Paragraph styles of the text take the new alignment.
    const auto runs = content_.runs();
    for (const auto& run : runs) {
        // A run without a paragraph style needs no change: containerFor passes the label's
        // alignment to the layout.
        if (!run.attributes.paragraphStyle) continue;
        TextAttributes a;
        // Starts from the run's whole style, so that its other paragraph settings survive the new
        // alignment.
        a.paragraphStyle = *run.attributes.paragraphStyle;
        a.paragraphStyle->alignment = alignment;
        content_.addAttributes(a, run.range);
    }
    contentChanged();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    contentChanged();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    contentChanged();
}

void Label::setShadowColor(std::optional<Color> color) {
    shadowColor_ = std::move(color);
    contentChanged();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    contentChanged();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    contentChanged();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = width;
    contentChanged();
}

// The returned reference lasts until contentChanged drops the merged text, so callers must not
// hold it across a setter.
const AttributedString& Label::resolvedText() const {
    if (resolved_) return *resolved_;
    AttributedString out = textToLayOut(content_);
    TextAttributes defaults;
    defaults.font = font_;
    // A disabled label fades its default colour: an alpha of 0.8 becomes 0.36. Runs with a colour
    // of their own keep it.
    defaults.foregroundColor = enabled_ ? textColor_ : textColor_.withAlpha(textColor_.a() * 0.45);
    if (shadowColor_) {
        Shadow s;
        s.offset = shadowOffset_;
        s.color = *shadowColor_;
        defaults.shadow = s;
    }
    // Fill in only what each run leaves unset.
    const auto runs = out.runs();
    for (const auto& run : runs) {
        TextAttributes fill;
        if (!run.attributes.font) fill.font = defaults.font;
        if (!run.attributes.foregroundColor) fill.foregroundColor = defaults.foregroundColor;
        if (!run.attributes.shadow && defaults.shadow) fill.shadow = defaults.shadow;
        if (!fill.empty()) out.addAttributes(fill, run.range);
    }
    resolved_ = std::move(out);
    // Computed along with the text so that layoutFor can compare a number instead of the whole
    // string.
    resolvedHash_ = resolved_->hash();
    return *resolved_;
}

TextContainer Label::containerFor(Size box, bool limitHeight) const {
    TextContainer c;
    c.width = box.width;
    // A height of 0 stands for no limit, as used when measuring.
    c.height = limitHeight ? box.height : 0;
    c.maximumNumberOfLines = numberOfLines_;
    c.lineBreakMode = lineBreakMode_;
    c.alignment = alignment_;
    return c;
}

std::shared_ptr<const TextLayout> Label::layoutFor(const TextContainer& container) const {
    // Must come before resolvedHash_ is read, because this call may rebuild the text and its hash.
    const AttributedString& text = resolvedText();
    const std::uint64_t h = resolvedHash_;
    // One layout is kept. A resize changes the container and so causes a new layout, even when the
    // text is the same.
    if (cacheValid_ && cached_ && cachedHash_ == h && cachedContainer_ == container) return cached_;
    cached_ = textEngine().layout(text, container);
    cachedHash_ = h;
    cachedContainer_ = container;
    cacheValid_ = true;
    return cached_;
}

std::shared_ptr<const TextLayout> Label::currentLayout() const { return layoutFor(containerFor(bounds().size, true)); }

// Centres the text vertically: 20 points of text in a 40-point label start 10 below the top. The
// full width is kept, as horizontal alignment belongs to the layout.
Rect Label::textRect() const {
    const Rect b = bounds();
    const Size used = currentLayout()->size();
    return {b.origin.x, b.origin.y + (b.size.height - used.height) / 2, b.size.width, used.height};
}

std::size_t Label::characterIndexAtPoint(Point p) const {
    const Rect r = textRect();
    // Turns the point into layout coordinates: with the text starting at y = 10, a touch at y = 15
    // is looked up at 5.
    return currentLayout()->characterIndexAt({p.x - r.origin.x, p.y - r.origin.y});
}

Size Label::sizeThatFits(Size size) const {
    if (content_.empty()) return {0, 0};
    // A width of 0 means unlimited. One-line labels ignore the offered width, so the result can be
    // wider than asked.
    const double width = (numberOfLines_ != 1 && size.width > 0) ? size.width : 0;
    TextContainer c = containerFor({width, 0}, false);
    // Measuring never truncates sideways: a single line is as long as its text.
    if (numberOfLines_ == 1) c.lineBreakMode = LineBreakMode::Clipping;
    // Measure with a throw-away layout: it does not replace the drawing cache.
    const Size s = textEngine().layout(resolvedText(), c)->size();
    // Rounded up so that the text fits when laid out at this size: 41.2 becomes 42, where 41 would
    // be too narrow.
    return {std::ceil(s.width), std::ceil(s.height)};
}

// preferredMaxLayoutWidth_ counts only for labels that may wrap; without it, lines break just
// where the text itself breaks them.
Size Label::intrinsicContentSize() const {
    const double width = (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0) ? preferredMaxLayoutWidth_ : 0;
    return sizeThatFits({width, 0});
}

void Label::draw(GraphicsContext& context, const Rect&) const {
    if (content_.empty()) return;
    const Rect r = textRect();
    // textRect has just filled the cache for these bounds, so this call reuses that layout.
    context.drawText(*currentLayout(), r.origin);
}

}  // namespace plat
