/*
 * Builds, binds and runs the two draw wheels, activities 12 and 13, from one template that is
 * compiled for a landscape and a portrait base. A bind flattens either server model into `facts_`,
 * and the later taps for draws, tips and claims read their ids and prizes from there. A draw turns
 * both buttons off, posts the request, stores the prizes in the ring's `tempGiftArray` and starts
 * the walk; the end of the walk turns the buttons on, asks for a refresh and opens the pop-up. The
 * views must be built by `drawIt` before a bind, since the bind fills and hides them without
 * testing the common ones for null.
 */
#include "props/activities/turntable/turntable_pages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/network_manager.h"
#include "props/frame/content_controllers.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/turn_table_gift_view.h"
#include "props/kit/page_helpers.h"
#include "props/kit/page_parts.h"

// The values are positional, so their order must follow the struct. The string "12" is matched
// against bind events, while the number 12 selects the pop-up's type. The last flag chooses the
// layout and decides whether the progress bar and the centre claim exist.
const KXJHTurntableKind kKXJHWelfareTurntable{"12",
                                              "/getprop/welfare",
                                              12,
                                              "ZIDUDIRE.bundle/mall/turnable_welfare",
                                              "ZIDUDIRE.bundle/mall/bg_welfareitem",
                                              {92, 90},
                                              false};
const KXJHTurntableKind kKXJHSuperTurntable{"13",
                                            "/getprop/superwelfare",
                                            13,
                                            "ZIDUDIRE.bundle/mall/turnable_super",
                                            "ZIDUDIRE.bundle/mall/bg_superwelfareitem",
                                            {94, 88},
                                            true};

namespace {

constexpr double kTrack = 146;  // the progress track's length

// All numbers are unscaled design points; the page passes them through `s()` when it sets frames.
// The AtBuild values place the texts in `drawIt`, and `titleY` with `contentAtBind` replace them
// on each bind that has prizes.
struct Layout {
    plat::Rect wheel;
    const char* panelArt;
    plat::Rect panel;  // portrait: fixed; landscape: x and y come from the wheel and the content
    plat::Rect titleAtBuild;
    double titleY;  // at bind
    plat::Size contentAtBuild, contentAtBind;
    // Where the daily gift sits right after a claim until the reload, when not at its taken frame.
    std::optional<plat::Rect> dayGiftClaimed;
};

// Landscape panel x is the wheel's right edge less 21 (welfare) or 17 (super); the content sizes
// differ by turntable too.
const Layout kLandscapeWelfare{
    .wheel = {34, 80, 265, 285},
    .panelArt = "ZIDUDIRE.bundle/mall/frame_welfaregift",
    .panel = {21, 20, 186, 198},
    .titleAtBuild = {24, 37, 135, 15},
    .titleY = 34,
    .contentAtBuild = {135, 134},
    .contentAtBind = {138, 134},
    .dayGiftClaimed = std::nullopt,
};
// With the wheel's right edge at 34 + 265 = 299, the panel starts at 282 here and at 278 on the
// welfare page, before scaling.
const Layout kLandscapeSuper{
    .wheel = {34, 80, 265, 285},
    .panelArt = "ZIDUDIRE.bundle/mall/frame_welfaregift",
    .panel = {17, 20, 186, 198},
    .titleAtBuild = {24, 37, 135, 15},
    .titleY = 34,
    .contentAtBuild = {140, 130},
    .contentAtBind = {145, 128},
    .dayGiftClaimed = std::nullopt,
};
const Layout kPortraitWelfare{
    .wheel = {30, 5, 265, 285},
    .panelArt = "ZIDUDIRE.bundle/portrait/frame_welfaregift",
    .panel = {40, 268, 208, 115},
    .titleAtBuild = {12, 8, 190, 15},
    .titleY = 8,
    .contentAtBuild = {190, 100},
    .contentAtBind = {190, 100},
    .dayGiftClaimed = std::nullopt,
};
// The portrait super page's gift button takes its own frame right after a claim.
const Layout kPortraitSuper = [] {
    // `kPortraitWelfare` must stay defined above this constant: namespace-scope objects of one
    // file are initialised in order of definition, and this lambda copies it during that phase.
    Layout layout = kPortraitWelfare;
    layout.dayGiftClaimed = plat::Rect{313, 385, 62, 60};
    return layout;
}();

// Picks one of four layouts by kind and orientation. The result refers to a constant that lives as
// long as the program, so callers may keep the reference.
template <class Base>
const Layout& layoutOf(const KXJHTurntableKind& kind) {
    if (kind.super) return Base::kIsLandscape ? kLandscapeSuper : kPortraitSuper;
    return Base::kIsLandscape ? kLandscapeWelfare : kPortraitWelfare;
}

}  // namespace

