#pragma once
// Checks the pay screens' pictures share: a view lies inside the screen's safe area (nothing cut
// off at an edge, under the notch or in the home indicator's zone).
#include <gtest/gtest.h>

#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/ui_driver.h"

namespace pay_test {

inline void expectOnScreen(const plat::View& view) {
    const plat::Point origin = test::UiDriver::screenPoint(view, {0, 0});
    const plat::Rect screen = plat::Screen::main().bounds();
    // Inside the safe area too: nothing under the notch or in the home indicator's zone.
    const auto window = view.window();
    const plat::EdgeInsets safe = window ? window->safeAreaInsets() : plat::EdgeInsets{};
    EXPECT_GE(origin.x, safe.left - 0.5) << view.className();
    EXPECT_LE(origin.x + view.bounds().width(), screen.width() - safe.right + 0.5) << view.className();
    EXPECT_LE(origin.y + view.bounds().height(), screen.height() - safe.bottom + 0.5) << view.className();
}

}  // namespace pay_test
