#pragma once
// Checks the pay screens' pictures share: a view lies inside the screen (nothing cut off at an edge).
#include <gtest/gtest.h>

#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "support/ui_driver.h"

namespace pay_test {

inline void expectOnScreen(const plat::View& view) {
    const plat::Point origin = test::UiDriver::screenPoint(view, {0, 0});
    const plat::Rect screen = plat::Screen::main().bounds();
    EXPECT_GE(origin.x, -0.5) << view.className();
    EXPECT_LE(origin.x + view.bounds().width(), screen.width() + 0.5) << view.className();
    EXPECT_LE(origin.y + view.bounds().height(), screen.height() + 0.5) << view.className();
}

}  // namespace pay_test
