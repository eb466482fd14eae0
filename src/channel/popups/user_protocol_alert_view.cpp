/*
 * Shows a consent text with two tappable document names and passes the player's choice to four
 * blocks. setStrContent turns the names into links with marker addresses, and a tap on one comes
 * back to textViewShouldInteractWithURL, which picks the block by scheme. Both buttons share
 * dismissAlertView: agreeing fades the alert out, removes it and then runs its block, while
 * disagreeing runs its block and leaves the alert standing.
 */
#include "channel/popups/user_protocol_alert_view.h"

#include "channel/popups/popup_backdrop.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

namespace {

constexpr const char* kPrivacyText = "《用户隐私政策》";
constexpr const char* kAgreementText = "《用户服务协议》";
// The part before the colon must match the schemes compared in textViewShouldInteractWithURL; a
// change here alone would leave the link without effect.
constexpr const char* kPrivacyLink = "privacy://";
constexpr const char* kAgreementLink = "delegate://";

std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

std::shared_ptr<plat::Button> makeButton(const std::string& title) {
    auto button = std::make_shared<plat::Button>();
    button->setTitle(title);
    button->titleLabel().setFont(plat::Font::systemFont(18));
    button->layer().setCornerRadius(18);
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

// The delegate and button targets need a shared_ptr to the alert, so they are set here and not in
// the constructor.
std::shared_ptr<KXUserProtocolAlerView> KXUserProtocolAlerView::create() {
    auto alert = std::make_shared<KXUserProtocolAlerView>();
    alert->textView_->setDelegate(alert);
    std::weak_ptr<KXUserProtocolAlerView> weak = alert;
    for (const auto& button : {alert->agreeBtn_, alert->diagreeBtn_}) {
        button->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, &KXUserProtocolAlerView::dismissAlertView));
    }
    return alert;
}

