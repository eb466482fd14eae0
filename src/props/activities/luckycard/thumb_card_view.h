#pragma once
// The lucky card's flop (activity 19): two cards of the chosen token kind are shown face up (the
// empty face left, the prize face right), turned face down, shuffled, and the player picks one.
// The props server decides at "/getprop/luckflop" (remark "1" platinum, "2" supreme); the picked
// card flips to the prize face on "200" and to the empty face otherwise, a banner and a button
// ("继续翻牌" after a win, which reshuffles; "重新开始" after a miss, which closes) follow 1.5 s
// later, and a win's prizes open the prize pop-up 3 s after the answer. Every answer runs
// `flopBlock` (the page reloads its counts). Flips run from the bottom when "roation" of
// "KXJHPLIST" reads "1", from the right otherwise. A tap outside the live controls closes the
// pop-up; timed steps still pending then run on the removed views. Main queue only.
//
//   auto flop = KXJHThumbCardView::create();
//   flop->setUserInfo(role);
//   flop->setViewModel(viewModel);
//   flop->startWithType(1);
//   flop->setFlopBlock([] { ... });
//   flop->show();
#include <functional>
#include <memory>
#include <string>

#include "kit/pop_presenter.h"
#include "kit/role_model.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "props/frame/once_gate.h"
#include "props/requests/props_gifts_view_model.h"

class KXJHThumbCardView final : public plat::View {
public:
    // The opening sequence and the result, in seconds.
    static constexpr double kRevealAt = 0.5;
    static constexpr double kFaceDownAfterReveal = 1.0;
    static constexpr double kShuffleAfterReveal = 2.0;
    static constexpr double kShuffleSeconds = 2.5;
    static constexpr double kResultDelay = 1.5;
    static constexpr double kPrizeDelay = 3.0;
    static constexpr double kReshuffleDelay = 1.0;
    static constexpr double kFlipSeconds = 0.5;

    // `new`: laid out (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHThumbCardView> create();
    PLAT_CLASS_NAME("KXJHThumbCardView")

    void drawIt();
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    void setViewModel(std::shared_ptr<KXJHPropsGiftsViewModel> model) { viewModel_ = std::move(model); }
    // 1 platinum, anything else supreme; both cards show the kind's back.
    void startWithType(int type);
    void setFlopBlock(std::function<void()> block) { flopBlock_ = std::move(block); }
    // The cover and the pop-up over the key window, then the opening sequence.
    void show();
    void dissmiss();

    // The steps, public for the page and for tests.
    void startAnimation();
    void cardStart();
    void animationWithView(plat::Button& card, const std::string& image);
    void cardButtonClick(const std::shared_ptr<plat::Button>& card);
    void restartButtonClick();

    int cardtype() const { return cardtype_; }
    // The request remark of the kind.
    std::string remark() const { return cardtype_ == 1 ? "1" : "2"; }
    // The kind's art: "back", "prize" or "empty".
    std::string art(const std::string& face) const;
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::Button> cardLeft();
    std::shared_ptr<plat::Button> cardRight();
    const std::shared_ptr<plat::Button>& chooseButton() const { return chooseButton_; }
    std::shared_ptr<plat::ImageView> resultImage();
    std::shared_ptr<plat::Button> restartButton();

private:
    std::shared_ptr<KXJHThumbCardView> self() {
        return std::static_pointer_cast<KXJHThumbCardView>(shared_from_this());
    }
    void setCardsTappable(bool on);
    // The answer, on the main queue; the pick's ticket goes with its result step.
    void showAnswer(const std::shared_ptr<plat::Button>& card, const plat::Json& reply,
                    std::shared_ptr<KXJHOnceTicket> ticket);
    void after(double seconds, std::function<void(KXJHThumbCardView&)> step);

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.5), 1.0}};
    int cardtype_ = 0;
    // One pick spends one token: while a pick is out, further taps on the cards send nothing. The
    // pick's ticket ends with a failure, or with the answer's result step (the cards are off then
    // until the next shuffle).
    std::shared_ptr<KXJHOnceGate> pickGate_ = KXJHOnceGate::create();
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::function<void()> flopBlock_;
    std::shared_ptr<plat::Button> cardLeft_, cardRight_, chooseButton_, restartButton_;
    std::shared_ptr<plat::ImageView> resultImage_;
};
