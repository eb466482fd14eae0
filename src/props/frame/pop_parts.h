#pragma once
// The pieces the mall's pop-ups share: the panel art view, the round close button, the confirm
// button and its embossed caption. Sizes are the caller's (already scaled). Main queue only.
#include <memory>
#include <string>

#include "platform/dispatch/weak_call.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text.h"
#include "props/frame/mall_fonts.h"

namespace kxjh_pop {

inline constexpr const char* kCloseArt = "ZIDUDIRE.bundle/gifts/time_gift_selectclose";
inline constexpr const char* kSureArt = "ZIDUDIRE.bundle/gifts/pop_litime_btn";
inline constexpr const char* kTextFont = kxjh_font::kKanHei;
inline constexpr const char* kCaptionFont = kxjh_font::kZhengHei;
inline constexpr const char* kSureText = "确 定";

// A pop-up made and drawn; drawing hands out weak references to it, so it cannot run in the
// constructor.
template <class Pop>
std::shared_ptr<Pop> drawn() {
    auto view = std::make_shared<Pop>();
    view->drawIt();
    return view;
}

// The factor of the status-bar orientation of the moment.
double scale();
plat::Rect scaled(const plat::Rect& canvas);

// An image view of the art with user interaction on (buttons may sit on it).
std::shared_ptr<plat::ImageView> panel(const std::string& art);
// A custom button with the art as its background.
std::shared_ptr<plat::Button> artButton(const char* art);
// The same, whose touch-up-inside runs `action` on `owner` through a weak reference (a pop-up
// already gone does nothing).
template <class T>
std::shared_ptr<plat::Button> artButton(const char* art, const std::shared_ptr<T>& owner, void (T::*action)()) {
    auto button = artButton(art);
    std::weak_ptr<T> weak = owner;
    button->addTarget(plat::control_event::TouchUpInside,
                      plat::weakly(weak, [action](T& self, plat::Control&) { (self.*action)(); }));
    return button;
}
// The confirm button with the caption "确 定" of `size` (already scaled), running `action`.
template <class T>
std::shared_ptr<plat::Button> sureButton(double size, const std::shared_ptr<T>& owner, void (T::*action)());
// Puts the close button in front: on the pop-up itself in landscape, on its panel in portrait
// (the panel lies at the pop-up's origin, so the button's place on screen is the same).
void frontCloseButton(plat::View& pop, plat::View& panel, const std::shared_ptr<plat::Button>& close);
// Where a caption's shadow falls: 1 below the text, or at the platform's default offset (the
// prize pop-up and the coin exchange set none of their own).
enum class CaptionShadow { Below, PlatformDefault };
// The caption of a confirm button: brown in the caption font of `size` (already scaled) with a
// light-yellow shadow of blur 0.
plat::AttributedString caption(const std::string& text, double size, CaptionShadow where = CaptionShadow::Below);

template <class T>
std::shared_ptr<plat::Button> sureButton(double size, const std::shared_ptr<T>& owner, void (T::*action)()) {
    auto button = artButton(kSureArt, owner, action);
    button->setAttributedTitle(caption(kSureText, size));
    return button;
}

}  // namespace kxjh_pop
