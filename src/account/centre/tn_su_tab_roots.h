#pragma once
// The tab root built by later work, until then a plain page with its title: the guides tab "攻略"
// (TNSuStrategyVC). The personal page "我的" is TNSuUserVC (tn_su_user_vc.h), the welfare hub "福利"
// TNSuWelfareVC (tn_su_welfare_vc.h). The plain page has the back control of a tab root, which
// closes the user centre. Main thread.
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

class TNSuStrategyVC : public TNSuTabRootVC {
public:
    TNSuStrategyVC() : TNSuTabRootVC("攻略") {}
    std::string className() const override { return "TNSuStrategyVC"; }
};
