/*
 * Builds one tap-game page for two orientations: the logic is a template over the base cell, and
 * the differences in geometry sit in two layout tables picked by the base's orientation. A bind
 * stores the model and rebuilds the tiles, and the active tile's tap then drives the game. Control
 * runs from the tap through the confirmation, the start request, the countdown, the tapping
 * window, the end request and the result pop-up, whose closing resets the page. `step_`,
 * `isStart_` and `process_` carry the game across these asynchronous steps, so each way out has to
 * go through a reset or the tier stays unusable.
 */
#include "props/activities/tapgame/tap_game_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "kit/scaling.h"
#include "platform/dispatch/main_hold.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "props/activities/tapgame/tap_game_pops.h"
#include "props/core/countdown.h"
#include "props/core/network_manager.h"
#include "props/frame/content_controllers.h"
#include "props/frame/pop_parts.h"
#include "props/frame/rule_tip_pops.h"
#include "props/requests/request_blocks.h"

namespace {

constexpr const char* kStartText = "倒计时5秒之后, 点击充值档位5秒, 确认是否开始! ";
// Taps at which the bar is full. Further taps are still counted and reported; just the picture
// stops growing. The portrait fill divides by a literal 30, which has to change together with
// this.
constexpr long kFullBar = 30;

std::shared_ptr<plat::Image> art(const std::string& name) { return plat::Image::named("ZIDUDIRE.bundle/" + name); }

std::shared_ptr<plat::ImageView> artView(const std::string& name) {
    return std::make_shared<plat::ImageView>(art(name));
}

// The leading integer of a text ("%@" of a number or a text), as the platform's integer reading
// does: blanks, a sign, digits; nothing readable is 0.
std::int64_t leadingInteger(const std::string& text) {
    std::size_t i = 0;
    // The cast matters here and for the digits below: the character tests are undefined for
    // negative values, which bytes of non-ASCII text can be where `char` is signed.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // At most one sign is taken: "-12x" reads as -12, while "+-5" stops at the second sign and
    // gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Tested before the multiplication, since signed overflow is undefined. With
        // 922337203685477580 read so far, a next digit 7 still fits and gives exactly the maximum;
        // an 8 makes the limit 922337203685477579 and the result saturates, to the minimum if the
        // text was negative.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Goes through the text form so that a tier sent as a number or as a text compares alike with
// `select_money`. An entry without a leading number counts as 0.
std::int64_t tierValue(const plat::Json& entry) { return leadingInteger(plat::describe(entry)); }

}  // namespace

// Clamps while the value is still 64 bits wide, because narrowing first would wrap: "3000000000"
// gives 2147483647, not a negative multiplier.
std::int32_t KXJHTapGameMultiplier(const plat::Json& reply) {
    const std::int64_t value = leadingInteger(KXJHReplyMessage(reply));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// On overflow the sign of the true product picks the end of the range: unlike signs give the
// minimum, like signs the maximum. A zero factor can't overflow, so it never reaches that choice.
std::int64_t KXJHTapGameAmount(std::int64_t selectMoney, std::int32_t multiplier) {
    std::int64_t amount = 0;
    if (!__builtin_mul_overflow(selectMoney, static_cast<std::int64_t>(multiplier), &amount)) return amount;
    return (selectMoney < 0) != (multiplier < 0) ? std::numeric_limits<std::int64_t>::min()
                                                 : std::numeric_limits<std::int64_t>::max();
}

// ---- Layout tables -------------------------------------------------------------------------------

struct KXJHTapGameLayout {
    // Unscaled canvas units; the page passes them through `s()` when it uses them. `startImg`,
    // `tipsImg` and the pointer are placed on the page, the tiles inside `propView`.
    plat::Rect countsBg, countsIcon, buy, progressBg, rule, propView, startImg, tipsImg;
    // Without the bundle prefix, which `drawIt` puts in front.
    const char* ruleArt;
    // Caps the tiles however many tiers the server lists. Portrait's six fill two columns by three
    // rows, the last row ending at 2 * 118 + 115 = 351 of the 354 high `propView`.
    std::size_t maxTiers;
    plat::Rect (*tileFrame)(std::size_t i);
    // The pointer's frame origin and where its bouncing starts, on the page.
    plat::Point (*pointerOrigin)(std::size_t i);
    plat::Point (*pointerFrom)(std::size_t i);
    // The bar's fill after n taps, inside the bar.
    plat::Rect (*bar)(long n);
};

namespace {

const KXJHTapGameLayout kLandscape{
    .countsBg = {15, 58, 80, 26},
    .countsIcon = {0, 58, 34, 26},
    .buy = {75, 58, 26, 26},
    .progressBg = {135, 74, 326, 20},
    .rule = {0, 342, 72, 18},
    .propView = {25, 100, 461, 240},
    .startImg = {200, 180, 94, 50},
    .tipsImg = {150, 80, 140, 50},
    .ruleArt = "gifts/card_rulebg",
    .maxTiers = std::numeric_limits<std::size_t>::max(),
    .tileFrame =
        [](std::size_t i) {
            // Columns are 109 apart, a 104 wide tile and a gap of 5. From index 4 on, 436 (four
            // columns) is taken off again for the second row: tile 5 gives 545 - 436 = 109, at y
            // 120.
            const double x = 109.0 * static_cast<double>(i);
            return i <= 3 ? plat::Rect{x, 0, 104, 115} : plat::Rect{x - 436, 120, 104, 115};
        },
    .pointerOrigin =
        [](std::size_t i) {
            // 129 is the right edge of the first tile on the page: `propView` starts at 25 and the
            // tile is 104 wide. The column step is the tiles' 109, so a change to the tile grid
            // has to be repeated here.
            return plat::Point{129 + 109.0 * static_cast<double>(i <= 3 ? i : i - 4), 200};
        },
    .pointerFrom =
        [](std::size_t i) {
            return plat::Point{129 + 109.0 * static_cast<double>(i <= 3 ? i : i - 4), i <= 3 ? 200.0 : 315.0};
        },
    .bar =
        [](long n) {
            // Ten units a tap, so 29 taps fill 290; the 30th jumps to 326, the whole width of
            // `progressBg`.
            return plat::Rect{0, 0, n >= kFullBar ? 326.0 : 10.0 * static_cast<double>(n), 20};
        },
};

// Follows the portrait grid of two columns with rows 118 apart: tile 3 is in column 1, row 1, and
// gives {307, 308}. The bouncing starts at the same numbers, so one function serves both entries.
plat::Point portraitPointer(std::size_t i) {
    return {i % 2 == 0 ? 162.0 : 307.0, 190 + 118.0 * static_cast<double>(i / 2)};
}

const KXJHTapGameLayout kPortrait{
    .countsBg = {260, 35, 80, 26},
    .countsIcon = {255, 35, 34, 26},
    .buy = {320, 35, 26, 26},
    .progressBg = {30, 455, 315, 20},
    .rule = {273, 3, 72, 18},
    .propView = {68, 95, 362, 354},
    .startImg = {135, 180, 94, 50},
    .tipsImg = {112, 138, 140, 50},
    .ruleArt = "portrait/card_rulebg",
    .maxTiers = 6,
    .tileFrame =
        [](std::size_t i) {
            return plat::Rect{145.0 * static_cast<double>(i % 2), 118.0 * static_cast<double>(i / 2), 104, 115};
        },
    .pointerOrigin = portraitPointer,
    .pointerFrom = portraitPointer,
    .bar =
        [](long n) {
            // Past 30 taps the formula below would move the left edge below 0 and outgrow the bar.
            if (n >= kFullBar) return plat::Rect{0, 0, 315, 20};
            const double taps = static_cast<double>(n);
            // The left edge slides from 12 to 0 while the width grows: 15 taps give x 6 and width
            // 157.5. At 30 the formula itself reaches x 0 and width 315, so the switch to the full
            // bar shows no jump.
            return plat::Rect{12 - 0.4 * taps, 0, 315 * taps / 30, 20};
        },
};

}  // namespace

// ---- Tier tile -----------------------------------------------------------------------------------

KXJHInfiniteBtn::KXJHInfiniteBtn() : plat::Button(plat::ButtonType::Custom) {
    // The label is sized here for a 104 wide, 115 high tile, not from the tile's frame, so it has
    // to follow any change to the tile sizes in the layout tables.
    const double f = scaling::currentScale();
    name = std::make_shared<plat::Label>();
    name->setTextColor(plat::Color::white(1));
    name->setFont(plat::Font::systemFont(12 * f));
    name->setTextAlignment(plat::TextAlignment::Center);
    name->setFrame({0, 86 * f, 104 * f, 15 * f});
    addSubview(name);
}

// ---- Page ------------------------------------------------------------------------------------------

template <class Base>
KXJHTapGamePage<Base>::KXJHTapGamePage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kLandscape : kPortrait) {}

// Creates the views and puts the game state back to idle; texts, count and tiles wait for a bind.
// `pointImg` is created but not added, as it belongs on the page just while a tier is active.
template <class Base>
void KXJHTapGamePage<Base>::drawIt() {
    Base::drawIt();
    const auto& content = this->contentView();
    // The buttons belong to the page, so a strong capture in their actions would form a cycle and
    // the page would never be freed.
    std::weak_ptr<KXJHTapGamePage> weak = self();
    auto action = [weak](void (KXJHTapGamePage::*method)()) {
        return [weak, method](plat::Control&) {
            if (auto page = weak.lock()) ((*page).*method)();
        };
    };

    countsBgView = artView("gifts/Infinite_countbg");
    countsBgView->setFrame(this->s(layout_.countsBg));
    content->addSubview(countsBgView);
    countsIcon = artView("gifts/Infinite_counticon");
    countsIcon->setFrame(this->s(layout_.countsIcon));
    content->addSubview(countsIcon);
    countLabel = std::make_shared<plat::Label>();
    countLabel->setFont(plat::Font::boldSystemFont(this->s(12)));
    countLabel->setTextColor(plat::Color::white(1));
    countLabel->setTextAlignment(plat::TextAlignment::Center);
    countLabel->setFrame(this->s(plat::Rect{20, 2, 40, 24}));
    countsBgView->addSubview(countLabel);
    buyButton = kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/Infinite_buy");
    buyButton->setFrame(this->s(layout_.buy));
    buyButton->addTarget(plat::control_event::TouchUpInside, action(&KXJHTapGamePage::buyButtonClick));
    content->addSubview(buyButton);

    progressBg = artView("gifts/Infinite_processimg");
    progressBg->setFrame(this->s(layout_.progressBg));
    content->addSubview(progressBg);
    progressImg = artView("gifts/Infinite_process");
    progressImg->setFrame(this->s(plat::Rect{0, 0, 0, 20}));
    progressBg->addSubview(progressImg);

    ruleBtn = kxjh_pop::artButton((std::string("ZIDUDIRE.bundle/") + layout_.ruleArt).c_str());
    ruleBtn->setFrame(this->s(layout_.rule));
    ruleBtn->addTarget(plat::control_event::TouchUpInside, action(&KXJHTapGamePage::rulebuttonClick));
    content->addSubview(ruleBtn);

    propView = std::make_shared<plat::View>(this->s(layout_.propView));
    content->addSubview(propView);
    startImg = std::make_shared<plat::ImageView>();
    startImg->setFrame(this->s(layout_.startImg));
    startImg->setHidden(true);
    // The countdown digits are pictures only: the id lets a test see the countdown run.
    startImg->setAccessibilityIdentifier("KXJHInfiniteRechargeCell.startImg");
    content->addSubview(startImg);
    tipsImg = artView("gifts/Infinite_chooseimage");
    tipsImg->setFrame(this->s(layout_.tipsImg));
    tipsImg->setHidden(true);
    content->addSubview(tipsImg);
    pointImg = artView("gifts/card_choosepointbg");
    step_ = kIdle;
    process_ = 0;
    isStart_ = false;
}

// Null without a model, menu info or config, and callers then fall back to 0 or an empty text. The
// pointer is borrowed from `model_`, so it must not be kept past the next bind.
template <class Base>
const IRConfig* KXJHTapGamePage<Base>::config() const {
    return model_ && model_->menu_info ? model_->menu_info->config.get() : nullptr;
}

// Events for other activities are ignored. If the data has no entry for this one, the model is
// cleared and the page shows 0 chances and no tiles, rather than keeping the old ones.
template <class Base>
void KXJHTapGamePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kKXJHTapGameActivity) return;
    const auto it = data.find(event);
    model_ = it != data.end() ? activityModelAs<KXJHInfiniteRechargeModel>(it->second) : nullptr;
    showTexts();
    plat::TextAttributes count;
    count.font = plat::Font::named("FZLanTingHeiS-H-GB", this->s(12));
    count.foregroundColor = plat::Color::rgb255(254, 254, 254);
    count.strokeWidth = -2;
    count.strokeColor = plat::Color::rgb255(106, 38, 16);
    countLabel->setAttributedText(plat::AttributedString(std::to_string(config() ? config()->nums : 0), count));
    buildTiers();
}

