/*
 * Fills its bounds with a translucent tint and keeps one content view stretched over them. The
 * tint is worked out from the style at each draw, so a style change needs only a redraw.
 */
#include "platform/ui/visual_effect_view.h"

#include "platform/ui/graphics.h"

namespace plat {

VisualEffectView::VisualEffectView(BlurEffectStyle style) : style_(style), content_(std::make_shared<View>()) {
    content_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    addSubview(content_);
}

void VisualEffectView::setStyle(BlurEffectStyle style) {
    style_ = style;
    setNeedsDisplay();
}

Color VisualEffectView::tint() const {
    switch (style_) {
        case BlurEffectStyle::Dark:
            return Color::white(0.11, 0.73);
        case BlurEffectStyle::ExtraLight:
            return Color::white(0.97, 0.8);
        case BlurEffectStyle::Light:
            return Color::white(0.97, 0.6);
        // Regular and Prominent share this tint, as would a value outside the enum.
        default:
            return Color::white(0.9, 0.7);
    }
}

void VisualEffectView::layoutSubviews() { content_->setFrame(bounds()); }

void VisualEffectView::draw(GraphicsContext& context, const Rect&) const { context.fillRect(bounds(), tint()); }

}  // namespace plat