KXUserProtocolAlerView::KXUserProtocolAlerView() {
    contentView_ = std::make_shared<plat::View>();
    contentView_->setBackgroundColor(plat::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    addSubview(contentView_);

    titleL_ = std::make_shared<plat::Label>();
    titleL_->setText("用户协议与隐私政策");
    titleL_->setTextColor(plat::Color::black());
    titleL_->setFont(plat::Font::systemFont(17, plat::FontWeight::Heavy));
    titleL_->setTextAlignment(plat::TextAlignment::Center);
    contentView_->addSubview(titleL_);

    textView_ = std::make_shared<plat::TextView>();
    textView_->setEditable(false);
    textView_->setTextColor(plat::Color::rgb255(66, 66, 66));
    textView_->setFont(plat::Font::systemFont(15));
    contentView_->addSubview(textView_);

    diagreeBtn_ = makeButton("不同意");
    diagreeBtn_->setTitleColor(plat::Color::gray());
    diagreeBtn_->layer().setBorderColor(plat::Color::gray());
    diagreeBtn_->layer().setBorderWidth(1);
    contentView_->addSubview(diagreeBtn_);

    agreeBtn_ = makeButton("同意");
    agreeBtn_->setTitleColor(plat::Color::whiteColor());
    agreeBtn_->setBackgroundColor(plat::Color::rgb255(56, 57, 61));
    contentView_->addSubview(agreeBtn_);

    layoutParts();
}

// The buttons sit symmetrically: 40 units on the left, and 320 - (185 + 95) = 40 on the right.
void KXUserProtocolAlerView::layoutParts() {
    contentView_->setFrame(scaled(0, 0, 320, 320));
    titleL_->setFrame(scaled(0, 0, 320, 50));
    textView_->setFrame(scaled(10, 50, 300, 220));
    diagreeBtn_->setFrame(scaled(40, 276, 95, 35));
    agreeBtn_->setFrame(scaled(185, 276, 95, 35));
}

// The base style covers the whole text, and the link attributes are then laid over the names found
// in it.
void KXUserProtocolAlerView::setStrContent(const std::string& text) {
    strContent_ = text;
    plat::TextAttributes base;
    base.foregroundColor = plat::Color::rgb255(66, 66, 66);
    plat::ParagraphStyle paragraph;
    paragraph.lineSpacing = 5;
    base.paragraphStyle = paragraph;
    base.font = plat::Font::systemFont(15);
    plat::AttributedString styled(text, base);
    // A text lacking one of the two names simply has one link fewer.
    for (const auto& [name, link] :
         {std::pair{kPrivacyText, kPrivacyLink}, std::pair{kAgreementText, kAgreementLink}}) {
        // Ranges count UTF-16 units, not bytes of the UTF-8 string: the privacy name is 8 units
        // long but 24 bytes. A byte offset from std::string::find would mark the wrong characters.
        const plat::TextRange range = plat::utf16Find(text, name);
        if (range.length == 0) continue;
        plat::TextAttributes attributes;
        attributes.link = link;
        attributes.foregroundColor = plat::Color::rgb255(32, 145, 227);
        styled.addAttributes(attributes, range);
    }
    textView_->setAttributedText(std::move(styled));
}

void KXUserProtocolAlerView::showAlertSureAction(Block sure, Block cancel, Block privateAction, Block delegateAction) {
    // Repeated because the scale factor may have changed since construction.
    layoutParts();
    coverView_ = KXJHPopupBackdrop::present(shared_from_this(), {320, 320});
    setAlpha(0);
    plat::animateWithDuration(1.0, [this] { setAlpha(1); });
    agreeActionBlock_ = std::move(sure);
    disagreeActionBlock_ = std::move(cancel);
    privateActionBlock_ = std::move(privateAction);
    delegateDisagreeActionBlock_ = std::move(delegateAction);
}

void KXUserProtocolAlerView::dismissAlertView(const plat::View& sender) {
    // The sender tells the two buttons apart. Any sender but the agree button counts as a refusal,
    // and each further tap runs the cancel block again.
    if (&sender != agreeBtn_.get()) {
        if (disagreeActionBlock_) disagreeActionBlock_();
        return;
    }
    // A second tap during the fade must not start the sign-in twice.
    if (agreed_) return;
    agreed_ = true;
    // The animation blocks hold the alert strongly: removing it from its superview may drop the
    // last other reference, and agreeActionBlock_ is still read after that. The block comes last,
    // so whatever it shows does not appear beneath this alert.
    auto self = std::static_pointer_cast<KXUserProtocolAlerView>(shared_from_this());
    plat::animateWithDuration(
        0.5, [self] { self->setAlpha(0); },
        [self](bool) {
            if (self->coverView_) self->coverView_->removeFromSuperview();
            self->removeFromSuperview();
            if (self->agreeActionBlock_) self->agreeActionBlock_();
        });
}

bool KXUserProtocolAlerView::textViewShouldInteractWithURL(plat::TextView&, const std::string& url, plat::TextRange) {
    const std::string scheme = schemeOf(url);
    if (scheme == "privacy") {
        if (privateActionBlock_) privateActionBlock_();
    } else if (scheme == "delegate") {
        // Despite its name, this block runs when the agreement link is tapped, not when the player
        // disagrees.
        if (delegateDisagreeActionBlock_) delegateDisagreeActionBlock_();
    }
    // The blocks open the pages; the marker addresses themselves go nowhere.
    return false;
}

KXJHConsentPresenter KXUserProtocolAlerView::presenter() {
    return [](const std::string& content, std::function<void()> sure, std::function<void()> cancel,
              std::function<void()> privateAction, std::function<void()> delegateAction) {
        auto alert = KXUserProtocolAlerView::create();
        alert->setStrContent(content);
        alert->showAlertSureAction(std::move(sure), std::move(cancel), std::move(privateAction),
                                   std::move(delegateAction));
    };
}
