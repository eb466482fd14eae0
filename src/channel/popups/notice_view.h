#pragma once
// The age notice pop-up: a title plate and the notice text on a decorated background, closed by
// its close button. Its web view and link text view stay hidden and empty; their handlers behave
// as the start-up notice's.
#include <memory>
#include <string>

#include "channel/channel_interfaces.h"
#include "channel/popups/notice_popup.h"
#include "platform/foundation/json.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

class KXJHNoticeView : public KXJHNoticePopup {
public:
    // Builds the parts and the web view; use create() so the web view can hold the pop-up.
    static std::shared_ptr<KXJHNoticeView> create();
    KXJHNoticeView();

    // Title from "title", text from "content" (each "(null)" when missing).
    void binData(const plat::Json& data);

    const std::shared_ptr<plat::ImageView>& titleBg() const { return titleBg_; }
    // The text area: `textView` sits in it at the area's width and at least its height, so a long
    // text scrolls inside the area.
    const std::shared_ptr<plat::ScrollView>& textScroll() const { return textScroll_; }

    // The channel core's age notice presenter: create, fill with the reply's "data", show.
    static KXJHAgeNoticePresenter presenter();

private:
    void layoutParts() override;
    void fitText();

    std::shared_ptr<plat::ImageView> titleBg_;
    std::shared_ptr<plat::ScrollView> textScroll_;
};
