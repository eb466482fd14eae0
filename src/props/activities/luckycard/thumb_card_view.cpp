/*
 * Plays a two-card guessing round as a chain of timed steps on the main queue. `show` presents the
 * view and schedules `startAnimation`, which leads to `cardStart`, and the end of the shuffle
 * switches the cards on. A tap runs `cardButtonClick`, whose reply goes through `showAnswer` to
 * the banner and the button; that button closes the view or goes back to `cardStart`. `cardtype_`
 * selects both the pictures and the request remark, so `startWithType` belongs before `show`. One
 * ticket from `pickGate_` spans a pick from the tap to its result step.
 */
#include "props/activities/luckycard/thumb_card_view.h"

#include "kit/data_format.h"
#include "platform/dispatch/main_hold.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "props/core/props_windows.h"
#include "props/frame/pop_parts.h"
#include "props/frame/turn_table_gift_view.h"
#include "props/requests/request_blocks.h"

namespace {

constexpr const char* kWinBanner = "ZIDUDIRE.bundle/gifts/card_guesscorrect";
constexpr const char* kMissBanner = "ZIDUDIRE.bundle/gifts/card_guesserror";
// The button's title doubles as its state: `restartButtonClick` compares the current title with
// this one to choose between another round and closing.
constexpr const char* kWinTitle = "继续翻牌";
constexpr const char* kMissTitle = "重新开始";
constexpr long kPrizeType = 19;

// `drawIt` places the four views by these frames, and `cardStart` moves the cards between the
// centres of `left` and `right`.
struct CardFrames {
    plat::Rect left, right, banner, button;
};

// The layout of the orientation of the moment: screen points for W and H, design units scaled.
CardFrames cardFrames() {
    const plat::Rect screen = plat::Screen::main().bounds();
    const double w = screen.size.width, h = screen.size.height;
    const double f = kxjh_pop::scale();
    CardFrames c;
    if (KXJHIsLandscapeNow()) {
        c.left = {w / 2 - 188 * f, 96 * f, 107 * f, 188 * f};
        c.right = {w / 2 + 107 * f, 96 * f, 107 * f, 188 * f};
        c.banner = {w / 2 - 105 * f, 36 * f, 210 * f, 48 * f};
        c.button = {w / 2 - 40 * f, h - 80 * f, 80 * f, 40 * f};
    } else {
        // The banner and the button hang on the cards here. With a height of 800 and a scale of 1
        // the cards run from 293 to 481, the banner starts at 213 and the button at 531.
        c.left = {45 * f, h / 2 - 107 * f, 107 * f, 188 * f};
        c.right = {220 * f, h / 2 - 107 * f, 107 * f, 188 * f};
        c.banner = {w / 2 - 105 * f, c.left.minY() - 80 * f, 210 * f, 48 * f};
        c.button = {w / 2 - 40 * f, c.left.maxY() + 50 * f, 80 * f, 40 * f};
    }
    return c;
}

plat::Point centre(const plat::Rect& r) { return {r.midX(), r.midY()}; }

}  // namespace

std::shared_ptr<KXJHThumbCardView> KXJHThumbCardView::create() { return kxjh_pop::drawn<KXJHThumbCardView>(); }

// A face other than "back" or "empty" gives the bare name, which is the prize picture. Kind 1 with
// "back" gives "ZIDUDIRE.bundle/gifts/card_baijin_backbg"; the initial kind 0 already reads as
// "zhizun".
std::string KXJHThumbCardView::art(const std::string& face) const {
    const std::string kind = cardtype_ == 1 ? "baijin" : "zhizun";
    const std::string base = "ZIDUDIRE.bundle/gifts/card_" + kind;
    if (face == "back") return base + "_backbg";
    if (face == "empty") return base + "_emptybg";
    return base;
}

// Made on first use, so the other methods need not care who asks first. The frame stays empty
// until `drawIt` sets it.
std::shared_ptr<plat::Button> KXJHThumbCardView::cardLeft() {
    if (!cardLeft_) {
        cardLeft_ = std::make_shared<plat::Button>(plat::Rect{}, plat::ButtonType::Custom);
        // A picture-only card, named for the program's test control.
        cardLeft_->setAccessibilityIdentifier("KXJHThumbCardView.cardLeft");
    }
    return cardLeft_;
}

std::shared_ptr<plat::Button> KXJHThumbCardView::cardRight() {
    if (!cardRight_) cardRight_ = std::make_shared<plat::Button>(plat::Rect{}, plat::ButtonType::Custom);
    return cardRight_;
}

std::shared_ptr<plat::ImageView> KXJHThumbCardView::resultImage() {
    if (!resultImage_) {
        resultImage_ = std::make_shared<plat::ImageView>();
        resultImage_->setHidden(true);
    }
    return resultImage_;
}

