#pragma once
// The rule pop-up (a scrolling, read-only rule text with a title art; both buttons only close it)
// and the tip pop-up (a short message; the close button runs `closeBlock`, the confirm button
// `sureBlock`, each before the pop-up leaves). Both are built per use and shown on the key window
// over a dimmed, blurred cover whose taps do nothing. Main queue only.
//
//   auto tip = KXJHPopTipsView::create();
//   tip->setContentString("是否开始游戏？");
//   tip->setSureBlock([weak] { ... });
//   tip->show();
#include <functional>
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class KXJHVoucherRuleView : public plat::View {
public:
    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHVoucherRuleView> create();
    PLAT_CLASS_NAME("KXJHVoucherRuleView")

    void drawIt();
    void setContentString(const std::string& text);
    // The cover and the panel on the key window, the panel centred.
    void show();
    // Both buttons: the cover, the close button and the panel leave, on the main queue.
    void dissmiss();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg();
    std::shared_ptr<plat::ImageView> titleBg();
    std::shared_ptr<plat::Button> closeBtn();
    std::shared_ptr<plat::TextView> content();
    std::shared_ptr<plat::Button> sureBtn();

private:
    std::shared_ptr<KXJHVoucherRuleView> self() {
        return std::static_pointer_cast<KXJHVoucherRuleView>(shared_from_this());
    }

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.3), 1.0}};
    std::shared_ptr<plat::ImageView> backBg_, titleBg_;
    std::shared_ptr<plat::Button> closeBtn_, sureBtn_;
    std::shared_ptr<plat::TextView> content_;
};

class KXJHPopTipsView : public plat::View {
public:
    static std::shared_ptr<KXJHPopTipsView> create();
    PLAT_CLASS_NAME("KXJHPopTipsView")

    void drawIt();
    void setContentString(const std::string& text);
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    void setSureBlock(std::function<void()> block) { sureBlock_ = std::move(block); }
    void show();
    // The close button: `closeBlock`, then the pop-up leaves (on the main queue).
    void dissmiss();
    // The confirm button: `sureBlock`, then the pop-up leaves (on the main queue).
    void sureBtnClick();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg();
    std::shared_ptr<plat::Button> closeBtn();
    std::shared_ptr<plat::Label> content();
    std::shared_ptr<plat::Button> sureBtn();

private:
    std::shared_ptr<KXJHPopTipsView> self() { return std::static_pointer_cast<KXJHPopTipsView>(shared_from_this()); }
    void close(const std::function<void()>& block);

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.3), 1.0}};
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Button> closeBtn_, sureBtn_;
    std::shared_ptr<plat::Label> content_;
    std::function<void()> closeBlock_, sureBlock_;
};
