/*
 * Builds, shows and closes two pop-ups, one for a long rule text and one for a short message. In
 * both, create() makes the object and then runs drawIt(), which adds the children first and sets
 * their frames afterwards; show() and the closing methods leave the work on the window to
 * `presenter_`. The rule pop-up closes without telling anyone, while the tip pop-up sends its two
 * buttons through one close() with a different block each. The accessors build their view on first
 * use and return the same one from then on.
 */
#include "props/frame/rule_tip_pops.h"

#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "props/frame/pop_parts.h"

namespace {

const plat::Color kTipBrown = plat::Color::rgb255(143, 62, 13);

}  // namespace

// ---- Rule pop-up --------------------------------------------------------------------------------

std::shared_ptr<KXJHVoucherRuleView> KXJHVoucherRuleView::create() { return kxjh_pop::drawn<KXJHVoucherRuleView>(); }

std::shared_ptr<plat::ImageView> KXJHVoucherRuleView::backBg() {
    if (!backBg_) backBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_bgprops");
    return backBg_;
}

std::shared_ptr<plat::ImageView> KXJHVoucherRuleView::titleBg() {
    if (!titleBg_) titleBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_bgprops_ruletitle");
    return titleBg_;
}

std::shared_ptr<plat::Button> KXJHVoucherRuleView::closeBtn() {
    // self() needs the pop-up to be owned by a shared_ptr already, which is why this cannot run
    // from a constructor. The button keeps only a weak reference back, so pop-up and button do not
    // keep each other alive.
    if (!closeBtn_) closeBtn_ = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXJHVoucherRuleView::dissmiss);
    return closeBtn_;
}

std::shared_ptr<plat::TextView> KXJHVoucherRuleView::content() {
    if (!content_) {
        // Read-only; a rule taller than its box scrolls.
        content_ = std::make_shared<plat::TextView>();
        content_->setEditable(false);
        content_->setBackgroundColor(plat::Color::clear());
        content_->setTextColor(kTipBrown);
        content_->setTextAlignment(plat::TextAlignment::Left);
        content_->setFont(plat::Font::named(kxjh_pop::kTextFont, 14));
    }
    return content_;
}

std::shared_ptr<plat::Button> KXJHVoucherRuleView::sureBtn() {
    // The caption size is fixed when the button is first made; a later change of factor does not
    // reach it.
    if (!sureBtn_) sureBtn_ = kxjh_pop::sureButton(16 * kxjh_pop::scale(), self(), &KXJHVoucherRuleView::dissmiss);
    return sureBtn_;
}

// The accessor calls come first because the frame lines below use the fields directly and would
// meet null pointers otherwise.
void KXJHVoucherRuleView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    addSubview(backBg());
    addSubview(titleBg());
    addSubview(closeBtn());
    addSubview(content());
    addSubview(sureBtn());
    // Runs after the last addSubview(), so the text box cannot end up over the close button. In
    // portrait this moves the button from the pop-up to the panel.
    kxjh_pop::frontCloseButton(*this, *backBg_, closeBtn_);
    using kxjh_pop::scaled;
    // The panel has to stay at the origin: in portrait the close button is its child, yet uses the
    // same coordinates as in landscape.
    backBg_->setFrame(scaled({0, 0, 360, 286}));
    titleBg_->setFrame(scaled({150, 35, 58, 15}));
    closeBtn_->setFrame(scaled({315, 20, 36, 36}));
    content_->setFrame(scaled({36, 70, 292, 165}));
    sureBtn_->setFrame(scaled({140, 248, 84, 32}));
    // The accessor's 14 is unscaled; here the text's label gets the scaled size, 21 at a factor of
    // 1.5.
    content_->textLabel()->setFont(plat::Font::named(kxjh_pop::kTextFont, 14 * kxjh_pop::scale()));
}

void KXJHVoucherRuleView::setContentString(const std::string& text) { content()->setText(text); }

void KXJHVoucherRuleView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Must stay equal to the panel frame in drawIt(). The factor is read anew here, so the two
    // agree when the pop-up is shown in the orientation it was built in.
    const plat::Rect frame = kxjh_pop::scaled({0, 0, 360, 286});
    presenter_.show(shared_from_this(), frame.size);
}

void KXJHVoucherRuleView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn_}, nullptr, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

// ---- Tip pop-up ---------------------------------------------------------------------------------

std::shared_ptr<KXJHPopTipsView> KXJHPopTipsView::create() { return kxjh_pop::drawn<KXJHPopTipsView>(); }

std::shared_ptr<plat::ImageView> KXJHPopTipsView::backBg() {
    if (!backBg_) backBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_bgprops");
    return backBg_;
}

std::shared_ptr<plat::Button> KXJHPopTipsView::closeBtn() {
    if (!closeBtn_) closeBtn_ = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXJHPopTipsView::dissmiss);
    return closeBtn_;
}

std::shared_ptr<plat::Label> KXJHPopTipsView::content() {
    if (!content_) {
        content_ = std::make_shared<plat::Label>();
        content_->setNumberOfLines(0);
        content_->setTextColor(kTipBrown);
        content_->setTextAlignment(plat::TextAlignment::Left);
        content_->setFont(plat::Font::named(kxjh_pop::kTextFont, 14 * kxjh_pop::scale()));
    }
    return content_;
}

std::shared_ptr<plat::Button> KXJHPopTipsView::sureBtn() {
    if (!sureBtn_) sureBtn_ = kxjh_pop::sureButton(16 * kxjh_pop::scale(), self(), &KXJHPopTipsView::sureBtnClick);
    return sureBtn_;
}

void KXJHPopTipsView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    addSubview(backBg());
    addSubview(closeBtn());
    addSubview(content());
    addSubview(sureBtn());
    // Added a second time to bring it above the text and the confirm button. Here it sits on the
    // pop-up itself in both orientations.
    addSubview(closeBtn_);
    using kxjh_pop::scaled;
    backBg_->setFrame(scaled({0, 0, 280, 180}));
    closeBtn_->setFrame(scaled({246, 5, 36, 36}));
    // Fits between its neighbours: the close button ends at 5 + 36 = 41 and the text box at 48 +
    // 100 = 148, before the confirm button at 152.
    content_->setFrame(scaled({26, 48, 232, 100}));
    sureBtn_->setFrame(scaled({105, 152, 75, 26}));
    content_->setFont(plat::Font::named(kxjh_pop::kTextFont, 14 * kxjh_pop::scale()));
}

void KXJHPopTipsView::setContentString(const std::string& text) { content()->setText(text); }

void KXJHPopTipsView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Keep this size the same as the panel frame in drawIt().
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 280, 180}).size);
}

// Shared end of both buttons. The block is asked to run before the removal, so the pop-up is still
// in place while it runs. A block that was never set is passed on as an empty function.
void KXJHPopTipsView::close(const std::function<void()>& block) {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn_}, block, KXJHPopPresenter::BlockOrder::BeforeRemoval);
}

void KXJHPopTipsView::dissmiss() { close(closeBlock_); }

void KXJHPopTipsView::sureBtnClick() { close(sureBlock_); }
