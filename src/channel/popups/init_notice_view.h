#pragma once
// The start-up notice pushed by the "/init" reply: a title, one body (text, page or text ending in
// a link) and a close button, shown over a dimmed backdrop on the key window.
#include <memory>
#include <string>

#include "channel/init_notice.h"
#include "channel/popups/notice_popup.h"
#include "platform/foundation/json.h"

class KXJHInitNoticeView : public KXJHNoticePopup {
public:
    // Builds the parts; use create() so the text view can hold this notice as its delegate.
    static std::shared_ptr<KXJHInitNoticeView> create();
    KXJHInitNoticeView();
    PLAT_CLASS_NAME("KXJHInitNoticeView")

    // Fills the notice from the whole "/init" reply.
    void binData(const plat::Json& reply);

    // The link tap on `keyTextView`: opens the link when the tap lands on its text.
    void handleLinkTap(plat::GestureRecognizer& tap);

    // wkWebView() is the page area of a type "2" notice, which loads pageURL().
    const std::string& contentStr() const { return content_.linkText; }
    const std::string& contentUrl() const { return content_.linkURL; }
    const std::string& pageURL() const { return content_.pageURL; }

    // Installs the notice as the channel core's start-up notice presenter.
    static void installAsDefaultPresenter();

private:
    void layoutParts() override;

    KXJHInitNoticeContent content_;
    std::shared_ptr<plat::GestureRecognizer> linkTap_;
};