// Brings two unrelated model types into one flat struct, so the page needs no further branching on
// the model. A model of neither type gives default facts, whose empty prize list makes the page
// show the activity as ended.
KXJHTurntableFacts KXJHTurntableFactsOf(const KXJHActivityModel& model) {
    KXJHTurntableFacts facts;
    // Generic because the two models are separate types with equally named fields. The menu id,
    // daily gift state and rule texts are copied before the null test, so they survive a reply
    // without `menu_info`; title, rule content and prizes then keep their defaults.
    auto envelope = [&facts](const auto& m) {
        facts.menuId = m.menu_id;
        facts.dayGiftGet = m.day_gift_get;
        facts.rule1 = m.rule_1;
        facts.rule2 = m.rule_2;
        if (!m.menu_info) return;
        facts.title = m.menu_info->title;
        facts.ruleContent = m.menu_info->rule_content;
        facts.items = m.menu_info->items;
    };
    if (auto welfare = activityModelAs<KXTurnTablePropsModel>(model)) {
        envelope(*welfare);
        if (welfare->menu_info) {
            facts.nums = welfare->menu_info->welfare_nums;
            facts.centre = welfare->menu_info->rare_items;
        }
    } else if (auto super = activityModelAs<KXSuperTurnTableModel>(model)) {
        envelope(*super);
        if (super->menu_info) {
            facts.nums = super->menu_info->super_welfare_nums;
            facts.centre = super->menu_info->select_extra_items;
            // These two are filled for the super wheel alone. The welfare wheel leaves them at
            // their defaults and never reads them.
            facts.used = super->menu_info->super_welfare_nums_use;
            facts.needed = super->menu_info->extra_items_nums;
        }
    }
    return facts;
}

// Returns an unscaled length between 0 and the full track, so the caller has to scale it. For
// example, 3 draws of 10 give 0.3 × 146, about 43.8.
double KXJHSuperProgressFill(std::int64_t used, std::int64_t needed) {
    // Draws counted against no goal have reached it; with none counted either the bar stays empty.
    if (used <= 0) return 0;
    if (needed <= 0) return kTrack;
    // Both counts are converted before the division; as integers, 3 / 10 would be 0 and the bar
    // would stay empty until the goal was reached.
    const float r = static_cast<float>(used) / static_cast<float>(needed);
    // Counts past the goal are capped here, so the fill cannot run beyond the track.
    return r >= 1.0F ? kTrack : static_cast<double>(r * static_cast<float>(kTrack));
}

// The first number is capped at the goal, in step with the bar: 12 draws of 10 read "10/10".
std::string KXJHSuperProgressText(std::int64_t used, std::int64_t needed) {
    return std::to_string(std::min(used, needed)) + "/" + std::to_string(needed);
}

// ---- Page ----------------------------------------------------------------------------------------

template <class Base>
KXJHTurntablePage<Base>::KXJHTurntablePage(std::string reuseIdentifier, const KXJHTurntableKind& kind)
    : Base(std::move(reuseIdentifier)),
      kind_(kind),
      ring_(std::make_shared<KXJHTurntableRing>(
          KXJHRingParams{{93, 118}, 16, true, "ZIDUDIRE.bundle/mall/arrow_welfare", 0, true, 0.06})) {}

