/*
 * Builds a wheel's ring of prize tiles, walks a highlight round it and opens the tooltips of the
 * ring and centre prizes. The ring needs `build` on a laid-out wheel before prizes can be bound or
 * a walk can end. A walk is driven by a repeating timer: each tick advances one counter and queues
 * the highlight change, and the last tick queues the finish, which runs the caller's end block.
 * Timer, counter and end block are single fields, so a ring runs one walk at a time.
 */
#include "props/activities/turntable/turntable_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "props/core/props_windows.h"
#include "props/frame/float_tip_view.h"
#include "props/kit/page_helpers.h"

namespace {

constexpr const char* kChooseArt = "ZIDUDIRE.bundle/mall/frame_turnable_choose";
constexpr const char* kSpecialFrameArt = "ZIDUDIRE.bundle/mall/frame_specialitem";
// How far up and left of a portrait tile its tooltip goes.
constexpr double kPortraitTipOffset = 20;

void setFrameArt(plat::Button& button, const std::shared_ptr<plat::Image>& art) {
    button.setBackgroundImage(art, plat::control_state::Normal);
    button.setBackgroundImage(art, plat::control_state::Highlighted);
}

}  // namespace

// ---- Tile --------------------------------------------------------------------------------------

std::shared_ptr<KXPieceTurnView> KXPieceTurnView::create(const plat::Rect& frame) {
    // Construction takes two steps because `build` calls `weak_from_this`, which yields nothing
    // until a shared pointer owns the tile; from the constructor the tooltip button would be wired
    // to an empty reference.
    auto tile = std::make_shared<KXPieceTurnView>(frame);
    tile->build();
    return tile;
}

KXPieceTurnView::KXPieceTurnView(const plat::Rect& frame) : plat::View(frame) {}

void KXPieceTurnView::build() {
    const double f = scaling::currentScale();
    auto at = [f](double x, double y, double w, double h) { return plat::Rect{x * f, y * f, w * f, h * f}; };
    maskingBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/mall/bg_item_bug"));
    maskingBg->setFrame(at(30, 38, 32, 32));
    iconBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/mall/frame_item"));
    iconBg->setFrame(at(26, 34, 40, 40));
    icon = std::make_shared<plat::ImageView>();
    icon->setFrame(at(6, 5, 28, 28));
    name = std::make_shared<plat::Label>();
    name->setTextColor(plat::Color::rgb255(235, 247, 244));
    name->setTextAlignment(plat::TextAlignment::Center);
    name->setFont(plat::Font::boldSystemFont(9 * f));
    name->setFrame(at(18, 15, 60, 13));
    selectBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    selectBtn->setFrame(at(0, 0, 95, 118));
    arrow = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/mall/arrow_lottery_bug"));
    arrow->setFrame(at(36, 68, 21, 45));
    tipsBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    // Covers the caption and the icon frame, ending at 74 where `iconBg` ends (34 + 40). It is
    // added last so that it lies above `selectBtn`, which spans the whole tile and would otherwise
    // take the taps.
    tipsBtn->setFrame(at(26, 0, 40, 74));
    std::weak_ptr<plat::View> weak = weak_from_this();
    tipsBtn->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control&) {
        if (auto self = std::static_pointer_cast<KXPieceTurnView>(weak.lock())) self->tapTurnView();
    });
    addSubview(maskingBg);
    addSubview(iconBg);
    iconBg->addSubview(icon);
    addSubview(name);
    addSubview(selectBtn);
    selectBtn->addSubview(arrow);
    addSubview(tipsBtn);
}

// A null prize blanks the caption and leaves the tile without a tooltip. The lines below read
// `item_` because `item` has been moved from.
void KXPieceTurnView::setItem(std::shared_ptr<Items> item) {
    item_ = std::move(item);
    icon->setImageWithURL(item_ ? item_->icon : std::string());
    name->setText(item_ ? item_->name : std::string());
}

// The button's selected flag is the only record of the highlight: `isChosen` and
// `highlightedIndex` read it back, so highlight changes have to go through here.
void KXPieceTurnView::setChosen(bool on) {
    selectBtn->setSelected(on);
    arrow->setHidden(!on);
    setFrameArt(*selectBtn, on ? plat::Image::named(kChooseArt) : nullptr);
}

void KXPieceTurnView::tapTurnView() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!item_) return;
    std::shared_ptr<plat::View> host;
    if (KXJHIsLandscapeNow()) {
        // Button, tile, wheel, content view: the page cell above them holds the tooltip.
        host = tipsBtn->superview();
        // From the tile the three steps reach the wheel, the content view and the page cell. A new
        // container between them would need another step, or the tooltip lands one level too low.
        for (int up = 0; host && up < 3; ++up)
            host = host->superview();
    } else {
        host = KXFloatTipView::portraitHost(kxjh_views::kMallPortrait);
    }
    const long type = type_;
    const Items item = *item_;
    KXFloatTipView::showTip(
        host, tipsBtn.get(),
        [type, &item](KXFloatTipView& tip) {
            tip.setType(type);
            tip.setModel(item);
        },
        kPortraitTipOffset);
}

