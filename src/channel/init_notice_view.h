#pragma once
// The start-up notice pushed by the "/init" reply: a title, one body (text, page or text ending in
// a link) and a close button, shown over a dimmed backdrop on the key window.
#include <memory>
#include <string>

#include "channel/init_notice.h"
#include "platform/ui/web_view_node.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class KXJHInitNoticeView : public plat::View,
                           public plat::TextViewDelegate,
                           public plat::ScriptMessageHandler,
                           public plat::WebUIDelegate {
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
    // Page messages of the handler "eventComplete".
    void didReceiveScriptMessage(const std::string& name, const plat::Json& body);
    void didReceiveScriptMessage(plat::WebView&, const plat::ScriptMessage& message) override {
        didReceiveScriptMessage(message.name, message.body);
    }
    // Page dialogs are answered at once without showing anything.
    void runJavaScriptAlertPanel(plat::WebView&, const std::string&, plat::AlertCompletion done) override { done(); }
    void runJavaScriptConfirmPanel(plat::WebView&, const std::string&, plat::ConfirmCompletion done) override {
        done(true);
    }
    void runJavaScriptTextInputPanel(plat::WebView&, const std::string&, const std::string&,
                                     plat::PromptCompletion done) override {
        done(std::string());
    }
    bool textViewShouldInteractWithURL(plat::TextView&, const std::string& url, plat::TextRange) override;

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
