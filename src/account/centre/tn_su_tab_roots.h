#pragma once
// The tab roots built by later work, until then plain pages with their titles: the welfare hub
// "福利" (TNSuWelfareVC) and the guides tab "攻略" (TNSuStrategyVC). The personal page "我的" is
// TNSuUserVC (tn_su_user_vc.h). Each has the back control of a tab
// root, which closes the user centre. Main thread.
#include <functional>
#include <string>

#include "account/centre/tn_su_user_vc.h"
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

class TNSuWelfareVC : public TNSuTabRootVC {
public:
    TNSuWelfareVC() : TNSuTabRootVC("福利") {}
    std::string className() const override { return "TNSuWelfareVC"; }
};

class TNSuStrategyVC : public TNSuTabRootVC {
public:
    TNSuStrategyVC() : TNSuTabRootVC("攻略") {}
    std::string className() const override { return "TNSuStrategyVC"; }
};
