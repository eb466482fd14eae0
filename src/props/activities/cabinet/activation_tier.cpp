/*
 * Shows one paid or free activation tier: which buttons appear, how long until it opens for free,
 * and what it grants. The open, bought and taken flags reduce to one of three states, and that
 * state decides both the button layout and whether a tap claims or buys. Remaining seconds live in
 * a map under a per-tier key; countdown ticks write there first and the caption is then read back
 * from it, so views can come and go while the time runs on. Reward lists are stacked by measuring
 * text, the daily block following the immediate one.
 */
#include "props/activities/cabinet/activation_tier.h"

#include <cmath>

#include "kit/overlay.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/countdown.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_cells.h"
#include "props/frame/pop_parts.h"
#include "props/kit/remaining_time.h"

namespace {

bool activated(const RPList& tier) { return tier.is_open == 1 || tier.is_buy == 1; }

std::string art(const char* folder, const char* name) { return std::string("ZIDUDIRE.bundle/") + folder + "/" + name; }

}  // namespace

// The taken flag is read only once the tier is open or bought. So is_open 0, is_buy 1, prop_get 0
// gives Claimable, while is_open 0, is_buy 0 gives Activation whatever prop_get says.
KXJHTierState KXJHActivationState(const RPList& tier) {
    if (!activated(tier)) return KXJHTierState::Activation;
    return tier.prop_get == 1 ? KXJHTierState::Claimed : KXJHTierState::Claimable;
}

// Stricter than the Activation state: both flags must be exactly 0 and time must be left. A tier
// with free_times 0 still shows the activation pair but gets no countdown.
bool KXJHCountsToFreeActivation(const RPList& tier) {
    return tier.is_open == 0 && tier.is_buy == 0 && tier.free_times >= 1;
}

// Seconds below a full minute are dropped: 93784 seconds (86400 + 7200 + 180 + 4) reads "1天2时3分".
std::string KXJHFreeActivationCaption(double remaining) {
    const KXJHTimeParts parts = KXJHRemainingTimeParts(remaining);
    return std::to_string(parts.days) + "天" + std::to_string(parts.hours) + "时" + std::to_string(parts.minutes) +
           "分";
}

// The clock map and the countdown service are both addressed with this string, so arming, ticking,
// cancelling and captioning must all build it here. Activity "11", ID "7" and title "A" give
// "11-7A".
std::string KXJHFreeActivationKey(const std::string& activity, const RPList& tier) {
    return activity + "-" + tier.ID + tier.title;
}

std::shared_ptr<plat::Label> KXJHTierLabel(const std::string& font, double size, plat::Color colour,
                                           plat::TextAlignment align) {
    auto label = KXJHMakeLabel(font.c_str(), size, colour, align);
    label->setNumberOfLines(0);
    return label;
}

// ---- The state buttons --------------------------------------------------------------------------

std::shared_ptr<KXJHTierButtons> KXJHTierButtons::create(const Style& style) {
    std::shared_ptr<KXJHTierButtons> buttons(new KXJHTierButtons(style));
    // Building is a separate step because it calls weak_from_this(), which yields an empty pointer
    // until a shared_ptr owns the object; run from the constructor, the tap would never reach it.
    buttons->build();
    return buttons;
}

void KXJHTierButtons::build() {
    const plat::Font font = plat::Font::named(kxjh_font::kZhengHei, style_.titleSize);
    countLabel = KXJHTierLabel(kxjh_font::kZhengHei, style_.countSize, plat::Color::rgb255(235, 46, 20),
                               plat::TextAlignment::Right);
    countLabel->setNumberOfLines(1);

    stateBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    stateBtn->setBackgroundImage(plat::Image::named(art(style_.artFolder, "btn_lottery_normal")));
    stateBtn->setTitleColor(plat::Color::rgb255(143, 62, 13));
    stateBtn->titleLabel().setFont(font);
    // The target is held weakly since this object owns the button; a strong reference would form a
    // cycle that keeps both alive.
    std::weak_ptr<KXJHTierButtons> weak = weak_from_this();
    auto tap = plat::weakly(weak, &KXJHTierButtons::stateBtnClick);
    stateBtn->addTarget(plat::control_event::TouchUpInside, tap);
    // Lifting the finger outside the button also counts as a tap, through the same handler.
    stateBtn->addTarget(plat::control_event::TouchUpOutside, tap);

    disableBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    disableBtn->setTitle(std::string(kKXJHClaimedTitle));
    disableBtn->setBackgroundImage(plat::Image::named(art(style_.artFolder, "btn_re_disable")));
    disableBtn->setTitleColor(plat::Color::rgb255(89, 89, 89));
    disableBtn->titleLabel().setFont(font);

    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{countLabel, stateBtn, disableBtn})
        v->setHidden(true);
}

