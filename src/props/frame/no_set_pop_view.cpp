/*
 * Shows the notice panel through a pop presenter and puts a view factory in front of the one
 * already installed. The panel's parts are made on first use and placed once by drawIt, while its
 * position is worked out anew at each show. The factory asks the registered pop-ups first and
 * falls back to the factory it wraps.
 */
#include "props/frame/no_set_pop_view.h"

#include "platform/dispatch/thread_check.h"
#include "props/frame/pop_classes.h"
#include "props/frame/pop_parts.h"

std::shared_ptr<KXJHNoSetPopView> KXJHNoSetPopView::create() { return kxjh_pop::drawn<KXJHNoSetPopView>(); }

std::shared_ptr<plat::ImageView> KXJHNoSetPopView::backBg() {
    if (!backBg_) backBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/bg_noset");
    return backBg_;
}

// The button's target needs shared_from_this, so a shared pointer must already own the view when
// this first runs; a constructor could not call it.
std::shared_ptr<plat::Button> KXJHNoSetPopView::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ =
            kxjh_pop::artButton(kxjh_pop::kCloseArt, std::static_pointer_cast<KXJHNoSetPopView>(shared_from_this()),
                                &KXJHNoSetPopView::dissmiss);
    }
    return closeBtn_;
}

void KXJHNoSetPopView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    addSubview(backBg());
    addSubview(closeBtn());
    backBg_->setFrame(kxjh_pop::scaled({0, 0, 355, 180}));
    closeBtn_->setFrame(kxjh_pop::scaled({315, 15, 36, 36}));
}

// Before scaling, the left edge is 333 - 177 = 156 in landscape and 187.5 - 177 = 10.5 in
// portrait.
plat::Rect KXJHNoSetPopView::panelFrame() {
    // Fixed design coordinates from the screen's corner, not the window's centre.
    return KXJHIsLandscapeNow() ? kxjh_pop::scaled({333 - 177, 90, 355, 180})
                                : kxjh_pop::scaled({375 * 0.5 - 177, 200, 355, 180});
}

void KXJHNoSetPopView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    const plat::Rect frame = panelFrame();
    presenter_.show(shared_from_this(), frame.size, frame.origin);
}

void KXJHNoSetPopView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The close button is handed over by its member, so a view that was never drawn passes null
    // here instead of creating one.
    presenter_.close(shared_from_this(), {closeBtn_}, nullptr, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

// ---- Factory --------------------------------------------------------------------------------------

KXJHFrameViewFactory::KXJHFrameViewFactory(std::shared_ptr<KXJHPropsViewFactory> rest) : rest_(std::move(rest)) {}

// Unwrapping an installed frame factory keeps the chain one level deep; otherwise each further
// install would add another layer to pass requests through.
void KXJHFrameViewFactory::install() {
    auto current = KXJHPropsViewFactory::sharedInstance();
    // Installed again (a second launch in one process): over the same factory as before.
    if (auto frame = std::dynamic_pointer_cast<KXJHFrameViewFactory>(current)) current = frame->rest_;
    KXJHPropsViewFactory::install(std::make_shared<KXJHFrameViewFactory>(std::move(current)));
}

// A null from the registry means no pop-up to offer, and the wrapped factory decides instead.
std::shared_ptr<KXJHLimitBuyPop> KXJHFrameViewFactory::makeLimitBuyPopView() {
    if (auto pop = KXJHPopClasses::makeLimitBuyPop()) return pop;
    return rest_->makeLimitBuyPopView();
}

std::shared_ptr<KXJHLimitTimePop> KXJHFrameViewFactory::makeLimitTimePopView() {
    if (auto pop = KXJHPopClasses::makeLimitTimePop()) return pop;
    return rest_->makeLimitTimePopView();
}
