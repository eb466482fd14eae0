#pragma once
// The floating helper's stage: a phone of 375 × 812 points (with or without a home indicator),
// turned as asked, one opaque full-screen key window with a root page, the helper shown on it and
// the user centre's show slot pointing at the real helper. Animations end at once.
#include <gtest/gtest.h>

#include <memory>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/user_centre.h"
#include "account/helper/dwo_helper_btn.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/ui_driver.h"

namespace helper_test {

inline plat::InterfaceProfile phone(plat::InterfaceOrientation orientation, bool homeIndicator) {
    plat::InterfaceProfile profile;
    profile.portraitSize = {375, 812};
    profile.scale = 2;
    profile.orientation = orientation;
    profile.systemVersion = "14.4";
    profile.safeAreaPortrait = homeIndicator ? plat::EdgeInsets{44, 0, 34, 0} : plat::EdgeInsets{20, 0, 0, 0};
    profile.safeAreaLandscape = homeIndicator ? plat::EdgeInsets{0, 44, 21, 44} : plat::EdgeInsets{};
    return profile;
}

// The centre's first tab root, "我的" (with its log-out control).
inline std::shared_ptr<TNSuUserVC> minePage(const TNSuTabBarVC& tabs) {
    return std::dynamic_pointer_cast<TNSuUserVC>(tabs.viewControllers()[0]->childViewControllers().front());
}

// The game's window, as the host makes it: a root page under everything the account service adds.
class HelperStage {
public:
    void open(const plat::InterfaceProfile& profile, plat::Color game = plat::Color::rgb255(38, 70, 58)) {
        plat::setInterfaceProfile(profile);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        root = std::make_shared<plat::ViewController>();
        root->view()->setBackgroundColor(game);
        window->setBackgroundColor(game);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        TNUserCentre::installHelperShow([] { DWOHelperBtn::show(); });
    }
    void close() {
        DWOHelperBtn::resetForTesting();
        TNUserCentre::installHelperShow({});
        root.reset();
        window.reset();
    }
    std::shared_ptr<DWOHelperBtn> helper() const { return DWOHelperBtn::sharedInstance(); }
    // A point on the helper's visible part, in screen points.
    plat::Point onHelper() const {
        const plat::Rect f = test::UiDriver::screenFrame(*helper());
        const plat::Rect screen = plat::Screen::main().bounds();
        const double left = std::max(f.minX(), 0.0), right = std::min(f.maxX(), screen.width());
        const double top = std::max(f.minY(), 0.0), bottom = std::min(f.maxY(), screen.height());
        return {(left + right) / 2, (top + bottom) / 2};
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> root;
};

}  // namespace helper_test