// Its target is built from `self()`, so the view must already be held by a shared pointer on the
// first call. It stays hidden until a result step shows it.
std::shared_ptr<plat::Button> KXJHThumbCardView::restartButton() {
    if (!restartButton_) {
        restartButton_ = kxjh_pop::artButton(kxjh_pop::kSureArt, self(), &KXJHThumbCardView::restartButtonClick);
        restartButton_->setTitle(kWinTitle, plat::control_state::Normal);
        restartButton_->setTitleColor(plat::Color::rgb255(143, 62, 13), plat::control_state::Normal);
        restartButton_->titleLabel().setFont(plat::Font::named(kxjh_pop::kCaptionFont, 16 * kxjh_pop::scale()));
        restartButton_->setHidden(true);
    }
    return restartButton_;
}

void KXJHThumbCardView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const CardFrames frames = cardFrames();
    std::weak_ptr<KXJHThumbCardView> weak = self();
    for (const auto& card : {cardLeft(), cardRight()}) {
        card->setUserInteractionEnabled(false);
        // The card stores this closure, so a strong pointer to the card inside it would be a cycle
        // that keeps the card alive.
        std::weak_ptr<plat::Button> weakCard = card;
        card->addTarget(plat::control_event::TouchUpInside,
                        plat::weakly(weak, [weakCard](KXJHThumbCardView& me) { me.cardButtonClick(weakCard.lock()); }));
        addSubview(card);
    }
    addSubview(resultImage());
    addSubview(restartButton());
    // The members can be used directly from here on because the getters above have created them.
    cardLeft_->setFrame(frames.left);
    cardRight_->setFrame(frames.right);
    resultImage_->setFrame(frames.banner);
    restartButton_->setFrame(frames.button);
}

void KXJHThumbCardView::startWithType(int type) {
    PLAT_REQUIRE_MAIN_THREAD();
    cardtype_ = type;
    for (const auto& card : {cardLeft(), cardRight()}) {
        card->setBackgroundImage(plat::Image::named(art("back")), plat::control_state::Normal);
    }
}

// Nothing returned here can call a step off, so a caller must accept that its step will run.
void KXJHThumbCardView::after(double seconds, std::function<void(KXJHThumbCardView&)> step) {
    // The step keeps the pop-up alive: a closed pop-up finishes its steps on removed views.
    plat::DispatchQueue::main().asyncAfter(plat::seconds(seconds),
                                           [me = self(), step = std::move(step)] { step(*me); });
}

void KXJHThumbCardView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto window = plat::Application::shared().keyWindow();
    // Without a key window, or when the presenter declines, nothing more happens: no second tap
    // recogniser is added and no second opening sequence starts.
    if (!window || !presenter_.show(shared_from_this(), window->bounds().size)) return;
    setCardsTappable(false);
    std::weak_ptr<KXJHThumbCardView> weak = self();
    auto tap = std::make_shared<plat::TapGestureRecognizer>(plat::weakly(weak, &KXJHThumbCardView::dissmiss));
    // Live cards and the result button take their own taps; anything else is the background.
    tap->shouldReceiveTouch = [](plat::GestureRecognizer&, const plat::Touch& touch) {
        return std::dynamic_pointer_cast<plat::Control>(touch.view()) == nullptr;
    };
    addGestureRecognizer(tap);
    // The opening adds up from here: faces at 0.5 s, backs at 1.5 s, shuffle at 2.5 s, and the
    // cards take taps at 5 s.
    after(kRevealAt, [](KXJHThumbCardView& me) { me.startAnimation(); });
}

// Reached from a tap on the background and from the button after a miss. It cancels neither a
// pending step nor a pick that is under way.
void KXJHThumbCardView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {}, {}, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

void KXJHThumbCardView::animationWithView(plat::Button& card, const std::string& image) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::LayerAnimation flip;
    flip.type = "flip";
    flip.subtype = KXJHDataFormat::KXJHConfigText("roation") == "1" ? "fromBottom" : "fromRight";
    flip.duration = kFlipSeconds;
    card.layer().addAnimation(flip, "oglFileAnimation");
    card.setBackgroundImage(plat::Image::named(image), plat::control_state::Normal);
}

// The side that shows the prize here has no bearing on the outcome, since `showAnswer` paints the
// tapped card from the reply. Both delays below count from this call, not from one another.
void KXJHThumbCardView::startAnimation() {
    PLAT_REQUIRE_MAIN_THREAD();
    animationWithView(*cardLeft(), art("empty"));
    animationWithView(*cardRight(), art("prize"));
    after(kFaceDownAfterReveal, [](KXJHThumbCardView& me) {
        me.animationWithView(*me.cardLeft(), me.art("back"));
        me.animationWithView(*me.cardRight(), me.art("back"));
    });
    after(kShuffleAfterReveal, [](KXJHThumbCardView& me) { me.cardStart(); });
}

