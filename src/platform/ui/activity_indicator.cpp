/*
 * Draws a ring of twelve spokes that fade out behind a leading one, which the draw call works out
 * from the time since the start. Nothing is stored per frame: starting only notes the time and
 * asks for continuous redraw, and stopping ends that request. The view begins hidden and hides
 * again on a stop unless hidesWhenStopped is off.
 */
#include "platform/ui/activity_indicator.h"

#include <cmath>
#include <numbers>

#include "platform/ui/graphics.h"

namespace plat {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    setDefaultUserInteraction(false);
    const Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    setNeedsDisplay();
}

Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
    color_ = std::move(color);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (h && !animating_) setHidden(true);
}

// The redraw request is made with a bare pointer to this view, so it is withdrawn before the view
// goes.
ActivityIndicatorView::~ActivityIndicatorView() { setContinuousRedraw(this, false); }

void ActivityIndicatorView::startAnimating() {
    // A start while already turning keeps the old start time; otherwise the leading spoke would
    // jump back to the top.
    if (!animating_) start_ = Clock::now();
    animating_ = true;
    setContinuousRedraw(this, true);
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    const bool wasAnimating = animating_;
    animating_ = false;
    setContinuousRedraw(this, false);
    if (hidesWhenStopped_) setHidden(true);
    // A stopped spinner looks the same when stopped again (the page's every message stops it).
    if (wasAnimating) setNeedsDisplay();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(GraphicsContext& context, const Rect&) const {
    const Rect b = bounds();
    const Size natural = sizeThatFits({});
    const double radius = std::min(natural.width, natural.height) / 2;
    const Point c = b.center();
    const Color base = color();
    // One turn per second, in twelve steps.
    const int step = animating_ ? static_cast<int>(std::floor(toSeconds(Clock::now() - start_) * 12)) % 12 : 0;
    const double width = radius * 0.22;
    for (int i = 0; i < 12; ++i) {
        // Spoke 0 points straight up (-90 degrees) and the others follow clockwise, 30 degrees
        // apart.
        const double angle = (i * 30.0 - 90.0) * std::numbers::pi / 180.0;
        // How many steps ago the lead passed this spoke. With step 2, spoke 11 has age (2 - 11 +
        // 12) % 12 = 3 and alpha 1 - 3/12 * 0.85, about 0.79; the oldest, age 11, keeps about
        // 0.22.
        const int age = (step - i + 12) % 12;
        const double alpha = 1.0 - age / 12.0 * 0.85;
        const Point a{c.x + std::cos(angle) * radius * 0.45, c.y + std::sin(angle) * radius * 0.45};
        const Point e{c.x + std::cos(angle) * (radius - width / 2), c.y + std::sin(angle) * (radius - width / 2)};
        context.strokeLine(a, e, width, base.withAlpha(base.a() * alpha), true);
    }
}

}  // namespace plat
