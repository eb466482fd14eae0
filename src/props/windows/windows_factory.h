#pragma once
// The view factory of the mall: the six mall windows, over the frame's factory (the not-set-up
// notice) and whatever that one passes on; it also makes the two adverts.
#include <memory>

#include "props/core/props_windows.h"

class KXJHMallViewFactory final : public KXJHPropsViewFactory {
public:
    explicit KXJHMallViewFactory(std::shared_ptr<KXJHPropsViewFactory> rest);
    // Installs the frame's factory and this one over it; installing again (a second launch in one
    // process) leaves the same two layers.
    static void install();

    std::shared_ptr<KXJHPropsGiftsWindow> makeGiftsView(bool landscape) override;
    std::shared_ptr<KXJHPropsMallWindow> makeMallView(bool landscape) override;
    std::shared_ptr<KXJHPropsDiscountWindow> makeDiscountView() override;
    std::shared_ptr<KXPorPropsDiscountWindow> makePorDiscountView() override;
    std::shared_ptr<KXJHNoSetPop> makeNoSetPopView() override { return rest_->makeNoSetPopView(); }
    // The pop-ups an activity registered, through the frame's factory.
    std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPopView() override { return rest_->makeLimitBuyPopView(); }
    std::shared_ptr<KXJHLimitTimePop> makeLimitTimePopView() override { return rest_->makeLimitTimePopView(); }

private:
    std::shared_ptr<KXJHPropsViewFactory> rest_;
};
