/*
 * Builds and styles the small views and texts the mall pages share, and draws two labels that
 * place their own text. The free functions keep no state between calls, and the money line is the
 * accented text with fixed wording. Both labels get a layout from the text engine and centre it
 * vertically in their bounds. The inset label lays out afresh on each draw, while the even-lines
 * label keeps its result until the base label hands out a different layout object.
 */
#include "props/kit/page_helpers.h"

#include <algorithm>

#include "platform/ui/graphics.h"
#include "platform/ui/image.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_cells.h"
#include "props/frame/page_layout.h"

namespace {

constexpr const char* kNormalArt = "ZIDUDIRE.bundle/gifts/time_btn_normal";
constexpr const char* kDisabledArt = "ZIDUDIRE.bundle/gifts/time_btn_disabled";

}  // namespace

// A hidden button returns early and keeps its old title, art and touch setting; the next call that
// shows it sets all three again.
void KXJHApplyTierButton(plat::Button& button, const KXJHTierButton& state, double fontSize) {
    button.setHidden(!state.shown);
    if (!state.shown) return;
    const bool live = state.look == KXJHButtonLook::Live;
    button.setUserInteractionEnabled(live);
    button.setBackgroundImage(plat::Image::named(live ? kNormalArt : kDisabledArt));
    plat::TextAttributes title;
    title.font = plat::Font::named(kxjh_font::kYouShe, fontSize);
    if (live) {
        title.foregroundColor = plat::Color::whiteColor();
        title.strokeWidth = -2;
        title.strokeColor = kxjh_ink::kButtonBrown;
    } else {
        title.foregroundColor = kxjh_ink::kButtonBrown;
    }
    button.setAttributedTitle(plat::AttributedString(state.title, title));
}

// Reads leading digits only: "12a" gives 12, while "a12" and an empty id give 0. The limit is
// tested before the multiplication, so n ends at 10000009 at most and fits even a 32-bit long.
long KXJHActivityNumber(const std::string& menuId) {
    long n = 0;
    for (const char c : menuId) {
        if (c < '0' || c > '9' || n > 1000000) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

plat::AttributedString KXJHAccentedText(const std::string& prefix, const std::string& accent, const std::string& suffix,
                                        const plat::Font& font, plat::Color accentColour) {
    plat::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = kxjh_ink::kTitle;
    plat::TextAttributes loud = plain;
    loud.foregroundColor = accentColour;
    plat::AttributedString text(prefix, plain);
    text.append(accent, loud);
    text.append(suffix, plain);
    return text;
}

plat::AttributedString KXJHMoneyLine(long activity, const std::string& total, const plat::Font& font) {
    // The unit sits in the accent, not the suffix, so it takes the accent colour: activity 3 with
    // "648" reads "已经充值：648元".
    return KXJHAccentedText(activity == 3 ? "已经充值：" : "累计充值：", total + "元", "", font);
}

std::shared_ptr<plat::ImageView> KXJHMakeCaptionBox(plat::View& parent, const plat::Rect& frame,
                                                    const plat::Rect& labelFrame, double fontSize,
                                                    std::shared_ptr<plat::Label>& label) {
    auto box = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg_right"));
    box->setUserInteractionEnabled(true);
    box->setFrame(frame);
    parent.addSubview(box);
    label = KXJHMakeLabel("FZCuYuan-M03S", fontSize, plat::Color::rgb255(242, 66, 66), plat::TextAlignment::Right);
    // Relative to the box, not to `parent`, because the label is added inside the box.
    label->setFrame(labelFrame);
    box->addSubview(label);
    return box;
}

std::shared_ptr<plat::ImageView> KXJHArtView(const char* name, bool touches) {
    auto view = std::make_shared<plat::ImageView>(plat::Image::named(name));
    view->setUserInteractionEnabled(touches);
    return view;
}

std::shared_ptr<const plat::TextLayout> KXJHInsetLabel::insetLayout() const {
    const plat::Rect b = bounds();
    // Insets wider than the frame would make the width negative: 20 points with insets of 12 and
    // 12 gives -4, which is raised to 1.
    return plat::textEngine().layout(resolvedText(), {std::max(1.0, b.width() - left_ - right_), b.height(),
                                                      numberOfLines(), lineBreakMode(), textAlignment()});
}

void KXJHInsetLabel::draw(plat::GraphicsContext& context, const plat::Rect&) const {
    if (text().empty()) return;
    const plat::Rect b = bounds();
    const auto layout = insetLayout();
    context.drawText(*layout, {b.minX() + left_, b.minY() + (b.height() - layout->size().height) / 2});
}

void KXJHEvenLinesLabel::draw(plat::GraphicsContext& context, const plat::Rect& rect) const {
    auto layout = currentLayout();
    // Compares layout objects, not texts: the same pointer means nothing has changed since the
    // last draw, so the search in evenLayout is skipped.
    if (layout != measured_) {
        even_ = evenLayout(*layout);
        measured_ = std::move(layout);
    }
    if (!even_) {
        plat::Label::draw(context, rect);
        return;
    }
    const plat::Rect b = bounds();
    const plat::Size size = even_->size;
    context.drawText(*even_->layout,
                     {b.minX() + (b.width() - size.width) / 2, b.minY() + (b.height() - size.height) / 2});
}

std::optional<KXJHEvenLinesLabel::Even> KXJHEvenLinesLabel::evenLayout(const plat::TextLayout& layout) const {
    if (layout.lineCount() < 2) return std::nullopt;
    const int lines = layout.lineCount();
    // The narrowest width that keeps the number of lines spreads the text evenly over them:
    // wrapped freely, with nothing cut, to find it.
    auto wrapped = [&](double width) {
        return plat::textEngine().layout(
            resolvedText(), {width, 0, numberOfLines(), plat::LineBreakMode::WordWrapping, textAlignment()});
    };
    const plat::Rect b = bounds();
    // Bisects the width: `wide` is the narrowest width known to keep the line count, `narrow` the
    // widest known to need more lines. From 100 points it takes 9 trial layouts to close the gap
    // to 0.25, which is why draw keeps the result.
    double narrow = 1, wide = b.width();
    while (wide - narrow > 0.25) {
        const double mid = (narrow + wide) / 2;
        (wrapped(mid)->lineCount() <= lines ? wide : narrow) = mid;
    }
    // Laid out again with the real height and line break mode, which the trials left out. If that
    // cuts the text, the label's own layout is drawn instead.
    auto even = plat::textEngine().layout(resolvedText(),
                                          {wide, b.height(), numberOfLines(), lineBreakMode(), textAlignment()});
    if (even->isTruncated()) return std::nullopt;
    // Read before the move below: a braced list is evaluated left to right, so `even` would
    // already be empty there.
    const double height = even->size().height;
    return Even{std::move(even), {wide, height}};
}
