/*
 * Shows the age notice, with its text in a scroll area on a background chosen by orientation.
 * layoutParts() sets frames and fonts and ends with fitText(), which sizes the text view to its
 * content; binData() calls fitText() again after changing the text. The layout uses the parts
 * without null checks, except for the page, so the constructor creates them all before its first
 * pass.
 */
#include "channel/popups/notice_view.h"

#include <algorithm>
#include <cmath>

#include "channel/init_notice.h"
#include "channel/popups/popup_backdrop.h"
#include "kit/scaling.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kTitleFont = "FZCuYuan-M03S";
constexpr const char* kTextFont = "FZLanTingKanHei-R-GBK";

}  // namespace

std::shared_ptr<KXJHNoticeView> KXJHNoticeView::create() {
    auto notice = std::make_shared<KXJHNoticeView>();
    notice->textView_->setDelegate(notice);
    notice->keyTextView_->setDelegate(notice);
    // The page is placed below textScroll_ and not textView_, because the mark must be a direct
    // child of the notice and textView_ sits inside the scroll area.
    attachPage(notice, notice->textScroll_.get(),
               {plat::WebColor::rgb(235, 203, 155), plat::Color::rgb255(235, 203, 155)});
    return notice;
}

KXJHNoticeView::KXJHNoticeView() : KXJHNoticePopup({360, 520}, {435, 360}) {
    backBg_ = std::make_shared<plat::ImageView>();
    backBg_->setUserInteractionEnabled(true);
    addSubview(backBg_);

    titleBg_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/bg_notice_title"));
    addSubview(titleBg_);

    closeBtn_ = std::make_shared<plat::Button>();
    closeBtn_->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/notice_close"));
    addSubview(closeBtn_);

    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setTextColor(plat::Color::rgb255(234, 203, 162));
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);

    textScroll_ = std::make_shared<plat::ScrollView>();
    textScroll_->setBackgroundColor(plat::Color::clear());
    textScroll_->setShowsHorizontalScrollIndicator(false);
    addSubview(textScroll_);
    const plat::Color textColour = plat::Color::rgb255(130, 89, 73);
    textView_ = noticeText(textColour);
    textScroll_->addSubview(textView_);
    keyTextView_ = noticeText(textColour);
    // This view has the same frame as the scroll area and is added after it, so it would lie over
    // the text if shown.
    keyTextView_->setHidden(true);
    addSubview(keyTextView_);

    layoutParts();
}

void KXJHNoticeView::layoutParts() {
    const bool p = KXJHPopupBackdrop::portrait();
    const double f = scaling::currentScale();
    // Each orientation has its own art, so the image is set on every layout pass and not once in
    // the constructor.
    backBg_->setImage(plat::Image::named(p ? "ZIDUDIRE.bundle/portrait/bg_notice" : "ZIDUDIRE.bundle/gifts/bg_notice"));
    backBg_->setFrame(p ? scaled(0, 0, 360, 520) : scaled(0, 0, 435, 360));
    closeBtn_->setFrame(p ? scaled(290, 0, 65, 65) : scaled(365, 0, 65, 65));
    titleBg_->setFrame(p ? scaled(60, 5, 230, 30) : scaled(100, 15, 230, 30));
    titleLabel_->setFrame(p ? scaled(0, 5, 360, 30) : scaled(0, 15, 435, 30));
    titleLabel_->setFont(plat::Font::named(kTitleFont, 18 * f));
    // Both bodies leave 30 units at each side and 22 below: 78 + 420 = 498 of 520, and 78 + 260 =
    // 338 of 360.
    const plat::Rect body = p ? scaled(30, 78, 300, 420) : scaled(30, 78, 375, 260);
    textScroll_->setFrame(body);
    keyTextView_->setFrame(body);
    textView_->setFont(plat::Font::named(kTextFont, 16 * f));
    keyTextView_->setFont(plat::Font::named(kTextFont, 16 * f));
    // Must come after the frames and fonts, since the measured height depends on both.
    fitText();
    // The page area has a place in landscape only.
    if (wkWebView_) wkWebView_->setFrame(p ? plat::Rect{} : scaled(30, 78, 375, 260));
}

void KXJHNoticeView::binData(const plat::Json& data) {
    titleLabel_->setText(plat::describeAt(data, "title"));
    textView_->setText(plat::describeAt(data, "content"));
    fitText();
}

// Gives the text view the larger of the area's height and the height its text needs. With an area
// of 300 by 420 and insets of 8 all round, the text is measured at width 284. If it needs 500.4,
// the view becomes 517 high (516.4 rounded up) and scrolls; if it needs 100, the view stays at
// 420.
void KXJHNoticeView::fitText() {
    const plat::Size area = textScroll_->bounds().size;
    const plat::EdgeInsets inset = textView_->textContainerInset();
    // An area narrower than the insets would give a negative width, so the width stops at 0.
    const double width = std::max(0.0, area.width - inset.left - inset.right);
    const double needed = textView_->textLabel()->sizeThatFits({width, 1e9}).height + inset.top + inset.bottom;
    const double height = std::max(area.height, std::ceil(needed));
    textView_->setFrame({0, 0, area.width, height});
    textScroll_->setContentSize({area.width, height});
}

KXJHAgeNoticePresenter KXJHNoticeView::presenter() {
    return [](const plat::Json& data) {
        auto notice = KXJHNoticeView::create();
        notice->binData(data);
        notice->show();
    };
}