void KXJHTierButtons::addTo(plat::View& parent) {
    parent.addSubview(disableBtn);
    parent.addSubview(stateBtn);
    parent.addSubview(countLabel);
}

void KXJHTierButtons::setStateTitle(const std::string& title) {
    if (style_.styledTitles) {
        stateBtn->setAttributedTitle(kxjh_pop::caption(title, style_.titleSize));
    } else {
        stateBtn->setTitle(title);
    }
}

void KXJHTierButtons::show(const std::shared_ptr<RPList>& tier, const Frames& frames) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Must be set before showCaption(), which looks the time up by the tier stored here.
    tier_ = tier;
    // Everything is hidden first, so each state below only unhides what it needs, and a null tier
    // ends with no button, no countdown and an empty caption.
    countLabel->setHidden(true);
    stateBtn->setHidden(true);
    disableBtn->setHidden(true);
    showCaption();
    if (!tier) return;
    switch (KXJHActivationState(*tier)) {
        case KXJHTierState::Claimed:
            // The title is written again each time because the activation state reuses this same
            // button for its free caption.
            disableBtn->setTitle(std::string(kKXJHClaimedTitle));
            disableBtn->setFrame(frames.single);
            disableBtn->setHidden(false);
            break;
        case KXJHTierState::Claimable:
            setStateTitle(kKXJHClaimTitle);
            stateBtn->setFrame(frames.single);
            stateBtn->setHidden(false);
            break;
        case KXJHTierState::Activation:
            setStateTitle(tier->money + "元激活");
            stateBtn->setFrame(frames.buy);
            stateBtn->setHidden(false);
            disableBtn->setTitle(std::string(kKXJHFreeTitle));
            disableBtn->setFrame(frames.free);
            disableBtn->setHidden(false);
            if (tier->free_times >= 1) {
                countLabel->setFrame(frames.count);
                countLabel->setHidden(false);
            }
            break;
    }
}

void KXJHTierButtons::showCaption() {
    // The caption belongs to one tier: never another item's or another row's time.
    const auto it = tier_ ? remaining_->find(KXJHFreeActivationKey(style_.activity, *tier_)) : remaining_->end();
    // A key never armed gives an empty caption, whereas one that has ended holds 0 and still reads
    // "0天0时0分".
    countLabel->setText(it != remaining_->end() ? KXJHFreeActivationCaption(it->second) : std::string());
}

void KXJHTierButtons::armOrCancel(const RPList& tier, std::function<void()> finish) {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::string key = KXJHFreeActivationKey(style_.activity, tier);
    auto& countdown = KXJHCountdown::shareInstance();
    if (!KXJHCountsToFreeActivation(tier)) {
        // Dropping the stored seconds as well as the timer means a tier that later waits again
        // starts from its own free_times, not from a stale value.
        remaining_->erase(key);
        countdown.cancelTimer(key);
        return;
    }
    const auto known = remaining_->find(key);
    // Resuming needs both a shared clock and an entry for this key. With free_times 600 and a last
    // tick at 540, a shared clock goes on from 540; without one, arming again restarts at 600.
    const bool goesOn = continues_ && known != remaining_->end();
    const double seconds = goesOn ? known->second : static_cast<double>(tier.free_times);
    (*remaining_)[key] = seconds;
    // Shows the starting time at once instead of leaving the caption empty until the first tick.
    showCaption();
    // Ended already: its refresh has gone out, the reload brings the tier's new state.
    if (goesOn && seconds <= 0) return;
    std::weak_ptr<KXJHTierButtons> weak = weak_from_this();
    // The callbacks hold the clock strongly but this object weakly, so the seconds keep being
    // recorded after a row is gone, for another row sharing the clock to pick up.
    countdown.time(
        seconds,
        [weak, key, clock = remaining_](double remaining) {
            (*clock)[key] = remaining;
            // The redraw looks up the tier now shown, not this key, so a tick for a tier the row
            // no longer shows leaves the right caption in place.
            if (auto self = weak.lock()) self->showCaption();
        },
        [key, clock = remaining_, finish = std::move(finish)](const std::string&) {
            (*clock)[key] = 0;
            // Runs after the 0 is stored, so a finish that arms the tier again on the same shared
            // clock finds it ended and starts no second countdown.
            if (finish) finish();
        },
        key);
}

void KXJHTierButtons::stateBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // A state button the tier's state hides (taken, or no tier) claims and buys nothing.
    if (!tier_ || stateBtn->isHidden()) return;
    // A copy, because the block may lead to show() and replace tier_ while it is still using the
    // record.
    const RPList tier = *tier_;
    const auto& block = activated(tier) ? onClaim : onBuy;
    if (block) block(tier);
}

// ---- The reward lists ---------------------------------------------------------------------------

