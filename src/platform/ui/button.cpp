/*
 * Keeps a button's titles, colours, images and backgrounds in maps keyed by control state, and
 * shows the entries for the current state through a label and two image views made only when
 * needed. Each content setter changes one map and then calls refresh, which copies the chosen
 * values into those subviews and asks for layout and drawing. Layout then places image and title
 * side by side, image first, from sizes measured on the current content. Inset setters touch no
 * content, so they ask for layout alone.
 */
#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Given to the label once, when it is made; refresh never sets the font, so a font set later
// through titleLabel() stays.
const Font kDefaultTitleFont = Font::systemFont(15);
}

Button::Button(ButtonType type) : type_(type) {}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {}

// Tries the exact state value, then Normal, and nothing in between. State is a bit set, so with
// entries for Normal and Selected, a button that is both Selected and Highlighted gets the Normal
// entry, not the Selected one.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    if (auto it = m.find(state); it != m.end()) return it->second;
    if (auto it = m.find(control_state::Normal); it != m.end()) return it->second;
    return std::nullopt;
}

// Passing nullopt removes the entry, so the state falls back to the Normal title. An empty string
// is different: it is stored, hides the Normal title for that state, and leaves the label hidden.
void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title)
        titles_[state] = std::move(*title);
    else
        titles_.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    if (title)
        attributedTitles_[state] = std::move(*title);
    else
        attributedTitles_.erase(state);
    refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    return lookup(attributedTitles_, state);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refresh();
}

// The type's default applies only when neither the state nor Normal has a colour. Once a Normal
// colour is set, a disabled System button shows that colour instead of the grey.
Color Button::titleColorForState(unsigned state) const {
    if (auto c = lookup(titleColors_, state)) return *c;
    if (type_ == ButtonType::System) {
        if (state & control_state::Disabled) return Color::white(0.5, 0.5);
        return tintColor();
    }
    return Color::whiteColor();
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    if (color)
        titleShadowColors_[state] = *color;
    else
        titleShadowColors_.erase(state);
    refresh();
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refresh();
}

// Null images are never stored, because the setter erases on null; a null result means that
// neither the state nor Normal has one.
std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        backgroundImages_[state] = std::move(image);
    else
        backgroundImages_.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

// An attributed title wins over a plain one even when it comes from the Normal fallback and the
// plain one was set for this exact state. refresh picks in the same order, so this matches what is
// shown.
std::string Button::currentTitle() const {
    if (auto a = currentAttributedTitle()) return a->string();
    return titleForState(state()).value_or(std::string());
}

std::optional<AttributedString> Button::currentAttributedTitle() const { return attributedTitleForState(state()); }

// titleLabel_ is assigned before refresh runs; refresh would otherwise find no label and call back
// here without end. Adding the label last in the subview order also keeps it above an image view
// made earlier.
const std::shared_ptr<Label>& Button::titleLabelShared() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(kDefaultTitleFont);
        titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
        titleLabel_->setTextColor(titleColorForState(state()));
        addSubview(titleLabel_);
        refresh();
    }
    return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageViewShared() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setClipsToBounds(true);
        // Above the background art, below the title.
        if (titleLabel_)
            insertSubviewBelow(imageView_, titleLabel_.get());
        else
            addSubview(imageView_);
        refresh();
    }
    return imageView_;
}

// Asking for a part creates it, even with no content to show; refresh then hides it. Text, text
// colour, shadow and hidden flag set directly on the label last only until the next refresh, so
// set them through the button.
Label& Button::titleLabel() { return *titleLabelShared(); }
ImageView& Button::imageView() { return *imageViewShared(); }

void Button::setContentEdgeInsets(const EdgeInsets& e) {
    contentInsets_ = e;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& e) {
    titleInsets_ = e;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& e) {
    imageInsets_ = e;
    setNeedsLayout();
}

// Another state may select a title or image of another size, so the whole refresh runs, including
// its layout request.
void Button::stateDidChange() { refresh(); }

