/*
 * Makes the parts that pop-ups assemble: scaled rectangles, art views, art buttons and styled
 * captions. Nothing here remembers the factor: scaled() reads it at each call, so frames computed
 * before a rotation keep their old sizes until they are computed again.
 */
#include "props/frame/pop_parts.h"

#include "kit/scaling.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "props/core/props_windows.h"

namespace kxjh_pop {

double scale() { return scaling::currentScale(); }

// Origin and size grow alike: at a factor of 1.5, {315, 20, 36, 36} becomes {472.5, 30, 54, 54}.
plat::Rect scaled(const plat::Rect& canvas) {
    const double f = scale();
    return {canvas.origin.x * f, canvas.origin.y * f, canvas.size.width * f, canvas.size.height * f};
}

std::shared_ptr<plat::ImageView> panel(const std::string& art) {
    auto view = std::make_shared<plat::ImageView>(plat::Image::named(art));
    view->setUserInteractionEnabled(true);
    return view;
}

std::shared_ptr<plat::Button> artButton(const char* art) {
    auto button = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    button->setBackgroundImage(plat::Image::named(art));
    return button;
}

// Call it after the other children are added, or a later one will cover the button.
void frontCloseButton(plat::View& pop, plat::View& panel, const std::shared_ptr<plat::Button>& close) {
    if (KXJHIsLandscapeNow()) {
        pop.addSubview(close);
    } else {
        panel.addSubview(close);
    }
}

plat::AttributedString caption(const std::string& text, double size, CaptionShadow where) {
    plat::Shadow shadow;
    // For PlatformDefault the offset is not touched, so the one a new plat::Shadow starts with
    // stays.
    if (where == CaptionShadow::Below) shadow.offset = {0, 1};
    shadow.blurRadius = 0;
    shadow.color = plat::Color::rgb255(252, 232, 109);
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named(kCaptionFont, size);
    attributes.foregroundColor = plat::Color::rgb255(143, 62, 13);
    attributes.shadow = shadow;
    return plat::AttributedString(text, attributes);
}

}  // namespace kxjh_pop