// Creates the views and places them. The wheel comes first because the panel, the buttons and
// other art are measured from its frame. Texts, prizes and the amount of progress arrive later
// through `binDataWithEvent`.
template <class Base>
void KXJHTurntablePage<Base>::drawIt() {
    Base::drawIt();
    const Layout& L = layoutOf<Base>(kind_);
    const auto& content = this->contentView();
    // The base class depends on the template parameter, so an inherited `s` is not found without
    // `this->`. This shorthand covers single lengths; rectangles still go through `this->s`.
    auto s = [this](double v) { return this->s(v); };

    turnableBg = KXJHArtView(kind_.wheelArt, true);
    turnableBg->setFrame(this->s(L.wheel));
    // Read back after scaling, so sums based on it scale just the offsets. At scale 1 in landscape
    // the right edge is 299 and the top is 80, which puts `floatImg` at x 219, y 92.
    const plat::Rect wheel = turnableBg->frame();
    floatImg = KXJHArtView("ZIDUDIRE.bundle/mall/img_handshank");
    floatImg->setFrame({wheel.maxX() - s(80), wheel.minY() + s(12), s(58), s(52)});
    welfare_numsBg = KXJHArtView("ZIDUDIRE.bundle/mall/frame_welfare_key");
    welfare_nums =
        KXJHMakeLabel(kxjh_font::kKanHei, s(12), plat::Color::rgb255(164, 70, 56), plat::TextAlignment::Center);
    welfareBg = KXJHArtView(L.panelArt, true);
    giftTitle = KXJHMakeLabel(kxjh_font::kKanHei, s(13), plat::Color::rgb255(236, 107, 68), plat::TextAlignment::Left);
    giftTitle->setNumberOfLines(1);
    giftContent = std::make_shared<plat::TextView>();
    giftContent->setEditable(false);
    giftContent->setBackgroundColor(plat::Color::clear());
    giftContent->setFont(plat::Font::named(kxjh_font::kKanHei, s(10)));
    giftContent->setTextColor(plat::Color::rgb255(164, 70, 56));
    giftContent->setTextAlignment(plat::TextAlignment::Left);

    if constexpr (kLandscape) {
        this->cellContentImage()->setImage(plat::Image::named("ZIDUDIRE.bundle/mall/bg_con_turnable"));
        const plat::Rect box = this->cellContentImage()->frame();
        // The counter's plate sits 2 points inside the content art's corner at any scale.
        welfare_numsBg->setFrame({box.minX() + 2, box.minY() + 2, s(70), s(27)});
        // Only the offsets and the size come from the layout: at scale 1 the welfare panel starts
        // at x 299 - 21 = 278 and 20 below the top of the content art, overlapping the wheel's
        // right edge.
        welfareBg->setFrame({wheel.maxX() - s(L.panel.origin.x), box.minY() + s(L.panel.origin.y),
                             s(L.panel.size.width), s(L.panel.size.height)});
        // The five-draw button must be placed first, as the single-draw button is measured from
        // it: its left edge is 86 further left and it is 68 wide, which leaves a gap of 18 at
        // scale 1.
        lotteryBtnfive =
            std::make_shared<plat::Button>(plat::Rect{box.maxX() - s(76), box.maxY() - s(30), s(68), s(26)});
        lotteryBtnOne = std::make_shared<plat::Button>(
            plat::Rect{lotteryBtnfive->frame().minX() - s(86), box.maxY() - s(30), s(68), s(26)});
        // `advertBg` exists on the landscape welfare page alone. It stays null elsewhere, so every
        // later use tests it.
        if (!kind_.super) {
            advertBg = KXJHArtView("ZIDUDIRE.bundle/mall/bg_welfareadvi", true);
            advertBg->setFrame({box.maxX() - s(156), box.minY() + s(2), s(146), s(43)});
        }
    } else {
        welfare_numsBg->setFrame({s(266), 5, s(70), s(27)});
        welfareBg->setFrame(this->s(L.panel));
        // In portrait the buttons are stacked under the wheel. At scale 1 the wheel ends at 5 +
        // 285 = 290, so this one covers y 295 to 321 and the single-draw button covers 346 to 372.
        lotteryBtnfive = std::make_shared<plat::Button>(plat::Rect{s(260), wheel.maxY() + s(5), s(68), s(26)});
        lotteryBtnOne = std::make_shared<plat::Button>(
            plat::Rect{lotteryBtnfive->frame().minX(), lotteryBtnfive->frame().maxY() + s(25), s(68), s(26)});
    }
    // The number starts 26 points in and takes the rest of the plate: 70 - 26 = 44 points wide at
    // scale 1.
    const plat::Size numsBox = welfare_numsBg->frame().size;
    welfare_nums->setFrame({s(26), 0, numsBox.width - s(26), numsBox.height});
    giftTitle->setFrame(this->s(L.titleAtBuild));
    giftContent->setFrame(
        {giftTitle->frame().minX(), giftTitle->frame().maxY(), s(L.contentAtBuild.width), s(L.contentAtBuild.height)});

    // The handlers below are stored in views that the page itself owns, so a strong pointer in
    // them would form a cycle and the page would never be freed. `page()` gives null once the page
    // is gone, which is why each handler tests it.
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    auto page = [weak] { return std::static_pointer_cast<KXJHTurntablePage>(weak.lock()); };
    // The table holds pointers to the two members, and the loop dereferences the buttons directly.
    // Both orientation branches above must therefore have created them by now.
    const std::pair<std::shared_ptr<plat::Button>*, const char*> buttons[] = {{&lotteryBtnfive, "点击五连抽"},
                                                                              {&lotteryBtnOne, "点击单抽"}};
    for (const auto& [button, title] : buttons) {
        auto& b = **button;
        b.setTitle(std::string(title));
        b.setTitleColor(plat::Color::rgb255(143, 62, 13));
        b.titleLabel().setFont(plat::Font::named(kxjh_font::kZhengHei, s(11)));
        // Both states get the same picture, so pressing a button does not swap its art.
        b.setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/mall/btn_lottery_normal"),
                             plat::control_state::Normal);
        b.setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/mall/btn_lottery_normal"),
                             plat::control_state::Highlighted);
    }
    // A finger lifted outside a draw button draws too.
    const unsigned lifted = plat::control_event::TouchUpInside | plat::control_event::TouchUpOutside;
    lotteryBtnOne->addTarget(lifted, [page](plat::Control&) {
        if (auto self = page()) self->lotteryOneBtnClick();
    });
    lotteryBtnfive->addTarget(lifted, [page](plat::Control&) {
        if (auto self = page()) self->lotteryFiveBtnClick();
    });

    // Order matters here: later siblings lie over earlier ones, and the panel overlaps the wheel
    // in landscape, so it has to be added after it.
    content->addSubview(turnableBg);
    content->addSubview(floatImg);
    content->addSubview(welfare_numsBg);
    welfare_numsBg->addSubview(welfare_nums);
    if (advertBg) content->addSubview(advertBg);
    content->addSubview(welfareBg);
    welfareBg->addSubview(giftTitle);
    welfareBg->addSubview(giftContent);
    content->addSubview(lotteryBtnfive);
    content->addSubview(lotteryBtnOne);

    const double factor = this->scale();
    // The ring and the centre are built outside the page class and are given the plain scale
    // factor to apply themselves.
    ring_->build(*turnableBg, factor);

    auto centre = KXJHMakeTurntableCentre(*turnableBg, kind_.centreArt, kind_.maskingOrigin, {23, 22}, factor, [page] {
        if (auto self = page()) self->tapCenterImg();
    });
    centerMasking = centre.masking;
    centerPropsBg = centre.plate;
    centerImg = centre.image;

    // From here on everything belongs to the super wheel. On a welfare page the progress views and
    // `centerGift` stay null, so setup that both kinds need has to go above this return.
    if (!kind_.super) return;
    progressLabel =
        KXJHMakeLabel(kxjh_font::kZhengHei, s(10), plat::Color::rgb255(255, 253, 251), plat::TextAlignment::Center);
    // The label has the lying track's size in both orientations; portrait turns it upright further
    // down.
    progressLabel->setFrame(this->s(plat::Rect{0, 0, kTrack, 14}));
    if constexpr (kLandscape) {
        const plat::Rect box = this->cellContentImage()->frame();
        const plat::Rect panel = welfareBg->frame();
        progressBg = KXJHArtView("ZIDUDIRE.bundle/mall/progress_super_bg");
        progressBg->setFrame({panel.minX() + s(18), box.minY() + s(23), s(kTrack), s(14)});
        progress = KXJHArtView("ZIDUDIRE.bundle/mall/progress_super");
        progress->setFrame(this->s(plat::Rect{0, 0, kTrack, 14}));
        centerGift = std::make_shared<plat::ImageView>();
        centerGift->setFrame({panel.minX(), box.minY() + s(10), s(38), s(38)});
    } else {
        progressBg = KXJHArtView("ZIDUDIRE.bundle/portrait/progress_super_bg");
        progressBg->setFrame(this->s(plat::Rect{307, 105, 14, kTrack}));
        progress = KXJHArtView("ZIDUDIRE.bundle/portrait/progress_super");
        // Width and height are swapped against landscape, since the track stands upright.
        progress->setFrame(this->s(plat::Rect{0, 0, 14, kTrack}));
        // Turned about its bottom-right corner set on the track's bottom-left, the label lies
        // exactly over the upright track and reads from top to bottom.
        progressLabel->layer().setAnchorPoint({1, 1});
        // Worked at scale 1: with its bottom-right corner at (0, 146) the unturned label covers x
        // -146 to 0 and y 132 to 146, left of the track. A quarter turn about that corner moves it
        // to x 0 to 14 and y 0 to 146, which is the track's own area.
        progressLabel->layer().setPosition({0, progressBg->bounds().size.height});
        progressLabel->setTransform(plat::AffineTransform::rotation(std::numbers::pi / 2));
        centerGift = std::make_shared<plat::ImageView>();
        centerGift->setFrame({wheel.maxX(), s(230), s(38), s(38)});
    }
    centerGift->setUserInteractionEnabled(true);
    centerGift->addGestureRecognizer(std::make_shared<plat::TapGestureRecognizer>([page](plat::GestureRecognizer&) {
        if (auto self = page()) self->tapCenterGift();
    }));
    content->addSubview(progressBg);
    progressBg->addSubview(progress);
    progressBg->addSubview(progressLabel);
    content->addSubview(centerGift);
}

