/*
 * Builds a pop-up from a background image with a button on it, and hands showing and removal to
 * the presenter. Frames are set once, in the constructor, while show reads the orientation again
 * for the pop-up's size, so show belongs right after create. A tap runs closeBlock at most once
 * and then closes the pop-up.
 */
#include "props/core/lucky_gift_view.h"

#include "kit/scaling.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {

// The art's aspect in its tall form (height / width).
constexpr double kTallAspect = 1.7786666666666666;

double L(double x) { return x * scaling::landscapeScale(); }
double P(double x) { return x * scaling::portraitScale(); }
bool landscape() { return plat::isLandscape(plat::Application::shared().statusBarOrientation()); }

}  // namespace

std::shared_ptr<KXJHLuckyGiftView> KXJHLuckyGiftView::create() {
    auto view = std::make_shared<KXJHLuckyGiftView>();
    // The target can't be set in the constructor, where no shared pointer to the view exists yet;
    // it is weak because the view owns the button.
    std::weak_ptr<KXJHLuckyGiftView> weak = view;
    view->getBtn_->addTarget(plat::control_event::TouchUpInside,
                             plat::weakly(weak, &KXJHLuckyGiftView::luckyGiftBtnClick));
    return view;
}

KXJHLuckyGiftView::KXJHLuckyGiftView() {
    backBg_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/luck/img_luck"));
    // The button is a child of the image, so touches have to pass through the image to reach it.
    backBg_->setUserInteractionEnabled(true);
    getBtn_ = std::make_shared<plat::Button>();
    getBtn_->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/luck/btn_luck"));
    addSubview(backBg_);
    backBg_->addSubview(getBtn_);
    layoutParts();
}

void KXJHLuckyGiftView::layoutParts() {
    const auto image = backBg_->image();
    // A missing image counts as wide.
    const bool tall = image && image->size().height > image->size().width;
    const bool land = landscape();
    if (tall && land) {
        // The height is fixed and the width follows the aspect: 330 / 1.7787 is about 185.5 units.
        const double w = L(330) / kTallAspect;
        backBg_->setFrame({(L(575) - w) / 2, 0, w, L(330)});
        getBtn_->setFrame({(w - L(110)) / 2, L(280), L(110), L(45)});
    } else if (tall) {
        backBg_->setFrame({0, 0, P(330), P(540)});
        getBtn_->setFrame({P(110), P(480), P(110), P(45)});
    } else if (land) {
        backBg_->setFrame({0, 0, L(575), L(310)});
        getBtn_->setFrame({L(232), L(260), L(110), L(45)});
    } else {
        backBg_->setFrame({(P(310) - L(575)) / 2, (P(575) - L(310)) / 2, L(575), L(310)});
        getBtn_->setFrame({L(232), L(260), L(110), L(45)});
    }
}

void KXJHLuckyGiftView::show() {
    const plat::Size size = landscape() ? plat::Size{L(575), L(310)} : plat::Size{P(330), P(540)};
    presenter_.show(shared_from_this(), size);
}

void KXJHLuckyGiftView::luckyGiftBtnClick() {
    if (!pressed_) {
        // Set before the block runs, so a tap arriving from inside it cannot run it again.
        pressed_ = true;
        if (closeBlock) closeBlock();
    }
    dissmiss();
}

void KXJHLuckyGiftView::dissmiss() {
    // Does not itself run closeBlock; a direct call here just closes the pop-up.
    presenter_.close(shared_from_this(), {getBtn_}, nullptr, KXJHPopPresenter::BlockOrder::AfterRemoval);
}