// Serves the first shuffle and the one after a win. No frame is set: the cards only trade places
// in the animation and belong where `drawIt` put them.
void KXJHThumbCardView::cardStart() {
    PLAT_REQUIRE_MAIN_THREAD();
    const CardFrames frames = cardFrames();
    const auto swap = [](plat::Button& card, plat::Point from, plat::Point to) {
        plat::LayerAnimation move;
        move.keyPath = "position";
        move.fromValue = from;
        move.toValue = to;
        move.duration = 0.5;
        // Five runs of 0.5 s make the 2.5 s of `kShuffleSeconds`. Change them together, or the
        // cards take taps while still moving or stay dead after they stop.
        move.repeatCount = 5;
        card.layer().addAnimation(move, "positionAnimation");
    };
    swap(*cardLeft(), centre(frames.left), centre(frames.right));
    swap(*cardRight(), centre(frames.right), centre(frames.left));
    after(kShuffleSeconds, [](KXJHThumbCardView& me) { me.setCardsTappable(true); });
}

void KXJHThumbCardView::setCardsTappable(bool on) {
    cardLeft()->setUserInteractionEnabled(on);
    cardRight()->setUserInteractionEnabled(on);
}

void KXJHThumbCardView::cardButtonClick(const std::shared_ptr<plat::Button>& card) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!card) return;
    // The null check comes first so that a vanished card takes no ticket. There is no ticket while
    // an earlier pick is still out, and the tap then ends here.
    auto ticket = pickGate_->begin();
    if (!ticket) return;
    chooseButton_ = card;
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    // The pick keeps the pop-up until its answer: a closed pop-up still reports the flop and shows
    // a win's prizes. The hold lets it go on the main queue only.
    const plat::MainHold<KXJHThumbCardView> hold(self());
    std::weak_ptr<plat::Button> weakCard = card;
    // A missing role is sent as a default one. The success block passes the ticket on instead of
    // ending it, because the cards are still enabled until the result step. A failure shows no
    // banner and does not run `flopBlock_`.
    viewModel_->luckFlopGetByRemark(
        remark(), userInfo_ ? *userInfo_ : KXJSuperRoleModel{},
        [hold, weakCard, ticket](const plat::Json& reply) {
            plat::mainQueue().async([me = hold.get(), weakCard, ticket, reply] {
                if (auto tapped = weakCard.lock()) me->showAnswer(tapped, reply, ticket);
            });
        },
        // A failure ends the pick (the ticket with the block): the cards take a pick again.
        [ticket](const std::optional<std::string>&) { ticket->end(); });
}

void KXJHThumbCardView::showAnswer(const std::shared_ptr<plat::Button>& card, const plat::Json& reply,
                                   std::shared_ptr<KXJHOnceTicket> ticket) {
    if (flopBlock_) flopBlock_();
    // Any code other than "200" counts as a miss, whatever the reply says besides.
    const bool won = plat::describeAt(reply, "code") == "200";
    animationWithView(*card, art(won ? "prize" : "empty"));
    // Ending the ticket and switching the cards off happen in the same main-queue step, so no tap
    // can start a new pick between the two. The reshuffle switches them on again.
    after(kResultDelay, [won, ticket = std::move(ticket)](KXJHThumbCardView& me) {
        ticket->end();
        me.restartButton()->setHidden(false);
        me.resultImage()->setHidden(false);
        me.cardLeft()->setUserInteractionEnabled(false);
        me.cardRight()->setUserInteractionEnabled(false);
        me.resultImage()->setImage(plat::Image::named(won ? kWinBanner : kMissBanner));
        me.restartButton()->setTitle(won ? kWinTitle : kMissTitle, plat::control_state::Normal);
    });
    if (!won) return;
    auto prizes = std::make_shared<KXJHItemsList>(KXJHReplyItems(reply));
    if (prizes->empty()) return;
    // Counted from the answer, so this comes 1.5 s after the banner. The block holds the prizes
    // and not this view, and therefore opens the prize pop-up even if the flop has been closed
    // meanwhile.
    plat::DispatchQueue::main().asyncAfter(plat::seconds(kPrizeDelay), [prizes] {
        auto gift = KXTurnTableGiftView::create();
        gift->binData(prizes, kPrizeType);
        gift->show();
    });
}

void KXJHThumbCardView::restartButtonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (restartButton()->currentTitle() != kWinTitle) {
        dissmiss();
        return;
    }
    // Another round skips the reveal: the picked card turns back, the shuffle starts after 1 s,
    // and the cards take taps 3.5 s after this block runs.
    plat::DispatchQueue::main().async([me = self()] {
        if (me->chooseButton_) me->animationWithView(*me->chooseButton_, me->art("back"));
        me->restartButton()->setHidden(true);
        me->resultImage()->setHidden(true);
        me->after(kReshuffleDelay, [](KXJHThumbCardView& m) { m.cardStart(); });
    });
}
