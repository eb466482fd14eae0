/*
 * Builds a dimmed page with a centred white card that holds a heading, the notice text and a close
 * button, and decides from the server's notice whether that page is due. The page does not remove
 * itself: the button only runs the block its presenter installed. loadView creates the text view,
 * so the presenter has to touch view() before it fills in the text.
 */
#include "account/signin/tn_notice_vc.h"

#include <algorithm>

#include "account/kit/rq_extention.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/label.h"

bool TNNoticeVC::shouldShow(const GetNotice& notice, const std::optional<std::string>& storedId) {
    // Both ids are compared as text, because the stored one is a string and the server's may be a
    // number: with status 0 and "7" stored, id 7 is not due but id 8 is. With nothing stored the
    // comparison is against JSON null, so an id such as 7 counts as new.
    const bool due = plat::asInt64(plat::Json(notice.status)).value_or(0) == 1 ||
                     plat::describe(notice.noticeId) != plat::describe(storedId ? plat::Json(*storedId) : plat::Json());
    return due && !notice.content.is_null();
}

void TNNoticeVC::loadView() {
    plat::ViewController::loadView();
    view()->setBackgroundColor(plat::Color(0, 0, 0, 0.3));
    card_ = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 300});
    card_->setBackgroundColor(plat::Color::whiteColor());
    card_->layer().setCornerRadius(8);
    card_->layer().setMasksToBounds(true);
    auto heading = std::make_shared<plat::Label>(plat::Rect{0, 14, 300, 26});
    heading->setText("公告");
    heading->setFont(plat::Font::boldSystemFont(18));
    heading->setTextAlignment(plat::TextAlignment::Center);
    card_->addSubview(heading);
    textView_ = std::make_shared<plat::TextView>(plat::Rect{18, 48, 264, 184});
    textView_->setFont(plat::Font::systemFont(14));
    textView_->setTextColor(UIColorRQExtention::colorWithHexString("#333333"));
    card_->addSubview(textView_);
    closeBtn_ = std::make_shared<plat::Button>(plat::Rect{24, 244, 252, 40});
    closeBtn_->setTitle("我知道了");
    closeBtn_->setTitleColor(plat::Color::whiteColor());
    closeBtn_->setBackgroundColor(UIColorRQExtention::colorWithHexString("#6137E7"));
    closeBtn_->layer().setCornerRadius(20);
    closeBtn_->setAccessibilityIdentifier(kCloseAccessibilityId);
    closeBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNNoticeVC::doCloseBtnClick));
    card_->addSubview(closeBtn_);
    view()->addSubview(card_);
}

void TNNoticeVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    textView_->setEditable(false);
}

void TNNoticeVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    const plat::Rect b = view()->bounds();
    card_->setCenter({b.width() / 2, b.height() / 2});
}

void TNNoticeVC::doCloseBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (noticeHiddenBlock_) noticeHiddenBlock_(*this);
}
