#pragma once
// The frames and colours many activity pages share, so that each number stands once. Frames are in
// design units of the page's own canvas (667 x 375 landscape, 375 x 667 portrait); a page whose piece
// sits elsewhere keeps its own frame beside these.
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace kxjh_layout {

// The daily gift's button while it can be claimed and once it is. Each base cell holds its own
// (`KXJHActivityPageCell::dayGiftFrames`); pages read them there.
struct DayGiftFrames {
    plat::Rect open, taken;
};

// The portrait purchase pages move the base's tip and rule texts here.
inline const plat::Rect kPurchaseTipPortrait{22, 482, 320, 22};
inline const plat::Rect kPurchaseRulePortrait{30, 57, 320, 40};

}  // namespace kxjh_layout

namespace kxjh_ink {

// Titles: page and row titles, the chosen menu entry.
inline const plat::Color kTitle = plat::Color::rgb255(85, 53, 61);
// Row titles and menu entries at rest.
inline const plat::Color kIdle = plat::Color::rgb255(103, 81, 48);
// Discount menus, chosen and at rest.
inline const plat::Color kDiscount = plat::Color::rgb255(6, 60, 118);
inline const plat::Color kDiscountIdle = plat::Color::rgb255(87, 115, 130);
// The outline of titles on the time buttons.
inline const plat::Color kButtonBrown = plat::Color::rgb255(121, 94, 24);
// The props mall's menus: the labels, and the chosen entry's.
inline const plat::Color kMallBrown = plat::Color::rgb255(113, 51, 39);
inline const plat::Color kMallRed = plat::Color::rgb255(155, 66, 17);

}  // namespace kxjh_ink
