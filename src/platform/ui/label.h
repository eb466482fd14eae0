#pragma once
// Labels: plain or attributed text laid out by the installed text engine. The label's font,
// colour, alignment and shadow fill in what the text's runs leave unset; setting one of them
// after attributed text applies it over the whole text, as on the platform. Text is drawn
// centred vertically in the bounds; lines that do not fit the bounds (`lineFits`: a sixth of a
// line may hang over) or `numberOfLines` are left out and the last kept line ends as
// `lineBreakMode` says.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text.h"
#include "platform/ui/text_engine.h"
#include "platform/ui/view.h"

namespace plat {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    PLAT_CLASS_NAME("UILabel")

    const std::string& text() const { return content_.string(); }
    void setText(std::string text);
    // The text with its attributes (plain text comes back with the label's attributes).
    const AttributedString& attributedText() const { return content_; }
    void setAttributedText(AttributedString text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;

    // The layout drawn in the current bounds (made again only when text, style or size change).
    std::shared_ptr<const TextLayout> currentLayout() const;
    // Where the text is drawn in the bounds.
    Rect textRect() const;
    // The UTF-16 index of the character nearest to a point in the label's bounds.
    std::size_t characterIndexAtPoint(Point p) const;
    // The text with the label's own attributes filled in (what is laid out).
    const AttributedString& resolvedText() const;

    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return !content_.empty(); }

protected:
    void contentChanged();

private:
    TextContainer containerFor(Size box, bool limitHeight) const;
    std::shared_ptr<const TextLayout> layoutFor(const TextContainer& container) const;

    AttributedString content_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool enabled_ = true;
    double preferredMaxLayoutWidth_ = 0;

    // The last layout and what it was made for.
    mutable std::shared_ptr<const TextLayout> cached_;
    mutable std::uint64_t cachedHash_ = 0;
    mutable TextContainer cachedContainer_;
    mutable bool cacheValid_ = false;
    mutable std::optional<AttributedString> resolved_;
    mutable std::uint64_t resolvedHash_ = 0;
};

}  // namespace plat
