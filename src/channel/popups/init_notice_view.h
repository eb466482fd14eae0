#pragma once
// The start-up notice pushed by the "/init" reply: a title, one body (text, page or text ending in
// a link) and a close button, shown over a dimmed backdrop on the key window.
#include <memory>
#include <string>

#include "channel/init_notice.h"
#include "channel/popups/notice_page_delegate.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view_node.h"

class KXJHInitNoticeView : public plat::View, public KXJHNoticePageDelegate {
public:
    // Builds the parts; use create() so the text view can hold this notice as its delegate.
    static std::shared_ptr<KXJHInitNoticeView> create();
    KXJHInitNoticeView();

    // Fills the notice from the whole "/init" reply.
    void binData(const plat::Json& reply);
    // Puts the backdrop and the notice on the key window.
    void show();
    // Removes the backdrop and the notice, on the main queue.
    void dissmiss();

    // The link tap on `keyTextView`: opens the link when the tap lands on its text.
    void handleLinkTap(plat::GestureRecognizer& tap);

    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<plat::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    // The page area of a type "2" notice, which loads pageURL().
    const std::shared_ptr<plat::WebViewNode>& wkWebView() const { return wkWebView_; }
    const std::shared_ptr<plat::TextView>& textView() const { return textView_; }
    const std::shared_ptr<plat::TextView>& keyTextView() const { return keyTextView_; }
    const std::string& contentStr() const { return content_.linkText; }
    const std::string& contentUrl() const { return content_.linkURL; }
    const std::string& pageURL() const { return content_.pageURL; }

    // Installs the notice as the channel core's start-up notice presenter.
    static void installAsDefaultPresenter();

private:
    void layoutParts();

    KXJHInitNoticeContent content_;
    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::WebViewNode> wkWebView_;
    std::shared_ptr<plat::TextView> textView_;
    std::shared_ptr<plat::TextView> keyTextView_;
    std::shared_ptr<plat::GestureRecognizer> linkTap_;
};
