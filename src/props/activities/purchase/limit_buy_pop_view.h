#pragma once
// The scheduler's advert for the level-limited purchase (menu 7): the pack's prizes as tiles over
// fixed art, a close button and "前往". Tiles sit right to left from the strip's right end while
// they fit; a longer list runs left to right so every tile can be scrolled to. Every close takes
// "7" out of the pending pop-up list before the views go and the block runs. Not reused. Main
// queue only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "props/core/props_windows.h"
#include "props/frame/props_button.h"

class KXJHLimitBuyPopView : public plat::View, public KXJHLimitBuyPop {
public:
    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHLimitBuyPopView> create();
    PLAT_CLASS_NAME(kxjh_views::kLimitBuyPop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }

    void drawIt();
    void binData(std::vector<KXJHTLFitems> items) override;
    void setCloseBlock(std::function<void()> block) override { closeBlock_ = std::move(block); }
    void setPopBlock(std::function<void()> block) override { popBlock_ = std::move(block); }
    // Blurred cover and pop-up, centred, on the key window.
    void show() override;
    // "前往".
    void toLimitBuyViewClick();
    // The close button.
    void dissmiss();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::Button> closeBtn() const { return closeBtn_; }
    std::shared_ptr<plat::Button> toLimitBuyView() const { return toLimitBuyView_; }
    std::shared_ptr<plat::ScrollView> scrollView() const { return scrollView_; }
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles() const;

private:
    void close(const std::function<void()>& block);

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::clear(), 1.0}};
    std::function<void()> closeBlock_;
    std::function<void()> popBlock_;
    std::shared_ptr<plat::ImageView> backBg_, titleBg_, contentBg_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::Button> toLimitBuyView_;
};

// Registers the advert with the frame, by which the scheduler opens it.
void KXJHRegisterLimitBuyPop();
