#pragma once
// The age notice pop-up: a title plate and the notice text on a decorated background, closed by
// its close button. Its web view and link text view stay hidden and empty; their handlers behave
// as the start-up notice's.
#include <memory>
#include <string>

#include "channel/channel_interfaces.h"
#include "channel/popups/notice_page_delegate.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view_node.h"

class KXJHNoticeView : public plat::View, public KXJHNoticePageDelegate {
public:
    // Builds the parts and the web view; use create() so the web view can hold the pop-up.
    static std::shared_ptr<KXJHNoticeView> create();
    KXJHNoticeView();

    // Title from "title", text from "content" (each "(null)" when missing).
    void binData(const plat::Json& data);
    // Puts the backdrop and the pop-up on the key window.
    void show();
    // Removes the backdrop, the close button and the pop-up, on the main queue.
    void dissmiss();

    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<plat::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<plat::ImageView>& titleBg() const { return titleBg_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<plat::WebViewNode>& wkWebView() const { return wkWebView_; }
    // The text area: `textView` sits in it at the area's width and at least its height, so a long
    // text scrolls inside the area.
    const std::shared_ptr<plat::ScrollView>& textScroll() const { return textScroll_; }
    const std::shared_ptr<plat::TextView>& textView() const { return textView_; }
    const std::shared_ptr<plat::TextView>& keyTextView() const { return keyTextView_; }

    // The channel core's age notice presenter: create, fill with the reply's "data", show.
    static KXJHAgeNoticePresenter presenter();

private:
    void layoutParts();
    void fitText();

    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::ImageView> titleBg_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::WebViewNode> wkWebView_;
    std::shared_ptr<plat::ScrollView> textScroll_;
    std::shared_ptr<plat::TextView> textView_;
    std::shared_ptr<plat::TextView> keyTextView_;
};
