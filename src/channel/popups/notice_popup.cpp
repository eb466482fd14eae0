/*
 * Holds the steps both notices share: making text views, wiring the close button and page, showing
 * and removing the box. A derived constructor must create closeBtn_ before attachPage() runs,
 * which uses it without a null check. show() keeps the backdrop in coverView_ for dissmiss() to
 * remove.
 */
#include "channel/popups/notice_popup.h"

#include "channel/popups/popup_backdrop.h"
#include "platform/dispatch/weak_call.h"

KXJHNoticePopup::KXJHNoticePopup(plat::Size portraitBox, plat::Size landscapeBox)
    : portraitBox_(portraitBox), landscapeBox_(landscapeBox) {}

std::shared_ptr<plat::TextView> KXJHNoticePopup::noticeText(const plat::Color& color) {
    auto text = std::make_shared<plat::TextView>();
    text->setBackgroundColor(plat::Color::clear());
    text->setTextColor(color);
    text->setTextAlignment(plat::TextAlignment::Left);
    text->setEditable(false);
    return text;
}

void KXJHNoticePopup::attachPage(const std::shared_ptr<KXJHNoticePopup>& notice, const plat::View* above,
                                 const PageColour& colour) {
    // The notice owns the button, so a strong pointer in the button's action would keep the notice
    // alive.
    std::weak_ptr<KXJHNoticePopup> weak = notice;
    notice->closeBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHNoticePopup::dissmiss));

    // The page's "eventComplete" handler is this notice, from the page's first script on.
    plat::WebViewConfiguration configuration;
    configuration.scriptMessageHandlers.emplace_back("eventComplete",
                                                     std::weak_ptr<plat::ScriptMessageHandler>(notice));
    auto page = plat::makeWebView(configuration);
    page->setUIDelegate(std::weak_ptr<plat::WebUIDelegate>(notice));
    page->setBackgroundColor(colour.page);
    notice->wkWebView_ = std::make_shared<plat::WebViewNode>(page);
    notice->wkWebView_->setBackgroundColor(colour.node);
    notice->wkWebView_->setHidden(true);
    notice->insertSubviewBelow(notice->wkWebView_, above);
    // The constructor's layout ran before the page existed, so this pass gives it its frame.
    notice->layoutParts();
}

void KXJHNoticePopup::show() {
    // Laid out again here because the orientation may have changed since the notice was created.
    layoutParts();
    coverView_ =
        KXJHPopupBackdrop::present(shared_from_this(), KXJHPopupBackdrop::portrait() ? portraitBox_ : landscapeBox_);
}

void KXJHNoticePopup::dissmiss() { KXJHPopupBackdrop::dismiss({coverView_, closeBtn_, shared_from_this()}); }