// ---- Ring ----------------------------------------------------------------------------------------

KXJHTurntableRing::~KXJHTurntableRing() {
    // The timer block holds the ring weakly, so a walk does not keep the ring alive by itself. If
    // the ring goes mid-walk, the end block is dropped without being run.
    if (startTimer) startTimer->invalidate();
}

void KXJHTurntableRing::build(plat::View& wheel, double factor) {
    for (const auto& tile : welfarecellArray)
        tile->removeFromSuperview();
    welfarecellArray.clear();
    const plat::Rect bounds = wheel.bounds();
    const double offset = params_.scaleCentreOffset ? params_.centreOffset * factor : params_.centreOffset;
    for (std::size_t i = 0; i < kTiles; ++i) {
        auto tile = KXPieceTurnView::create({0, 0, params_.tileSize.width * factor, params_.tileSize.height * factor});
        // The tile's foot (the middle of its bottom edge) stands on the wheel centre; turning the
        // tile about it puts tile i at i eighths of a turn clockwise from the top.
        tile->layer().setAnchorPoint({0.5, 1.0});
        // The position names the foot only because the anchor was moved to the bottom edge first.
        // Placement goes through the layer, as a turned view's frame is just its bounding box.
        // Tile 2 then gets a = pi/2 and points right, tile 4 gets pi and points down.
        tile->layer().setPosition({bounds.size.width * 0.5, bounds.size.height * 0.5 - offset});
        const double a = static_cast<double>(i) * std::numbers::pi / 4;
        tile->setTransform(plat::AffineTransform::rotation(a));
        // The icon frame stays upright on screen.
        tile->iconBg->setTransform(plat::AffineTransform::rotation(-a));
        tile->maskingBg->setTransform(plat::AffineTransform::rotation(a));
        wheel.addSubview(tile);
        welfarecellArray.push_back(tile);
        tile->setUserInteractionEnabled(true);
        if (i == 0) tile->iconBg->setImage(plat::Image::named(kSpecialFrameArt));
        if (params_.arrowArt) tile->arrow->setImage(plat::Image::named(params_.arrowArt));
        tile->setChosen(i == 0);
        if (params_.tileType != 0) tile->setType(params_.tileType);
        // The bottom tile's caption would stand on its head.
        if (i == 4) tile->name->setTransform(plat::AffineTransform::rotation(-std::numbers::pi));
    }
}

// On a count mismatch nothing is changed and the tiles keep their earlier prizes. A null entry in
// a list of the right length blanks its own tile.
bool KXJHTurntableRing::bindPrizes(const std::vector<std::shared_ptr<Items>>& prizes) {
    if (prizes.size() != welfarecellArray.size()) return false;
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        const auto& tile = welfarecellArray[i];
        tile->setItem(prizes[i]);
        if (params_.captionWithAmount && prizes[i]) {
            // Must follow `setItem`, which writes the bare name. A prize "Rose" with amount 5
            // reads "Rose * 5", and cutting a long caption in the middle keeps the amount at its
            // end visible.
            tile->name->setText(prizes[i]->name + " * " + std::to_string(prizes[i]->amount));
            tile->name->setLineBreakMode(plat::LineBreakMode::TruncatingMiddle);
        }
    }
    return true;
}

std::size_t KXJHTurntableRing::highlightedIndex() const {
    for (std::size_t i = 0; i < welfarecellArray.size(); ++i) {
        if (welfarecellArray[i]->isChosen()) return i;
    }
    // The tile count, one past the last index, means that no tile is highlighted; before `build`
    // that is 0.
    return welfarecellArray.size();
}

// `stop` must be 0 or more, since a negative value makes each tick return early and the end never
// comes. `stop` + 1 must be a multiple of the tile count: a walk starts by clearing tile 0, so a
// highlight left elsewhere would stay lit beside the new one. Replacing a running walk discards
// its end block unrun.
void KXJHTurntableRing::lotteryActionWithStopTime(std::int32_t stop, std::function<void()> end) {
    PLAT_REQUIRE_MAIN_THREAD();
    currentTime = 0;
    stopTime = stop;
    if (startTimer) startTimer->invalidate();
    startTimer.reset();
    end_ = std::move(end);
    std::weak_ptr<KXJHTurntableRing> weak = weak_from_this();
    // A run-loop timer fires in every mode, so the walk goes on while a list is dragged.
    startTimer = plat::RunLoopTimer::scheduled(plat::seconds(params_.tickSeconds), true,
                                               [weak](const std::shared_ptr<plat::RunLoopTimer>& timer) {
                                                   if (auto self = weak.lock()) self->startAnimation(timer);
                                               });
}