// Collects the views that make sense only while there are prizes, for `showPage` to switch
// together. Views that exist for one kind or orientation are added when they were built; the rest
// are added untested, so this must not be used before `drawIt`. A new top-level view of the wheel
// has to be listed here, or it stays visible on an ended activity.
template <class Base>
std::vector<std::shared_ptr<plat::View>> KXJHTurntablePage<Base>::wheelViews() const {
    std::vector<std::shared_ptr<plat::View>> views{turnableBg,     floatImg,      welfareBg,
                                                   welfare_numsBg, lotteryBtnOne, lotteryBtnfive};
    if (advertBg) views.push_back(advertBg);
    if (progressBg) views.push_back(progressBg);
    // An ended activity has no centre prize to claim.
    if (centerGift) views.push_back(centerGift);
    return views;
}

// The wheel and the ended notice are always opposites. Hiding is undone the same way, so a later
// bind with prizes brings the wheel back.
template <class Base>
void KXJHTurntablePage<Base>::showPage(bool shown) {
    for (const auto& view : wheelViews())
        view->setHidden(!shown);
    this->showActivityEnded(!shown);
}

// Takes the data for this page's own activity and drops other events. The daily gift and the tip
// text are set before the empty-prize return, so they are updated on an ended activity too.
template <class Base>
void KXJHTurntablePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kind_.activity) return;
    const auto it = data.find(event);
    // The facts are replaced as a whole, so nothing from an earlier bind lingers. A missing entry
    // gives defaults: no prizes, and an empty menu id that also switches off the daily gift tap.
    facts_ = it != data.end() ? KXJHTurntableFactsOf(it->second) : KXJHTurntableFacts{};
    kxjh_page::queueDayGift(*this, facts_.dayGiftGet, false);
    if constexpr (kLandscape) {
        this->topTipLabel()->setText(facts_.rule1);
    } else {
        this->bottomTips()->setText(facts_.rule2);
    }
    // Has to run before the return below, because it is the call that puts up the ended notice.
    showPage(!facts_.items.empty());
    if (facts_.items.empty()) return;

    welfare_nums->setText(std::to_string(facts_.nums));
    ring_->bindPrizes(facts_.items);
    // One icon serves both the wheel's centre and, on the super wheel, the claim picture beside
    // it, so the two show the same prize. The pointer may be null, hence the test.
    const std::string icon = facts_.centre ? facts_.centre->icon : std::string();
    centerImg->setImageWithURL(icon);
    if (kind_.super) {
        centerGift->setImageWithURL(icon);
        showProgress();
    }
    giftTitle->setText(facts_.title);
    giftContent->setText(facts_.ruleContent);
    layoutTexts();
}

