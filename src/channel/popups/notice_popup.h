#pragma once
// The body both notice pop-ups (start-up and age notice) are built on: a background, a close
// button, a title, a hidden page area and two text views, shown centred over a dimmed backdrop
// and removed with it. Each notice adds its own parts, art and layout.
#include <memory>

#include "channel/popups/notice_page_delegate.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class KXJHNoticePopup : public plat::View, public KXJHNoticePageDelegate {
public:
    // Puts the backdrop and the notice on the key window.
    void show();
    // Removes the backdrop, the close button and the notice, on the main queue.
    void dissmiss();

    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<plat::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<plat::WebViewNode>& wkWebView() const { return wkWebView_; }
    const std::shared_ptr<plat::TextView>& textView() const { return textView_; }
    const std::shared_ptr<plat::TextView>& keyTextView() const { return keyTextView_; }

protected:
    // The box's design size in portrait and in landscape.
    KXJHNoticePopup(plat::Size portraitBox, plat::Size landscapeBox);

    // The page's colour, for the page itself and for the view that holds it.
    struct PageColour {
        plat::WebColor page;
        plat::Color node;
    };
    // Wires what needs the notice as a shared object: the close button dismisses it, and a hidden
    // page (whose "eventComplete" messages and dialogs the notice answers) goes below `above`.
    static void attachPage(const std::shared_ptr<KXJHNoticePopup>& notice, const plat::View* above,
                           const PageColour& colour);
    // Places the parts for the current orientation.
    virtual void layoutParts() = 0;
    // A text of the notice: read-only, left-aligned, clear over the notice's art.
    static std::shared_ptr<plat::TextView> noticeText(const plat::Color& color);

    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::WebViewNode> wkWebView_;
    std::shared_ptr<plat::TextView> textView_;
    std::shared_ptr<plat::TextView> keyTextView_;

private:
    plat::Size portraitBox_;
    plat::Size landscapeBox_;
};