void KXJHTurntableRing::startAnimation(const std::shared_ptr<plat::RunLoopTimer>& timer) {
    const auto n = static_cast<std::int32_t>(welfarecellArray.size());
    // Past the stop the end is already queued; a late tick must not move the highlight off tile 0.
    if (n == 0 || currentTime > stopTime) return;
    // With `stop` 15 the first tick moves tile 0 to tile 1. The sixteenth moves tile 7 (15 % 8) to
    // tile 0 (16 % 8), and as 16 exceeds 15 it also queues the end.
    auto previous = welfarecellArray[static_cast<std::size_t>(currentTime % n)];
    currentTime += 1;
    auto next = welfarecellArray[static_cast<std::size_t>(currentTime % n)];
    // Both changes sit in one block, so main-queue code does not find two tiles lit or none
    // between them. The block holds the tiles themselves and does not need the ring.
    plat::DispatchQueue::main().async([previous, next] {
        previous->setChosen(false);
        next->setChosen(true);
    });
    if (currentTime > stopTime) {
        std::weak_ptr<KXJHTurntableRing> weak = weak_from_this();
        // The timer stays valid until this block runs, which is why `startAnimation` has to ignore
        // ticks past the stop. The timer is held strongly so that it is stopped even when the ring
        // has gone.
        plat::DispatchQueue::main().async([weak, timer] {
            timer->invalidate();
            if (auto self = weak.lock()) self->finish(timer);
        });
    }
}

void KXJHTurntableRing::finish(const std::shared_ptr<plat::RunLoopTimer>& timer) {
    if (startTimer == timer) startTimer.reset();
    // The end may keep the page alive; it is let go here, once.
    auto end = std::move(end_);
    // The field is emptied before the call, so an end block that starts another walk can store a
    // new one here without losing it.
    end_ = nullptr;
    if (end) end();
}

// At scale 1 a tip 100 high for a prize at (200, 300) goes to x 255 and y 267, because 300 would
// push its bottom past 367; a prize at y 150 keeps 150. `size` is taken as already scaled.
plat::Rect KXJHCentreTipFrame(const plat::Rect& prize, plat::Size size, double scale) {
    constexpr double kTipBottom = 367;
    constexpr double kTipRight = 55;
    return {prize.minX() + kTipRight * scale, std::min(prize.minY(), kTipBottom * scale - size.height), size.width,
            size.height};
}

// `tap` must not be empty, as it is called unchecked. The image keeps it for its whole life, so a
// block that holds the page strongly would form a cycle through the view tree.
KXJHTurntableCentre KXJHMakeTurntableCentre(plat::View& wheel, const char* plateArt, plat::Point maskingOrigin,
                                            plat::Point imageOrigin, double factor, std::function<void()> tap) {
    KXJHTurntableCentre centre;
    centre.masking = KXJHArtView("ZIDUDIRE.bundle/mall/bg_turmable_cmasking", true);
    centre.masking->setFrame({maskingOrigin.x * factor, maskingOrigin.y * factor, 77 * factor, 77 * factor});
    centre.plate = KXJHArtView(plateArt, true);
    centre.plate->setFrame({0, 0, centre.masking->frame().size.width, centre.masking->frame().size.height});
    centre.image = std::make_shared<plat::ImageView>();
    centre.image->setUserInteractionEnabled(true);
    centre.image->setFrame({imageOrigin.x * factor, imageOrigin.y * factor, 30 * factor, 30 * factor});
    centre.image->addGestureRecognizer(
        std::make_shared<plat::TapGestureRecognizer>([tap = std::move(tap)](plat::GestureRecognizer&) { tap(); }));
    wheel.addSubview(centre.masking);
    centre.masking->addSubview(centre.plate);
    centre.masking->addSubview(centre.image);
    return centre;
}

void KXJHShowCentreTip(const std::shared_ptr<plat::ImageView>& image, Items prize, double scale) {
    std::shared_ptr<plat::View> host = image->superview();
    for (int up = 0; host && up < 3; ++up)
        host = host->superview();
    auto tip = KXFloatTipView::showTip(
        host, image.get(), [&prize](KXFloatTipView& t) { t.setModel(prize); }, 0);
    if (!tip) return;
    // Both orientations place it as the landscape tiles do, on the page's own factor.
    const plat::Rect at = image->convertRectTo(image->bounds(), host.get());
    // Has to come after `showTip`, because the frame depends on the finished tip's size; it
    // replaces the position chosen there.
    tip->setFrame(KXJHCentreTipFrame(at, tip->frame().size, scale));
}