// Places the title and the rule text from `facts_.title`, so the facts must be current when it is
// called. It measures the string itself and does not depend on what the label shows.
template <class Base>
void KXJHTurntablePage<Base>::layoutTexts() {
    const Layout& L = layoutOf<Base>(kind_);
    // A title measured to two lines pushes the rule text down; the label itself shows one line.
    const double h = plat::boundingSize(facts_.title, giftTitle->font(), {this->s(135), 0}, true).height;
    // The height of 0 is a placeholder; only the scaled position and width are used, and the next
    // line sets the measured height, rounded up, plus 5.
    const plat::Rect t = this->s(plat::Rect{L.titleAtBuild.origin.x, L.titleY, L.titleAtBuild.size.width, 0});
    giftTitle->setFrame({t.minX(), t.minY(), t.size.width, std::ceil(h) + 5});
    const plat::Rect title = giftTitle->frame();
    // The text starts 4 points left of the title and 4 above its bottom edge. In portrait at scale
    // 1, a measured height of 17.2 gives a title of 18 + 5 = 23 from y 8 to 31, so the text begins
    // at x 8, y 27.
    giftContent->setFrame({title.minX() - this->s(4), title.maxY() - this->s(4), this->s(L.contentAtBind.width),
                           this->s(L.contentAtBind.height)});
}

