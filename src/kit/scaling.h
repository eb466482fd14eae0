#pragma once
// The product's scaling rule. Design canvases are 375 × 667 (portrait) and 667 × 375 (landscape).
// For a screen of W × H points:
//   portrait factor:  W / 375 when H / W > 1.7, else H / 667
//   landscape factor: H / 375 when W / H > 1.7, else W / 667
// Every layout number of the client's screens is multiplied by one of them; the mall windows sit in
// the design box scaled and centred on the screen.
#include "platform/ui/geometry.h"

namespace scaling {
inline constexpr double kDesignLong = 667;
inline constexpr double kDesignShort = 375;
double portraitScale(plat::Size screen);
double landscapeScale(plat::Size screen);
// The design box scaled and centred on the screen (the mall windows' box).
plat::Rect portraitBox(plat::Size screen);
plat::Rect landscapeBox(plat::Size screen);

// The factors for the main screen's current bounds.
double portraitScale();
double landscapeScale();
// The factor of the current status-bar orientation (landscape for 3 and 4, portrait otherwise).
double currentScale();

// A design rectangle times a factor.
inline plat::Rect scaled(const plat::Rect& r, double f) {
    return {r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f};
}
}  // namespace scaling
