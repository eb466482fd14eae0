#pragma once
// The scheduler's advert for the time-limited gift (menu 2): fixed art, a "立即前往" button and a
// caption counting down "LimitTimePopClose" from 5 s, at whose end it closes itself. Every close
// takes "2" out of the pending pop-up list before the views go and the block runs, so a
// scheduler step the block starts never sees it again. Not reused. Main queue only.
#include <functional>
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "props/core/props_windows.h"

class KXJHLimitTimePopView : public plat::View, public KXJHLimitTimePop {
public:
    static constexpr const char* kCountdownKey = "LimitTimePopClose";
    static constexpr double kShowSeconds = 5.0;
    // Logged when the countdown closes it before either button did.
    static constexpr const char* kUnansweredLog = "the time-limited offer closed itself unanswered";

    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHLimitTimePopView> create();
    PLAT_CLASS_NAME(kxjh_views::kLimitTimePop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }

    void drawIt();
    void setViewBlock(std::function<void()> block) override { viewBlock_ = std::move(block); }
    void setCloseBlock(std::function<void()> block) override { closeBlock_ = std::move(block); }
    // Cover and pop-up on the application delegate's window; the countdown starts.
    void show() override;
    // The close button and the end of the countdown.
    void dissmiss();
    // "立即前往".
    void toLimitTimeBtnClick();

    // Where the pop-up goes in the orientation of the moment (window coordinates).
    static plat::Rect popFrame();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::Button> closeBtn() const { return closeBtn_; }
    std::shared_ptr<plat::Button> toLimitTimeBtn() const { return toLimitTimeBtn_; }
    std::shared_ptr<plat::Label> countLabel() const { return countLabel_; }

private:
    void close(const std::function<void()>& block);

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::DelegateWindow, plat::Color::clear(), 1.0}};
    std::function<void()> viewBlock_;
    std::function<void()> closeBlock_;
    std::shared_ptr<plat::ImageView> backBg_, titleBg_, contenttopBg_, contentBg_, rightBg_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::Button> toLimitTimeBtn_;
    std::shared_ptr<plat::Label> countLabel_;
};

// Registers the advert with the frame, by which the scheduler opens it.
void KXJHRegisterLimitTimePop();
