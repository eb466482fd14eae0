#pragma once
// TNNavigationController: the navigation controller of every user-centre tab and of the sign-in
// window. White bar, black titles, a "#f0f0f0" line under the bar; every page pushed from the
// second on gets a 25 × 25 back button ("TN_nav_back") that pops one level and hides the tab bar;
// pushes are always animated. Main thread.
#include <memory>

#include "platform/ui/navigation_controller.h"

class TNNavigationController : public plat::NavigationController {
public:
    static constexpr const char* kBackImage = "TN_nav_back";
    static constexpr const char* kBackAccessibilityId = "TNNavigationController.back";

    TNNavigationController() = default;
    explicit TNNavigationController(std::shared_ptr<plat::ViewController> root);
    PLAT_CLASS_NAME("TNNavigationController")

    void viewDidLoad() override;
    void pushViewController(std::shared_ptr<plat::ViewController> controller, bool animated) override;

    void addbackBtn(plat::ViewController& controller);
    void backBtnClick();

private:
    void _initUI();
};