template <class Base>
void KXJHTapGamePage<Base>::showTexts() {
    const std::string rule1 = model_ ? model_->rule_1 : std::string();
    // Has to be `if constexpr`: the two bases offer different labels, and the branch not taken is
    // not compiled for the other base.
    if constexpr (std::is_base_of_v<KXRightViewCell, Base>) {
        this->titleLeftLine()->setHidden(true);
        this->titleBottomLine()->setHidden(true);
        this->topTipLabel()->setText(rule1);
    } else {
        this->titleLabel()->setText(model_ ? model_->title : std::string());
        this->ruleLabel()->setTextColor(plat::Color::white(1));
        this->ruleLabel()->setText(rule1);
    }
}

template <class Base>
void KXJHTapGamePage<Base>::buildTiers() {
    // Lights that leave the page stop turning: an endless animation would tick on.
    for (const auto& light : lights_)
        light->layer().removeAnimationForKey("rotateAnimation");
    lights_.clear();
    tiles_.clear();
    // A copy of the list, since removing the views changes the one being walked.
    const auto old = propView->subviews();
    for (const auto& view : old)
        view->removeFromSuperview();
    pointImg->layer().removeAnimationForKey("positionAnimation");
    // A pointer stays only beside an active tier.
    pointImg->removeFromSuperview();
    // Read after the clean-up, so a bind without a config leaves an empty strip instead of stale
    // tiers.
    const IRConfig* c = config();
    if (!c) return;
    const std::size_t shown = std::min(c->money_list.size(), layout_.maxTiers);
    for (std::size_t i = 0; i < shown; ++i) {
        const plat::Json& entry = c->money_list[i];
        auto tile = std::make_shared<KXJHInfiniteBtn>();
        tile->setBackgroundImage(art("gifts/Infinite_propsimg"), plat::control_state::Normal);
        tile->name->setText(plat::describe(entry) + "元");
        tile->setFrame(this->s(layout_.tileFrame(i)));
        // Tiles start deaf to touches; `markActive` turns them on for the tier in play.
        tile->setUserInteractionEnabled(false);
        propView->addSubview(tile);
        tiles_.push_back(tile);
        if (tierValue(entry) == c->select_money) markActive(tile, i);
    }
}

