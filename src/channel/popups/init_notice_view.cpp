/*
 * Builds the start-up notice and fills it from the "/init" reply. create() makes the object first
 * and then attaches the delegate and the page, because both need a shared pointer that a
 * constructor can't supply. binData() keeps the parsed reply in content_, hides the three bodies
 * and shows at most one of them, chosen by kind. A link tap later reads content_ again for the
 * address. The installed presenter runs create, binData and show in that order.
 */
#include "channel/popups/init_notice_view.h"

#include "channel/core_entity.h"
#include "channel/popups/popup_backdrop.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

// Marks the link text; the address itself stays in contentUrl so only it can be opened.
constexpr const char* kLinkMarker = "wenzilianjie://";

bool portrait() { return KXJHPopupBackdrop::portrait(); }

}  // namespace

std::shared_ptr<KXJHInitNoticeView> KXJHInitNoticeView::create() {
    auto notice = std::make_shared<KXJHInitNoticeView>();
    notice->keyTextView_->setDelegate(notice);
    attachPage(notice, notice->textView_.get(), {plat::WebColor::white(), plat::Color::whiteColor()});
    return notice;
}

// The two boxes, 360 by 360 and 400 by 320, equal the background frames in layoutParts(). Change
// them together, or show() would present a box of another size than the art.
KXJHInitNoticeView::KXJHInitNoticeView() : KXJHNoticePopup({360, 360}, {400, 320}) {
    backBg_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_init"));
    backBg_->setUserInteractionEnabled(true);
    addSubview(backBg_);

    closeBtn_ = std::make_shared<plat::Button>();
    closeBtn_->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_sure"));
    addSubview(closeBtn_);

    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setTextColor(plat::Color::whiteColor());
    titleLabel_->setFont(plat::Font::boldSystemFont(20));
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);

    textView_ = noticeText(plat::Color::rgb255(130, 89, 73));
    keyTextView_ = noticeText(plat::Color::rgb255(152, 113, 91));
    for (const auto& text : {textView_, keyTextView_}) {
        text->setFont(plat::Font::systemFont(16));
        addSubview(text);
    }

    layoutParts();
}

void KXJHInitNoticeView::layoutParts() {
    const bool p = portrait();
    backBg_->setFrame(p ? scaled(0, 0, 360, 360) : scaled(0, 0, 400, 320));
    closeBtn_->setFrame(p ? scaled(105, 300, 150, 35) : scaled(125, 260, 150, 35));
    titleLabel_->setFrame(p ? scaled(0, 5, 360, 25) : scaled(0, 5, 400, 25));
    // In portrait the body runs from 42 to 297, three units above the close button at 300; in
    // landscape from 40 to 255, five above the button at 260.
    const plat::Rect body = p ? scaled(20, 42, 320, 255) : scaled(20, 40, 360, 215);
    textView_->setFrame(body);
    // The page is still null during the constructor's pass; attachPage() lays out again once it
    // exists.
    if (wkWebView_) wkWebView_->setFrame(body);
    keyTextView_->setFrame(body);
}

void KXJHInitNoticeView::binData(const plat::Json& reply) {
    content_ = KXJHInitNoticeContent::fromReply(reply);
    titleLabel_->setText(content_.title);
    // Hiding all the bodies first means a second call with another kind leaves no earlier body on
    // screen.
    textView_->setHidden(true);
    if (wkWebView_) wkWebView_->setHidden(true);
    keyTextView_->setHidden(true);
    using Kind = KXJHInitNoticeContent::Kind;
    switch (content_.kind) {
        case Kind::Text:
            textView_->setHidden(false);
            textView_->setText(content_.text);
            break;
        case Kind::WebPage:
            if (wkWebView_) {
                wkWebView_->setHidden(false);
                wkWebView_->webView()->loadRequest(plat::WebRequest(content_.pageURL));
            }
            break;
        case Kind::TextWithLink: {
            keyTextView_->setHidden(false);
            plat::TextAttributes base;
            base.font = plat::Font::systemFont(16);
            base.foregroundColor = plat::Color::rgb255(152, 113, 91);
            plat::AttributedString text(content_.text, base);
            // An empty link text marks nothing: the whole text stays plain.
            if (!content_.linkText.empty()) {
                // The range counts UTF-16 units, not bytes: a link after four Chinese characters
                // starts at 4, not at 12 as in UTF-8. A link text that isn't found has length 0
                // and changes nothing.
                const plat::TextRange range = plat::utf16Find(content_.text, content_.linkText);
                if (range.length > 0) {
                    plat::TextAttributes link;
                    link.link = kLinkMarker;
                    link.underlineStyle = plat::UnderlineStyle::Single;
                    link.foregroundColor = plat::Color::rgb255(33, 175, 215);
                    text.addAttributes(link, range);
                }
            }
            keyTextView_->setAttributedText(std::move(text));
            keyTextView_->setEditable(false);
            keyTextView_->setSelectable(false);
            // Added once and kept, so filling the notice again doesn't stack a second recognizer.
            if (!linkTap_) {
                // The notice owns the recognizer, so a strong pointer in the handler would form a
                // cycle and keep the notice alive.
                std::weak_ptr<KXJHInitNoticeView> weak =
                    std::static_pointer_cast<KXJHInitNoticeView>(weak_from_this().lock());
                linkTap_ = std::make_shared<plat::TapGestureRecognizer>(
                    plat::weakly(weak, &KXJHInitNoticeView::handleLinkTap));
                keyTextView_->addGestureRecognizer(linkTap_);
            }
            break;
        }
        case Kind::TitleOnly:
            break;
    }
}

// The link found under the tap is only the marker, so the address comes from content_.linkURL. It
// then goes through the text view's delegate method, and so through the same check as other links.
void KXJHInitNoticeView::handleLinkTap(plat::GestureRecognizer& tap) {
    const auto link = keyTextView_->linkAt(tap.locationInView(keyTextView_.get()));
    if (!link) return;
    const plat::TextRange range = plat::utf16Find(keyTextView_->attributedText().string(), content_.linkText);
    textViewShouldInteractWithURL(*keyTextView_, content_.linkURL, range);
}

void KXJHInitNoticeView::installAsDefaultPresenter() {
    ZIRCoreEntity::setInitNoticePresenter([](const plat::Json& reply) {
        auto notice = KXJHInitNoticeView::create();
        notice->binData(reply);
        notice->show();
    });
}