// Needs the progress views, which exist on the super wheel alone; the bind calls it under that
// condition.
template <class Base>
void KXJHTurntablePage<Base>::showProgress() {
    // The fill is scaled once, here. At scale 1, 3 draws of 10 give a 43.8 long bar: in landscape
    // it starts at x 0, in portrait at y 146 - 43.8 = 102.2.
    const double fill = this->s(KXJHSuperProgressFill(facts_.used, facts_.needed));
    const std::string text = KXJHSuperProgressText(facts_.used, facts_.needed);
    if constexpr (kLandscape) {
        progress->setFrame({0, 0, fill, this->s(14)});
        progressLabel->setText(text);
    } else {
        // The fill grows from the bottom of the upright track.
        progress->setFrame({0, this->s(kTrack) - fill, this->s(14), fill});
        plat::TextAttributes style;
        style.font = plat::Font::named(kxjh_font::kZhengHei, this->s(12));
        style.foregroundColor = plat::Color::rgb255(255, 253, 251);
        style.strokeWidth = -2;
        style.strokeColor = plat::Color::rgb255(178, 110, 70);
        progressLabel->setAttributedText(plat::AttributedString(text, style));
    }
}

// Both buttons switch together because the two kinds of draw share the ring and its prize list, so
// one draw must finish before another begins. Each way out of a draw has to switch them on again:
// the failure answer, a win of nothing, and the end of the walk.
template <class Base>
void KXJHTurntablePage<Base>::setDrawsLive(bool live) {
    lotteryBtnOne->setUserInteractionEnabled(live);
    lotteryBtnfive->setUserInteractionEnabled(live);
}

// The count and the stop belong together: "1" is what the server is asked for, and the stop tells
// the ring how far to walk for it.
template <class Base>
void KXJHTurntablePage<Base>::lotteryOneBtnClick() {
    drawPrizes("1", KXJHTurntableRing::kStopOne);
}

template <class Base>
void KXJHTurntablePage<Base>::lotteryFiveBtnClick() {
    drawPrizes("5", KXJHTurntableRing::kStopFive);
}

// Starts a draw and returns at once; the answer either starts the walk or gives the buttons back.
template <class Base>
void KXJHTurntablePage<Base>::drawPrizes(const char* times, std::int32_t stop) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Done before the request leaves, so a second tap cannot start another draw while the answer
    // is pending.
    setDrawsLive(false);
    // Emptied in place, so a failed draw leaves no prizes of an earlier one behind. A pop-up that
    // is still open is not affected, since `endOfWalk` gave it a copy.
    ring_->tempGiftArray->clear();
    // The pending request refers to the page weakly and so does not keep it alive.
    const auto weak = plat::weakFrom(*this);
    // The role is copied, and a page without one sends a default role instead of dereferencing
    // null.
    auto info = this->userInfo() ? *this->userInfo() : KXJSuperRoleModel{};
    const KXJHAnswerHop hop;
    this->handleModel()->getpropWelfareWithMenuID(
        facts_.menuId, times, info, kind_.drawPath,
        // Kept and walked on the main queue, where the pop-up reads them.
        hop.weaklyOnMain(weak,
                         [stop](KXJHTurntablePage& self, const KXJHItemsList& prizes) {
                             // A success that won nothing has nothing to walk to or show; the buttons
                             // come back and the window reloads, since the draw was still counted.
                             if (prizes.empty()) {
                                 self.setDrawsLive(true);
                                 self.sendEvent(kxjh_cell_event::kRefresh, self.facts_.menuId);
                                 return;
                             }
                             *self.ring_->tempGiftArray = prizes;
                             // The list must be stored before this call: the stop is the only
                             // thing passed on, and `endOfWalk` reads the prizes from the ring.
                             self.lotteryActionWithStopTime(stop);
                         }),
        hop.weaklyOnMain(weak, [](KXJHTurntablePage& self, const std::optional<std::string>& text) {
            // A failed draw gives the buttons back but asks for no refresh. A missing or empty
            // message shows no toast.
            self.setDrawsLive(true);
            if (text && !text->empty()) KXJHOverlay::sharedInstance()->showErrorToast(*text);
        }));
}

