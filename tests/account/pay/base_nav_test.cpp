// The pay sheet's navigation controller: the application-wide bar-button colour it sets when its
// view loads, and the full-width back pan that takes the edge swipe's place.
#include <gtest/gtest.h>

#include "account/pay/tn_new_pay_vc.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/key_window_fixture.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace base_nav_test {

using BaseNav = test::KeyWindowTest;

TEST_F(BaseNav, LoadingSetsTheBarButtonColourForEveryBar) {
    EXPECT_EQ(plat::BarButtonItemAppearance::titleColor(), std::nullopt);
    auto nav = std::make_shared<TNBaseNav>(std::make_shared<plat::ViewController>());
    window->setRootViewController(nav);
    ui.layout();
    EXPECT_EQ(plat::BarButtonItemAppearance::titleColor(), plat::Color::black());
    EXPECT_EQ(nav->navigationBar()->barTintColor(), plat::Color::whiteColor());

    // A bar of another controller made afterwards takes the colour too.
    auto other = std::make_shared<plat::NavigationController>(std::make_shared<plat::ViewController>());
    window->setRootViewController(other);
    other->pushViewController(std::make_shared<plat::ViewController>(), false);
    ui.layout();
    auto back = std::dynamic_pointer_cast<plat::Button>(ui.findByText("返回"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleColorForState(plat::control_state::Normal), plat::Color::black());
}

TEST_F(BaseNav, FullWidthPanPopsOnceFarEnough) {
    struct Case {
        const char* name;
        int pages;
        double from, to;  // x of the pan, across the middle of the screen
        int pagesAfter;
    } cases[] = {
        {"short pan stays", 2, 150, 200, 2},
        {"far pan from the middle pops", 2, 150, 330, 1},
        {"leftwards pan stays", 2, 330, 150, 2},
        {"nothing to pop", 1, 150, 330, 1},
    };
    for (const auto& c : cases) {
        auto nav = std::make_shared<TNBaseNav>(std::make_shared<plat::ViewController>());
        window->setRootViewController(nav);
        for (int i = 1; i < c.pages; ++i)
            nav->pushViewController(std::make_shared<plat::ViewController>(), false);
        ui.layout();
        nav->overrideGesture();
        nav->overrideGesture();  // once only
        EXPECT_EQ(nav->view()->gestureRecognizers().size(), 1u) << c.name;
        ui.drag({c.from, 400}, {c.to, 400});
        env.advance(plat::seconds(1));
        EXPECT_EQ(static_cast<int>(nav->viewControllers().size()), c.pagesAfter) << c.name;
    }
}

}  // namespace base_nav_test
