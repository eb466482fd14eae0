#pragma once
// The lucky-gift pop-up of the scheduler: the art with one claim button, over a clear cover with a
// dark blur on the key window. Its button runs the close block (the scheduler's claim) once, then
// removes the pop-up. Main queue only.
#include <functional>
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

class KXJHLuckyGiftView : public plat::View {
public:
    // Built and laid out for the status-bar orientation of the moment.
    static std::shared_ptr<KXJHLuckyGiftView> create();
    KXJHLuckyGiftView();
    PLAT_CLASS_NAME("KXJHLuckyGiftView")

    // Null until shown.
    const std::shared_ptr<plat::Button>& coverView() const { return presenter_.coverView(); }
    const std::shared_ptr<plat::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<plat::Button>& getBtn() const { return getBtn_; }

    // Runs when the claim button is pressed (once, however often it is tapped).
    std::function<void()> closeBlock;

    // Adds the cover and the pop-up, centred, to the key window.
    void show();
    // The claim button's action: the close block (first press only), then `dissmiss`.
    void luckyGiftBtnClick();
    // Removes the cover, the button and the pop-up on the main queue.
    void dissmiss();

private:
    void layoutParts();

    KXJHPopPresenter presenter_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Button> getBtn_;
    bool pressed_ = false;
};