// Puts the turning light on the tile, moves the pointer beside it and connects the tap. The tile
// must already be in `propView`, because portrait lays a clear view over it that has to come later
// to be on top.
template <class Base>
void KXJHTapGamePage<Base>::markActive(const std::shared_ptr<KXJHInfiniteBtn>& tile, std::size_t index) {
    auto light = artView("gifts/Infinite_chooselight");
    light->setFrame(this->s(plat::Rect{10, 12, 82, 82}));
    tile->addSubview(light);
    plat::LayerAnimation turn;
    turn.keyPath = "transform.rotation.z";
    turn.toValue = std::numbers::pi;
    turn.duration = 0.4;
    turn.repeatCount = plat::LayerAnimation::kForever;
    light->layer().addAnimation(turn, "rotateAnimation");
    // `lights_` and the animation's key are what `buildTiers` uses to stop the turning on the next
    // bind; a light left out of the list would keep its animation.
    lights_.push_back(light);

    pointImg->removeFromSuperview();
    const plat::Point origin = layout_.pointerOrigin(index);
    pointImg->setFrame({this->s(origin.x), this->s(origin.y), this->s(60), this->s(55)});
    // The pointer is a child of the content view, not of `propView`, so its table entries are page
    // coordinates.
    this->contentView()->addSubview(pointImg);
    const plat::Point from = layout_.pointerFrom(index);
    plat::LayerAnimation bounce;
    bounce.keyPath = "position";
    bounce.fromValue = plat::Point{this->s(from.x), this->s(from.y)};
    bounce.toValue = plat::Point{this->s(from.x) + 3, this->s(from.y) + 3};
    bounce.duration = 0.3;
    bounce.repeatCount = plat::LayerAnimation::kForever;
    pointImg->layer().addAnimation(bounce, "positionAnimation");

    std::weak_ptr<KXJHTapGamePage> weak = self();
    // Landscape listens on the tile, which is a button, and so `selectedBtn_` and `tapTarget_` are
    // the same view. Portrait listens on a separate clear view and keeps the light as
    // `selectedBtn_`.
    if constexpr (std::is_base_of_v<KXRightViewCell, Base>) {
        tile->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control&) {
            if (auto page = weak.lock()) page->tapActiveTier();
        });
        tile->setUserInteractionEnabled(true);
        selectedBtn_ = tile;
        tapTarget_ = tile;
    } else {
        tile->setUserInteractionEnabled(true);
        light->setUserInteractionEnabled(true);
        selectedBtn_ = light;
        // The tile's frame is already scaled, so it must not go through `s()` again.
        auto overlay = std::make_shared<plat::View>(tile->frame());
        overlay->setBackgroundColor(plat::Color::clear());
        auto tap = std::make_shared<plat::TapGestureRecognizer>([weak](plat::GestureRecognizer&) {
            if (auto page = weak.lock()) page->tapActiveTier();
        });
        tap->numberOfTapsRequired = 1;
        tap->numberOfTouchesRequired = 1;
        overlay->addGestureRecognizer(tap);
        propView->addSubview(overlay);
        tapTarget_ = overlay;
    }
}

