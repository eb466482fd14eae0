#pragma once
// The user centre's tests: the account store and settings pointed at the simulator (no keyring:
// the centre reads only user defaults), a fresh application with a white key window whose root
// page presents the centre, and the recording web view factory for the web tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_sim_fixture.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/recording_web_view.h"
#include "support/ui_driver.h"

namespace centre_test {

inline constexpr const char* kTaskKey = "TaskKey12345";

class CentreTest : public test::AccountSimTest {
protected:
    bool usesKeyring() const override { return false; }

    void SetUp() override {
        test::AccountSimTest::SetUp();
        plat::Animator::setCompletesImmediately(true);
        auto settings = AccountSettings::current();
        settings.taskPageKey = kTaskKey;
        AccountSettings::setCurrentForTesting(settings);
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        helperShows = 0;
        TNUserCentre::installHelperShow([this] { ++helperShows; });
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->setBackgroundColor(plat::Color::whiteColor());
        root = std::make_shared<plat::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        env.runUntilIdle();
    }
    void TearDown() override {
        TNUserCentre::installHelperShow({});
        centre.reset();
        root.reset();
        window.reset();
        plat::Animator::setCompletesImmediately(false);
    }

    // What the floating helper does when tapped: a new centre, full screen, with its log-out block.
    std::shared_ptr<TNSuTabBarVC> openCentre(std::function<void()> logout = {}) {
        centre = std::make_shared<TNSuTabBarVC>();
        centre->setModalPresentationStyle(plat::ModalPresentationStyle::FullScreen);
        centre->setLogoutBlock(std::move(logout));
        root->presentViewController(centre, true);
        env.runUntilIdle();
        return centre;
    }
    bool centreShown() const { return root->presentedViewController() != nullptr; }

    // The title-level page of the account web pages, pushed in the tab at `tab`.
    std::shared_ptr<TNSuWebVC> pushAccountWebPage(const std::shared_ptr<TNSuTabBarVC>& tabs, std::size_t tab) {
        auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[tab]);
        auto page = TNSuWebVC::fromScene();
        page->setName("用户头衔等级说明");
        page->setUrl(AccountSettings::current().baseAddress + "Agreement/tx");
        page->setIsShowSuperVc(true);
        page->setIsShowMore(true);
        nav->pushViewController(page, true);
        env.runUntilIdle();
        return page;
    }

    test::RecordingWebViewFactory webViews;
    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> root;
    std::shared_ptr<TNSuTabBarVC> centre;
    int helperShows = 0;
};

}  // namespace centre_test
