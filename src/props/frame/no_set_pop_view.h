#pragma once
// The not-set-up notice: the picture panel (its art carries the wording) with a close button,
// shown by the props façade on the application delegate's window instead of a mall window that
// would have nothing to list. It sits at fixed coordinates of the mall's design canvas (centred
// on the screen like the mall windows), over a clear cover with a dark blur whose taps do nothing; only the close
// button removes it. Main queue only.
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "props/core/props_windows.h"

class KXJHNoSetPopView : public plat::View, public KXJHNoSetPop {
public:
    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHNoSetPopView> create();
    PLAT_CLASS_NAME(kxjh_views::kNoSetPop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }

    void drawIt();
    // The cover and the panel on the application delegate's window.
    void show() override;
    // The cover, the close button and the panel leave, on the main queue.
    void dissmiss() override;

    // Where the panel goes in the orientation of the moment (window coordinates): the design
    // origin on the mall's centred canvas.
    static plat::Rect panelFrame();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg();
    std::shared_ptr<plat::Button> closeBtn();

private:
    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::DelegateWindow, plat::Color::clear(), 1.0}};
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Button> closeBtn_;
};

// The mall frame's view factory: makes what the frame has built (the not-set-up notice) and the
// pop-ups activities registered, and passes every other request to the factory it was given
// (until their screens are built, the stand-in that logs and makes nothing).
class KXJHFrameViewFactory final : public KXJHPropsViewFactory {
public:
    explicit KXJHFrameViewFactory(std::shared_ptr<KXJHPropsViewFactory> rest);
    // Installs a frame factory over the factory installed now.
    static void install();

    std::shared_ptr<KXJHPropsGiftsWindow> makeGiftsView(bool landscape) override {
        return rest_->makeGiftsView(landscape);
    }
    std::shared_ptr<KXJHPropsMallWindow> makeMallView(bool landscape) override {
        return rest_->makeMallView(landscape);
    }
    std::shared_ptr<KXJHPropsDiscountWindow> makeDiscountView() override { return rest_->makeDiscountView(); }
    std::shared_ptr<KXPorPropsDiscountWindow> makePorDiscountView() override { return rest_->makePorDiscountView(); }
    std::shared_ptr<KXJHNoSetPop> makeNoSetPopView() override { return KXJHNoSetPopView::create(); }
    // The registered pop-ups (`KXJHPopClasses`), else whatever the rest makes.
    std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPopView() override;
    std::shared_ptr<KXJHLimitTimePop> makeLimitTimePopView() override;

private:
    std::shared_ptr<KXJHPropsViewFactory> rest_;
};