template <class Base>
void KXJHTapGamePage<Base>::setTierLive(bool live) {
    // The portrait page's taps come through the clear view over the tile, which is switched with
    // the light so both orientations refuse taps alike while a request or the countdown runs.
    if (selectedBtn_) selectedBtn_->setUserInteractionEnabled(live);
    // Either view is null until a bind has found an active tier. In landscape this repeats the
    // line above on the same tile, which changes nothing.
    if (tapTarget_) tapTarget_->setUserInteractionEnabled(live);
}

template <class Base>
void KXJHTapGamePage<Base>::setBar() {
    progressImg->setFrame(this->s(layout_.bar(process_)));
}

// Three outcomes. Without chances and with no game under way the chances pop-up opens; in the
// tapping window the tap counts; otherwise the confirmation opens, unless one is already pending.
template <class Base>
void KXJHTapGamePage<Base>::tapActiveTier() {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::int64_t chances = config() ? config()->nums : 0;
    // Chances alone must not decide: a reload after the start may show 0 while the game bought
    // with the last chance is running, and its taps still have to count.
    if (chances == 0 && step_ == kIdle && !isStart_) {
        buyButtonClick();
        return;
    }
    if (step_ != kIdle) {
        if (step_ == kWindowOpen) step_ = kTapped;
        tipsImg->setHidden(false);
        std::weak_ptr<plat::ImageView> tip = tipsImg;
        // Each tap schedules its own hiding. The hold is weak so that a pending one does not keep
        // the picture alive after the page is gone.
        plat::DispatchQueue::main().asyncAfter(plat::seconds(kTipSeconds), [tip] {
            if (auto t = tip.lock()) t->setHidden(true);
        });
        ++process_;
        setBar();
        return;
    }
    // `isStart_` stays set from the confirmation through the whole game, so taps during the
    // request or the countdown, when `step_` is still idle, open no second confirmation.
    if (!isStart_) {
        delayMethod();
        isStart_ = true;
    }
}

