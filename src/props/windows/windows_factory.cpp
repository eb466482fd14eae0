/*
 * Chooses between the landscape and portrait classes of the gift and mall windows, builds the two
 * adverts, and layers this factory over the one already shared. The shared instance carries the
 * state between launches: install() first peels off an earlier layer of its own, then lets the
 * frame's factory in, then wraps the result.
 */
#include "props/windows/windows_factory.h"

#include "props/frame/no_set_pop_view.h"
#include "props/windows/gift_windows.h"
#include "props/windows/props_mall_windows.h"

KXJHMallViewFactory::KXJHMallViewFactory(std::shared_ptr<KXJHPropsViewFactory> rest) : rest_(std::move(rest)) {}

void KXJHMallViewFactory::install() {
    // Without this step a second launch would wrap the old mall layer inside the new one.
    if (auto mall = std::dynamic_pointer_cast<KXJHMallViewFactory>(KXJHPropsViewFactory::sharedInstance())) {
        KXJHPropsViewFactory::install(mall->rest_);
    }
    KXJHFrameViewFactory::install();
    KXJHPropsViewFactory::install(std::make_shared<KXJHMallViewFactory>(KXJHPropsViewFactory::sharedInstance()));
}

std::shared_ptr<KXJHPropsGiftsWindow> KXJHMallViewFactory::makeGiftsView(bool landscape) {
    if (landscape) return KXJHPropsGiftsView::create();
    return KXJHPorPropsGiftsView::create();
}

std::shared_ptr<KXJHPropsMallWindow> KXJHMallViewFactory::makeMallView(bool landscape) {
    if (landscape) return KXJHPropsMallView::create();
    return KXPorPropsMallView::create();
}

std::shared_ptr<KXJHPropsDiscountWindow> KXJHMallViewFactory::makeDiscountView() {
    return KXJHPropsDiscountView::create();
}

std::shared_ptr<KXPorPropsDiscountWindow> KXJHMallViewFactory::makePorDiscountView() {
    return KXPorPropsDiscountView::create();
}
