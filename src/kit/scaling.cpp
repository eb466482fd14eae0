/*
 * Computes the one factor that fits a design canvas to a screen, and from it the centred box. The
 * versions without a size read the main screen's bounds on each call, so a rotation shows in the
 * next result.
 */
#include "kit/scaling.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace scaling {

using plat::Rect;
using plat::Size;

double portraitScale(Size s) {
    // An empty or negative size gives 1, which also keeps the ratio below from dividing by zero.
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.height / s.width > 1.7 ? s.width / kDesignShort : s.height / kDesignLong;
}

double landscapeScale(Size s) {
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.width / s.height > 1.7 ? s.height / kDesignShort : s.width / kDesignLong;
}

Rect portraitBox(Size s) {
    const double f = portraitScale(s);
    const Size box{kDesignShort * f, kDesignLong * f};
    // A 375 × 812 screen has factor 1, so the 375 × 667 box starts at (0, 72.5).
    return {(s.width - box.width) / 2, (s.height - box.height) / 2, box.width, box.height};
}

Rect landscapeBox(Size s) {
    const double f = landscapeScale(s);
    const Size box{kDesignLong * f, kDesignShort * f};
    return {(s.width - box.width) / 2, (s.height - box.height) / 2, box.width, box.height};
}

double portraitScale() { return portraitScale(plat::Screen::main().bounds().size); }
double landscapeScale() { return landscapeScale(plat::Screen::main().bounds().size); }
double currentScale() {
    return plat::isLandscape(plat::Application::shared().statusBarOrientation()) ? landscapeScale() : portraitScale();
}

}  // namespace scaling