template <class Base>
void KXJHTapGamePage<Base>::delayMethod() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto tip = KXJHPopTipsView::create();
    tip->setContentString(kStartText);
    std::weak_ptr<KXJHTapGamePage> weak = self();
    // Without this a dismissed confirmation would leave `isStart_` set, and the tier would ignore
    // further taps.
    tip->setCloseBlock([weak] {
        if (auto page = weak.lock()) page->isStart_ = false;
    });
    tip->setSureBlock(plat::weakly(weak, [](KXJHTapGamePage& page) {
        // Locked before the request goes out, so no tap gets in while the answer is pending.
        // `startSucceeded` or `resetGame` takes over from there.
        page.setTierLive(false);
        page.sendTurn("1", "/infinitebrush/start", &KXJHTapGamePage::startSucceeded);
    }));
    tip->show();
}

// Shared by both requests; `succeeded` is the step that follows a good answer. With nobody signed
// in nothing is sent and the page resets at once, so the caller needs no check of its own.
template <class Base>
void KXJHTapGamePage<Base>::sendTurn(const std::string& remark, const char* url,
                                     void (KXJHTapGamePage::*succeeded)(const plat::Json&)) {
    if (!this->userInfo()) {
        resetGame();
        return;
    }
    // Both answers carry a strong hold, so the page lives until the request is settled even if its
    // window has closed.
    const plat::MainHold<KXJHTapGamePage> hold(self());
    const KXJHAnswerHop hop;
    this->viewModel()->infinitebrushStartWithRemark(
        remark, *this->userInfo(), url,
        [hold, hop, succeeded](const plat::Json& reply) {
            // The reply is copied into the block, since the reference need not outlive the
            // callback.
            hop.async([page = hold.get(), succeeded, reply] { ((*page).*succeeded)(reply); });
        },
        // A refused or failed start gives the page back as a refused end does: nothing runs.
        [hold, hop](const KXJHTurnFailure&) { hop.async([page = hold.get()] { page->resetGame(); }); });
}

