#pragma once
// The tab roots built by later work, until then plain pages with their titles: the personal page
// "我的" (TNSuUserVC, which already carries its log-out block). Each has the back control of a tab
// root, which closes the user centre. Main thread.
#include <functional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

class TNSuTabRootVC : public plat::ViewController {
public:
    static constexpr const char* kBackAccessibilityId = "TNSuTabRootVC.back";

    explicit TNSuTabRootVC(std::string pageTitle) : pageTitle_(std::move(pageTitle)) {}
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Leaves the user centre (TNUserCentre::closeFromPage).
    void goBack();

private:
    std::string pageTitle_;
    std::shared_ptr<plat::Label> titleLabel_;
};

class TNSuUserVC : public TNSuTabRootVC {
public:
    TNSuUserVC() : TNSuTabRootVC("我的") {}
    std::string className() const override { return "TNSuUserVC"; }
    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    const std::function<void()>& logoutBlock() const { return logoutBlock_; }
    // The player's log-out: runs the block the tab bar set.
    void doLogout();

private:
    std::function<void()> logoutBlock_;
};