// Puts the current state's values into the parts.
void Button::refresh() {
    const unsigned s = state();
    const auto attributed = attributedTitleForState(s);
    const auto plain = titleForState(s);
    // The nested refresh does all the work below with the label in place, so this outer call must
    // stop here. The image view further down is made in the same way.
    if ((attributed || plain) && !titleLabel_) {
        titleLabelShared();  // calls refresh again with the label made
        return;
    }
    if (titleLabel_) {
        Color color = titleColorForState(s);
        // The test is for a colour of this exact state, so a colour inherited from Normal still
        // fades on press: alpha 1 becomes 0.2. Setting a Highlighted colour turns the fade off.
        if (type_ == ButtonType::System && (s & control_state::Highlighted) && !titleColors_.count(s)) {
            color = color.withAlpha(color.a() * 0.2);
        }
        titleLabel_->setTextColor(color);
        if (auto shadow = lookup(titleShadowColors_, s))
            titleLabel_->setShadowColor(*shadow);
        else
            titleLabel_->setShadowColor(std::nullopt);
        if (attributed)
            titleLabel_->setAttributedText(*attributed);
        else
            titleLabel_->setText(plain.value_or(std::string()));
        titleLabel_->setHidden(titleLabel_->text().empty());
    }
    auto image = imageForState(s);
    if (image && !imageView_) {
        imageViewShared();
        return;
    }
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(!image);
        // The platform darkens the normal image while a button is pressed, and dims it when
        // disabled, unless the state has its own image.
        const bool ownImage = images_.count(s) != 0;
        double a = 1;
        // The disabled test comes second and overwrites the first, so a button both highlighted
        // and disabled gets 0.5, not 0.75.
        if ((s & control_state::Highlighted) && adjustsImageWhenHighlighted_ && !ownImage) a = 0.75;
        if ((s & control_state::Disabled) && !ownImage) a = 0.5;
        imageView_->setAlpha(a);
    }
    auto background = backgroundImageForState(s);
    // Index 0 puts the background behind the image and title, whichever were made first. Nothing
    // here re-enters refresh, so the code carries on and fills the new view.
    if (background && !backgroundView_) {
        backgroundView_ = std::make_shared<ImageView>();
        insertSubview(backgroundView_, 0);
    }
    if (backgroundView_) {
        backgroundView_->setImage(background);
        backgroundView_->setHidden(!background);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

Size Button::imageSize() const {
    auto image = imageForState(state());
    return image ? image->size() : Size{0, 0};
}

// The image takes its width first and the title gets what is left. With a 200 by 44 content
// rectangle, no insets, a 20 by 20 image and a 60 by 18 title, the centred pair is 80 wide, so the
// image lands at x 60, y 12. Without a usable image the result is an empty rectangle at the
// centre.
Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    const Rect r = contentRect.inset(imageInsets_);
    const Size is = imageSize();
    if (is.width <= 0 || is.height <= 0) return {r.midX(), r.midY(), 0, 0};
    double iw = std::min(is.width, std::max(0.0, r.size.width));
    double ih = std::min(is.height, std::max(0.0, r.size.height));
    const Size ts = titleSize();
    const double tw = std::min(ts.width, std::max(0.0, r.size.width - iw));
    double x = r.origin.x + (r.size.width - (iw + tw)) / 2;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left:
            x = r.origin.x;
            break;
        case ContentHorizontalAlignment::Right:
            x = r.origin.x + r.size.width - (iw + tw);
            break;
        case ContentHorizontalAlignment::Fill:
            x = r.origin.x;
            // The image stretches only when no width goes to a title; beside a title it keeps its
            // own width.
            if (tw == 0) iw = r.size.width;
            break;
        default:
            break;
    }
    double y = r.origin.y + (r.size.height - ih) / 2;
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            y = r.origin.y;
            break;
        case ContentVerticalAlignment::Bottom:
            y = r.origin.y + r.size.height - ih;
            break;
        case ContentVerticalAlignment::Fill:
            y = r.origin.y;
            ih = r.size.height;
            break;
        default:
            break;
    }
    return {x, y, iw, ih};
}

// Repeats the image's width sharing so that the two rectangles meet; change both together. In the
// same 200 by 44 example the title starts at 60 + 20 = 80, y 13. If the width were 70, the title
// would shrink to 50. Each part applies only its own insets, so a left title inset of 10 moves a
// centred title by 5, to 85, and leaves the image alone.
Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    const Rect r = contentRect.inset(titleInsets_);
    const Size ts = titleSize();
    if (ts.width <= 0 || ts.height <= 0) return {r.midX(), r.midY(), 0, 0};
    const Size is = imageSize();
    const double iw = std::min(is.width, std::max(0.0, r.size.width));
    double tw = std::min(ts.width, std::max(0.0, r.size.width - iw));
    double th = std::min(ts.height, std::max(0.0, r.size.height));
    double x = r.origin.x + (r.size.width - (iw + tw)) / 2 + iw;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left:
            x = r.origin.x + iw;
            break;
        case ContentHorizontalAlignment::Right:
            x = r.origin.x + r.size.width - tw;
            break;
        case ContentHorizontalAlignment::Fill:
            x = r.origin.x + iw;
            // The title takes all the width beside the image: 180 of 200 with a 20 wide image.
            tw = std::max(0.0, r.size.width - iw);
            break;
        default:
            break;
    }
    double y = r.origin.y + (r.size.height - th) / 2;
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            y = r.origin.y;
            break;
        case ContentVerticalAlignment::Bottom:
            y = r.origin.y + r.size.height - th;
            break;
        case ContentVerticalAlignment::Fill:
            y = r.origin.y;
            th = r.size.height;
            break;
        default:
            break;
    }
    return {x, y, tw, th};
}

void Button::layoutSubviews() {
    const Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(backgroundRectForBounds(b));
    const Rect content = contentRectForBounds(b);
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) {
        titleLabel_->setFrame(titleRectForContentRect(content));
        // Fill keeps centred text, which matters there because the label is usually wider than its
        // text.
        TextAlignment want = TextAlignment::Center;
        if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) want = TextAlignment::Left;
        if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) want = TextAlignment::Right;
        if (titleLabel_->textAlignment() != want) titleLabel_->setTextAlignment(want);
    }
}

// The proposed size is ignored. The background's size acts as a minimum before the content insets
// are added: a 60 wide title and 20 wide image over a 100 wide background, with insets of 10 left
// and right, give 120. Title and image insets do not count.
Size Button::sizeThatFits(Size) const {
    const Size ts = titleSize();
    const Size is = imageSize();
    Size s{ts.width + is.width, std::max(ts.height, is.height)};
    if (auto bg = backgroundImageForState(state())) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    s.width += contentInsets_.left + contentInsets_.right;
    s.height += contentInsets_.top + contentInsets_.bottom;
    return s;
}

Size Button::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

}  // namespace plat
