/*
 * Styles the navigation bar once its view loads and puts a back button on each page pushed over
 * another. pushViewController prepares the incoming page through addbackBtn and then hands it to
 * the platform's push. The button calls backBtnClick, which pops one level.
 */
#include "account/centre/tn_navigation_controller.h"

#include "account/centre/user_centre.h"
#include "account/kit/rq_extention.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

TNNavigationController::TNNavigationController(std::shared_ptr<plat::ViewController> root)
    : plat::NavigationController(std::move(root)) {}

void TNNavigationController::viewDidLoad() {
    plat::NavigationController::viewDidLoad();
    _initUI();
}

void TNNavigationController::_initUI() {
    auto bar = navigationBar();
    bar->setTitleColor(plat::Color::black());
    bar->setShadowColor(UIColorRQExtention::colorWithHexString("#f0f0f0"));
    bar->setBarTintColor(plat::Color::whiteColor());
    // The interactive pop keeps the platform's rule (only with a page to go back to); this
    // controller answers none of its delegate's questions.
}

void TNNavigationController::pushViewController(std::shared_ptr<plat::ViewController> controller, bool) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!controller) return;
    // An empty stack means this push supplies the root, which has nothing to go back to. The page
    // is prepared before the base call so that it arrives with its button and tab-bar setting in
    // place.
    if (!viewControllers().empty()) {
        addbackBtn(*controller);
        controller->setHidesBottomBarWhenPushed(true);
    }
    plat::NavigationController::pushViewController(std::move(controller), true);
}

void TNNavigationController::addbackBtn(plat::ViewController& controller) {
    // The button ends up inside a page this controller holds, so a strong reference here would
    // form a cycle.
    std::weak_ptr<TNNavigationController> weak =
        std::static_pointer_cast<TNNavigationController>(weak_from_this().lock());
    auto back = TNUserCentre::barImageButton(kBackImage, kBackAccessibilityId,
                                             plat::weakly(weak, &TNNavigationController::backBtnClick));
    controller.navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", back, {}}};
}

void TNNavigationController::backBtnClick() { popViewControllerAnimated(true); }