template <class Base>
void KXJHTapGamePage<Base>::startSucceeded(const plat::Json&) {
    setTierLive(false);
    this->sendEvent(1, std::string(kKXJHTapGameActivity));
    startImg->setHidden(false);
    std::weak_ptr<KXJHTapGamePage> weak = self();
    const plat::MainHold<KXJHTapGamePage> hold(self());
    // The server took the chance at the start: a countdown cancelled before it runs out (its
    // window closed) still ends the game, with the taps counted so far, so the chance is played.
    // The end belongs to the player who started: after a sign-out it is not sent.
    auto unplayed = std::make_shared<KXJHUnplayedGame>([hold, hop = KXJHAnswerHop()] {
        hop.async([hold] {
            const auto& page = hold.get();
            page->startImg->setHidden(true);
            // Taps count only once the window is open, so a game cut off during the countdown has
            // 0 here and reports 1.
            if (page->process_ == 0) page->process_ = 1;
            page->sendTurn(std::to_string(page->process_), "/infinitebrush/end", &KXJHTapGamePage::endSucceeded);
        });
    });
    KXJHCountdown::shareInstance().time(
        kCountdownSeconds,
        plat::weakly(weak,
                     [](KXJHTapGamePage& page, double remaining) {
                         char name[64];
                         // Picks the digit picture by the rounded remaining time: 4.6 s left gives
                         // "Infinite_start5".
                         std::snprintf(name, sizeof name, "ZIDUDIRE.bundle/gifts/Infinite_start%d",
                                       static_cast<int>(std::lround(remaining)));
                         page.startImg->setImage(plat::Image::named(name));
                     }),
        [hold, unplayed](const std::string&) {
            // Comes first, and must stay: the countdown's block owns the guard, and dropping it
            // unplayed would send an end on top of the one `startPlay` sends.
            unplayed->played();
            const auto& page = hold.get();
            page->startImg->setHidden(true);
            page->setTierLive(true);
            // From here taps are counted instead of ignored, and `startPlay` starts the clock that
            // closes the window.
            page->step_ = kWindowOpen;
            page->startPlay();
        },
        kCountdownKey);
}