// Expects `tempGiftArray` to hold the prizes already and the draw buttons to be off; `endOfWalk`
// turns them on.
template <class Base>
void KXJHTurntablePage<Base>::lotteryActionWithStopTime(std::int32_t stop) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The walk holds the page: it ends with its event and pop-up even after the window closed.
    auto self = std::static_pointer_cast<KXJHTurntablePage>(this->shared_from_this());
    ring_->lotteryActionWithStopTime(stop, [self] { self->endOfWalk(); });
    // The wheel's first step is a tick away: the prize pop-up's art is decoded now rather than
    // when it opens.
    KXTurnTableGiftView::prepareArt(kind_.popType);
}

template <class Base>
void KXJHTurntablePage<Base>::endOfWalk() {
    setDrawsLive(true);
    this->sendEvent(kxjh_cell_event::kRefresh, facts_.menuId);
    auto pop = KXTurnTableGiftView::create();
    // The pop-up gets its own copy of the list. The buttons are live again by now, and the next
    // draw clears the ring's list in place.
    pop->binData(std::make_shared<KXJHItemsList>(*ring_->tempGiftArray), kind_.popType);
    // An empty block: asking for more from the pop-up starts no draw on this page.
    pop->setMoreBlock([] {});
    pop->show();
}

// Shows the centre prize of the last bind and does nothing when there was none. `s(1)` is the
// scale factor itself, handed to the tip as a plain number.
template <class Base>
void KXJHTurntablePage<Base>::tapCenterImg() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!facts_.centre) return;
    KXJHShowCentreTip(centerImg, *facts_.centre, this->s(1));
}

// Requests the centre prize by its `mid`. The tap does not compare the draws used with those
// needed; the request goes out whenever the last bind had a centre prize. Success asks for a
// refresh, and a failure is silent.
template <class Base>
void KXJHTurntablePage<Base>::tapCenterGift() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!kind_.super || !facts_.centre) return;
    auto info = this->userInfo() ? *this->userInfo() : KXJSuperRoleModel{};
    // Copied into the handler so that it does not have to reach into the page, which may be gone
    // when the answer comes.
    const std::string activity = kind_.activity;
    this->handleModel()->getsuperpropWelfareWithMID(
        facts_.centre->mid, info,
        [weak = plat::weakFrom(*this), activity, hop = KXJHAnswerHop()](const plat::Json&) {
            hop.onMainIfAlive(
                weak, [activity](KXJHTurntablePage& self) { self.sendEvent(kxjh_cell_event::kRefresh, activity); });
        },
        [](const std::optional<std::string>&) {});
}

// Without a menu id, as before the first bind, there is nothing to claim and the tap is ignored.
// The frame passed along is the layout's own where it has one, as on the portrait super page, and
// otherwise the usual taken frame.
template <class Base>
void KXJHTurntablePage<Base>::dayGiftImageClick() {
    if (facts_.menuId.empty()) return;
    this->claimDayGift(facts_.menuId, layoutOf<Base>(kind_).dayGiftClaimed.value_or(this->dayGiftFrames().taken));
}

// The member bodies live in this source file, so other files can link against these two
// instantiations only. A page on another base needs its own line here.
template class KXJHTurntablePage<KXPropsRightBaseCell>;
template class KXJHTurntablePage<KXPorContentMallCell>;

// The numbers must agree with the activity strings of the kinds above, as a page ignores binds for
// any other activity. Each call registers the landscape class first and its portrait twin second.
void KXJHRegisterTurntablePages() {
    KXJHPageClasses::registerTwins<KXWelfareTurnTableCell, KXPorWelfareTurnTableCell>({12});
    KXJHPageClasses::registerTwins<KXSuperTurnTableCell, KXPorSuperTurnTableCell>({13});
}
