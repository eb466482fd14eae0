#pragma once
// The reward pop-up: tells the player that a free reward was granted and comes by in-game mail,
// with the rewards as a strip of item tiles (five fit, more scroll sideways), a close button and
// a confirm button that closes it the same way. Built per claim and shown on the key window over
// a clear cover with a dark blur whose taps do nothing. Main queue only.
//
//   auto view = KXCommonGiftView::create();
//   view->binData(items);
//   view->show();
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "props/requests/request_blocks.h"

class KXCommonGiftView : public plat::View, public plat::ScrollViewDelegate {
public:
    static constexpr const char* kText = "恭喜获得丰厚奖励, 请前往邮件查收。";

    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXCommonGiftView> create();
    PLAT_CLASS_NAME("KXCommonGiftView")

    void drawIt();
    // Replaces the strip's tiles with one per record, from the strip's left edge.
    void binData(const KXJHItemsList& items);
    void show();
    // The close button: the cover, the close button and the panel leave, on the main queue.
    void dissmiss();
    // The confirm button: closes as `dissmiss`.
    void toLimitBuyViewClick();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg();
    std::shared_ptr<plat::Button> closeBtn();
    std::shared_ptr<plat::View> contentBg();
    std::shared_ptr<plat::Label> content();
    std::shared_ptr<plat::ScrollView> scrollView();
    std::shared_ptr<plat::Button> sureBtn();

private:
    std::shared_ptr<KXCommonGiftView> self() { return std::static_pointer_cast<KXCommonGiftView>(shared_from_this()); }

    KXJHPopPresenter presenter_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Button> closeBtn_, sureBtn_;
    std::shared_ptr<plat::View> contentBg_;
    std::shared_ptr<plat::Label> content_;
    std::shared_ptr<plat::ScrollView> scrollView_;
};