template <class Base>
void KXJHTapGamePage<Base>::startPlay() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Strong on purpose: the end has to be sent after the 5 s even when nothing else holds the
    // page any more.
    auto page = self();
    plat::DispatchQueue::main().asyncAfter(plat::seconds(kTappingSeconds), [page] {
        // Stops late taps, so the count sent is final; the tier stays locked until `resetGame`.
        page->setTierLive(false);
        // A game without a single tap is reported as 1.
        if (page->process_ == 0) page->process_ = 1;
        page->sendTurn(std::to_string(page->process_), "/infinitebrush/end", &KXJHTapGamePage::endSucceeded);
    });
}

// Takes the tier from the config bound when the answer arrives, or 0 without one. A `select_money`
// of 30 and a "msg" of "2" show "60".
template <class Base>
void KXJHTapGamePage<Base>::endSucceeded(const plat::Json& reply) {
    const std::int64_t money = config() ? config()->select_money : 0;
    const std::int64_t amount = KXJHTapGameAmount(money, KXJHTapGameMultiplier(reply));
    auto result = KXJHInfiniteSuccessView::create();
    result->bindModel(std::to_string(amount));
    auto page = self();
    // The reset waits for the pop-up to close, so no new game can start behind the result. The
    // strong capture makes no cycle, as the page keeps no reference to the pop-up.
    result->setCloseBlock([page] { page->resetGame(); });
    result->show();
}

// The common way back to idle: after the result, a refused or failed request, or a missing user.
// The fields belong together: a leftover `isStart_` would block the next confirmation, and a
// leftover `step_` would count taps outside a game.
template <class Base>
void KXJHTapGamePage<Base>::resetGame() {
    setTierLive(true);
    isStart_ = false;
    step_ = kIdle;
    process_ = 0;
    progressImg->setFrame(this->s(plat::Rect{0, 0, 0, 20}));
}

// Reached from the buy button and from a tap without chances. The pop-up gets the page's model,
// user and view model, and its claim sends the same event as a started game.
template <class Base>
void KXJHTapGamePage<Base>::buyButtonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto pop = KXJHInfiniteRechargePopView::create();
    pop->bindModel(model_);
    pop->setUserInfo(this->userInfo());
    pop->setViewModel(this->viewModel());
    std::weak_ptr<KXJHTapGamePage> weak = self();
    pop->setGetBlock([weak] {
        if (auto page = weak.lock()) page->sendEvent(1, std::string(kKXJHTapGameActivity));
    });
    pop->show();
}

template <class Base>
void KXJHTapGamePage<Base>::rulebuttonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto rules = KXJHVoucherRuleView::create();
    // The pop-up shows the config's `rules`; the line on the page itself is the model's `rule_1`.
    rules->setContentString(config() ? config()->rules : std::string());
    rules->show();
}

// The member functions are defined in this source file, so other sources can link against just
// these two instantiations. A page over another base needs its own line here.
template class KXJHTapGamePage<KXRightViewCell>;
template class KXJHTapGamePage<KXPorContentGiftCell>;

// Landscape class first, portrait twin second, both under activity 20.
void KXJHRegisterTapGamePages() {
    KXJHPageClasses::registerTwins<KXJHInfiniteRechargeCell, KXJHPorInfiniteRechargeCell>({20});
}