KXJHTierPrizeLists::KXJHTierPrizeLists(std::shared_ptr<plat::ScrollView> scroll, const Insets& insets, double scale)
    : scrollView(std::move(scroll)), insets_(insets), scale_(scale) {
    // The scroll view's width is read here and in every later layout, so it needs its frame before
    // construction.
    const double sw = scrollView->frame().width();
    auto heading = [&] {
        return KXJHTierLabel(kxjh_font::kHeiH, 8 * scale_, plat::Color::rgb255(183, 97, 12), plat::TextAlignment::Left);
    };
    auto list = [&] {
        return KXJHTierLabel(kxjh_font::kKanHei, 8 * scale_, plat::Color::rgb255(164, 100, 36),
                             plat::TextAlignment::Left);
    };
    getnowTitle = heading();
    getnowTitle->setText("立即领取");
    getnowTitle->setFrame({insets_.titleX * scale_, 5 * scale_, sw - insets_.titleInset * scale_, 10 * scale_});
    getnowDesc = list();
    // Starting frames chain downwards. At scale 1 the first heading spans 5 to 15, its list 15 to
    // 25, the daily heading 25 to 35 and the daily list starts at 35.
    getnowDesc->setFrame(descFrame(15 * scale_));
    getdayTitle = heading();
    getdayTitle->setText("每日领取");
    getdayTitle->setFrame(
        {insets_.titleX * scale_, getnowDesc->frame().maxY(), sw - insets_.titleInset * scale_, 10 * scale_});
    getdayDesc = list();
    getdayDesc->setFrame(descFrame(getdayTitle->frame().maxY()));
    for (const auto& label : {getnowTitle, getnowDesc, getdayTitle, getdayDesc})
        scrollView->addSubview(label);
}

plat::Rect KXJHTierPrizeLists::descFrame(double y) const {
    const double sw = scrollView->frame().width();
    return {insets_.descX * scale_, y, sw - insets_.descInset * scale_, 10 * scale_};
}

// Writes the records as lines, then sizes the label to the text at the given top. Two records
// might read "Gold * 5" and "Gem * 2"; null records are skipped.
void KXJHTierPrizeLists::fill(plat::Label& desc, const std::vector<std::shared_ptr<Items>>& records, double y) {
    std::string text;
    for (const auto& record : records) {
        if (!record) continue;
        // The break goes before a line rather than after it, so skipped records leave no blank
        // line at either end.
        if (!text.empty()) text += "\n";
        text += record->name + " * " + std::to_string(record->amount);
    }
    desc.setText(text);
    // The 30 and the 1 are points, not design units.
    const double measure = scrollView->frame().width() - 30;
    // Rounded up so that a fractional height does not cut the last line: 23.2 becomes 24, and the
    // frame gets 25.
    const double h = std::ceil(plat::boundingSize(text, desc.font(), {measure, 0}, true).height);
    plat::Rect frame = descFrame(y);
    frame.size.height = h + 1;
    desc.setFrame(frame);
}

void KXJHTierPrizeLists::show(const RPList& tier) {
    PLAT_REQUIRE_MAIN_THREAD();
    const double sw = scrollView->frame().width();
    const bool now = !tier.free_items.empty(), daily = !tier.items.empty();
    getnowTitle->setHidden(!now);
    getnowDesc->setHidden(!now);
    getdayTitle->setHidden(!daily);
    getdayDesc->setHidden(!daily);
    // Without a free list the hidden label keeps its last frame, and the daily list stays under it.
    if (now) fill(*getnowDesc, tier.free_items, 15 * scale_);
    if (daily) {
        // Relies on the free list having been filled just above, as it reads that label's new
        // bottom edge. At scale 1, a free list 25 high ends at 40, so this heading spans 40 to 50
        // and the daily list starts at 50.
        getdayTitle->setFrame(
            {insets_.titleX * scale_, getnowDesc->frame().maxY(), sw - insets_.titleInset * scale_, 10 * scale_});
        fill(*getdayDesc, tier.items, getdayTitle->frame().maxY());
        // Only the daily list sizes the content; without one the content keeps its size.
        scrollView->setContentSize({scrollView->contentSize().width, getdayDesc->frame().maxY()});
    }
    // The lists stay scrolled where the player left them, but not past a shorter content's end.
    const plat::Point at = scrollView->contentOffset(), lowest = scrollView->maximumContentOffset();
    // Only ever moves the offset back: with a lowest offset of 80, a list scrolled to 120 returns
    // to 80, while one at 50 stays.
    if (at.y > lowest.y) scrollView->setContentOffset({at.x, lowest.y});
}

// ---- Claims ---------------------------------------------------------------------------------------

void KXJHClaimActivationTier(KXJHActivityPageCell& page, const std::string& menuId, const RPList& tier,
                             const std::string& path) {
    PLAT_REQUIRE_MAIN_THREAD();
    KXJHClaimProp(*page.claimGate(), *page.viewModel(), menuId, tier.ID, tier.ID, path, page.userInfo(),
                  page.eventSender());
}
