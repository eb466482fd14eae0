/*
 * Shows a plain tab page, a centred title on a tinted background, whose back button leaves the
 * user centre through TNUserCentre::closeFromPage.
 */
#include "account/centre/tn_su_tab_roots.h"

#include "account/centre/user_centre.h"
#include "account/core/kit/rq_extention.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/navigation_controller.h"

void TNSuTabRootVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    view()->setBackgroundColor(UIColorRQExtention::colorWithHexString("#F5F6FA"));
    setTitle(pageTitle_);
    navigationItem().title = pageTitle_;
    // The page holds the button through its navigation item, so the handler takes a weak pointer;
    // a strong one would keep the page alive for good.
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    auto back = TNUserCentre::barImageButton("TN_nav_back", kBackAccessibilityId, [weak] {
        if (auto self = std::static_pointer_cast<TNSuTabRootVC>(weak.lock())) self->goBack();
    });
    navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", back, {}}};
    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setText(pageTitle_);
    titleLabel_->setFont(plat::Font::boldSystemFont(22));
    titleLabel_->setTextColor(UIColorRQExtention::colorWithHexString("#6137E7"));
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    view()->addSubview(titleLabel_);
    // Told last, once the title and the back button are both in the item.
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

void TNSuTabRootVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    // Starting 20 above the middle centres the 40-high label: a view 600 high puts it from 280 to
    // 320.
    if (titleLabel_) titleLabel_->setFrame({0, view()->bounds().height() / 2 - 20, view()->bounds().width(), 40});
}

void TNSuTabRootVC::goBack() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNUserCentre::closeFromPage(*this);
}
