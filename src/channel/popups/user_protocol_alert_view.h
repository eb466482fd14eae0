#pragma once
// The consent dialog "用户协议与隐私政策": a text with the privacy and agreement links and the
// buttons "不同意" and "同意". It knows nothing of storage or sign-in: it calls one of the four
// blocks its caller hands it. Links open only through those blocks, never by themselves.
#include <functional>
#include <memory>
#include <string>

#include "channel/channel_interfaces.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class KXUserProtocolAlerView : public plat::View, public plat::TextViewDelegate {
public:
    using Block = std::function<void()>;

    // Builds the parts; use create() so the text view can hold the dialog as its delegate.
    static std::shared_ptr<KXUserProtocolAlerView> create();
    KXUserProtocolAlerView();

    // Stores the body text and shows it styled, its two links marked.
    void setStrContent(const std::string& text);
    const std::string& strContent() const { return strContent_; }
    // Shows the dialog and keeps the four blocks (agree, disagree, privacy link, agreement link).
    void showAlertSureAction(Block sure, Block cancel, Block privateAction, Block delegateAction);
    // The action of both buttons.
    void dismissAlertView(const plat::View& sender);
    // Link taps: the privacy and agreement blocks; the platform never opens the link itself.
    bool textViewShouldInteractWithURL(plat::TextView&, const std::string& url, plat::TextRange) override;

    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::View>& contentView() const { return contentView_; }
    const std::shared_ptr<plat::TextView>& textView() const { return textView_; }
    const std::shared_ptr<plat::Label>& titleL() const { return titleL_; }
    const std::shared_ptr<plat::Button>& agreeBtn() const { return agreeBtn_; }
    const std::shared_ptr<plat::Button>& diagreeBtn() const { return diagreeBtn_; }

    // The channel core's consent presenter: create, set the text, show.
    static KXJHConsentPresenter presenter();

private:
    void layoutParts();

    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::View> contentView_;
    std::shared_ptr<plat::TextView> textView_;
    std::shared_ptr<plat::Label> titleL_;
    std::shared_ptr<plat::Button> agreeBtn_;
    std::shared_ptr<plat::Button> diagreeBtn_;
    Block disagreeActionBlock_;
    Block privateActionBlock_;
    Block delegateDisagreeActionBlock_;
    Block agreeActionBlock_;
    std::string strContent_;
    bool agreed_ = false;
};
