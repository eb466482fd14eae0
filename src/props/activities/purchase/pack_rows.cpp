/*
 * Draws one pack as a table row and reports its purchase taps and the end of its time. `setUp`
 * builds the views once the row is owned; `binData` may then run again and again as the row is
 * reused, rewriting title, clock, button and prize tiles. The layout record decides the places and
 * also which branches run and which pack fields are read. Countdowns live in a shared service
 * under a key made from the pack, not the row, so `countKey_` records whose ticks this row may
 * show. Both reports leave through `eventHandlerBlock`, which the owner sets.
 */
#include "props/activities/purchase/pack_rows.h"

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/core/countdown.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_parts.h"
#include "props/kit/remaining_time.h"

// What the four rows differ in (design points, scaled by the row's factor).
struct KXJHPackRowLayout {
    bool landscape;
    // Also decides whether `countLabel_` exists and which of the pack's fields make up the order.
    bool limitBuy;  // name and countdown; otherwise a pattern-coloured title on a banner
    const char* bgArt;
    plat::Rect bg;
    const char* bannerArt;  // null: no banner
    plat::Rect banner;
    plat::Rect title;
    plat::Rect count;  // landscape: y is the name's bottom edge
    plat::TextAlignment countAlignment;
    plat::Rect strip;
    // Step less width is the gap between tiles: 60 - 56 = 4 in landscape, 48 - 45 = 3 in portrait.
    double tileStep, tileWidth, contentExtra;  // contentExtra is not scaled
    plat::Rect button;
    double buttonFont;
};

namespace {

constexpr const char* kNormalArt = "ZIDUDIRE.bundle/gifts/time_btn_normal";
constexpr const char* kDisabledArt = "ZIDUDIRE.bundle/gifts/time_btn_disabled";

// The strip of 270 holds four and a half steps of 60, so a fifth tile is cut in the middle and
// shows that the strip can be scrolled.
const KXJHPackRowLayout kLimitRowLandscape{
    .landscape = true,
    .limitBuy = true,
    .bgArt = "ZIDUDIRE.bundle/gifts/limitbuy_cellbg",
    .bg = {0, 0, 465, 105},
    .bannerArt = nullptr,
    .banner = {},
    .title = {10, 20, 80, 40},
    .count = {10, 60, 80, 20},
    .countAlignment = plat::TextAlignment::Center,
    .strip = {90, 25, 270, 65},
    .tileStep = 60,
    .tileWidth = 56,
    .contentExtra = 0,
    .button = {375, 40, 75, 26},
    .buttonFont = 12,
};
// Five tiles just fill the strip: 5 × 48 + 5 = 245 at a factor of 1, its exact width. A sixth
// makes it scroll.
const KXJHPackRowLayout kLimitRowPortrait{
    .landscape = false,
    .limitBuy = true,
    .bgArt = "ZIDUDIRE.bundle/portrait/bg_timebuy",
    .bg = {0, 0, 330, 98},
    .bannerArt = nullptr,
    .banner = {},
    .title = {0, 6, 305, 20},
    .count = {245, 28, 70, 25},
    .countAlignment = plat::TextAlignment::Right,
    .strip = {5, 30, 245, 65},
    .tileStep = 48,
    .tileWidth = 45,
    .contentExtra = 5,
    .button = {250, 50, 70, 25},
    .buttonFont = 12,
};
// The background starts at 14 while the banner covers 0 to 35, so the banner straddles its upper
// edge. `count` stays empty because these rows make no clock label.
const KXJHPackRowLayout kBillRowLandscape{
    .landscape = true,
    .limitBuy = false,
    .bgArt = "ZIDUDIRE.bundle/gifts/limitbuy_cellbg",
    .bg = {0, 14, 465, 105},
    .bannerArt = "ZIDUDIRE.bundle/gifts/largebill_titlebg",
    .banner = {12, 0, 440, 35},
    .title = {12, 0, 440, 28},
    .count = {},
    .countAlignment = plat::TextAlignment::Center,
    .strip = {30, 40, 330, 65},
    .tileStep = 60,
    .tileWidth = 56,
    .contentExtra = 0,
    .button = {375, 54, 75, 30},
    .buttonFont = 16,
};
const KXJHPackRowLayout kBillRowPortrait{
    .landscape = false,
    .limitBuy = false,
    .bgArt = "ZIDUDIRE.bundle/gifts/limitbuy_cellbg",
    .bg = {0, 14, 330, 105},
    .bannerArt = "ZIDUDIRE.bundle/portrait/largebill_titlebg",
    .banner = {12, 0, 306, 35},
    .title = {12, 0, 306, 28},
    .count = {},
    .countAlignment = plat::TextAlignment::Center,
    .strip = {5, 40, 255, 65},
    .tileStep = 48,
    .tileWidth = 45,
    .contentExtra = 5,
    .button = {260, 50, 60, 25},
    .buttonFont = 16,
};

// The negative stroke width draws outline and fill together; a positive one would leave the
// letters hollow.
plat::AttributedString outlined(const std::string& text, double size, plat::Color fill) {
    plat::TextAttributes a;
    a.font = plat::Font::named(kxjh_font::kYouShe, size);
    a.foregroundColor = fill;
    a.strokeWidth = -2;
    a.strokeColor = kxjh_ink::kButtonBrown;
    return plat::AttributedString(text, a);
}

}  // namespace

// The record is kept by reference, so it must outlive the row; the four constants above do.
KXJHPackRow::KXJHPackRow(std::string reuseIdentifier, const KXJHPackRowLayout& layout)
    : plat::TableViewCell(std::move(reuseIdentifier)), layout_(layout) {}

KXLimitBuyChildCell::KXLimitBuyChildCell(std::string id) : KXJHPackRow(std::move(id), kLimitRowLandscape) {}
KXPorLimitBuyChildCell::KXPorLimitBuyChildCell(std::string id) : KXJHPackRow(std::move(id), kLimitRowPortrait) {}
KXJHLargeBillChildCell::KXJHLargeBillChildCell(std::string id) : KXJHPackRow(std::move(id), kBillRowLandscape) {}
KXJHPorLargeBillChildCell::KXJHPorLargeBillChildCell(std::string id) : KXJHPackRow(std::move(id), kBillRowPortrait) {}

double KXJHPackRow::s(double x) const {
    return x * (layout_.landscape ? scaling::landscapeScale() : scaling::portraitScale());
}

plat::Rect KXJHPackRow::s(const plat::Rect& r) const {
    return {s(r.origin.x), s(r.origin.y), s(r.size.width), s(r.size.height)};
}

// Built from the pack alone, so any row bound to it finds the same timer: id "12" and name "Gift"
// give "7-12Giftxg".
std::string KXJHPackRow::countdownKey(const List& pack) { return "7-" + pack.good_id + pack.good_name + "xg"; }

void KXJHPackRow::setUp() {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    // Must not move into the constructor: `drawIt` calls `shared_from_this`, which needs an owned
    // row.
    drawIt();
}

void KXJHPackRow::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto& content = contentView();
    contentBg_ = std::make_shared<plat::ImageView>(plat::Image::named(layout_.bgArt));
    contentBg_->setFrame(s(layout_.bg));
    content->addSubview(contentBg_);
    // Added after the background and before the title, so that the title lies on top. Without
    // banner art `titleBg_` stays null.
    if (layout_.bannerArt) {
        titleBg_ = std::make_shared<plat::ImageView>(plat::Image::named(layout_.bannerArt));
        titleBg_->setFrame(s(layout_.banner));
        content->addSubview(titleBg_);
    }
    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setFont(plat::Font::named(kxjh_font::kYouShe, s(12)));
    titleLabel_->setTextColor(kxjh_ink::kTitle);
    titleLabel_->setFrame(s(layout_.title));
    content->addSubview(titleLabel_);
    // Large-bill rows leave `countLabel_` null, which is why `binData` arms the countdown behind
    // this same test.
    if (layout_.limitBuy) {
        countLabel_ = std::make_shared<plat::Label>();
        countLabel_->setTextAlignment(layout_.countAlignment);
        countLabel_->setFont(plat::Font::named("FZCuYuan-M03S", s(12)));
        countLabel_->setTextColor(plat::Color::rgb255(242, 66, 66));
        plat::Rect count = s(layout_.count);
        if (layout_.landscape) count.origin.y = titleLabel_->frame().maxY();
        countLabel_->setFrame(count);
        content->addSubview(countLabel_);
    }
    scrollView_ = std::make_shared<plat::ScrollView>();
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setFrame(s(layout_.strip));
    content->addSubview(scrollView_);
    getBtn_ = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn_->titleLabel().setFont(plat::Font::named(kxjh_font::kYouShe, s(layout_.buttonFont)));
    getBtn_->setFrame(s(layout_.button));
    // The row owns the button, so a strong pointer in the button's target would keep the row alive
    // for good.
    std::weak_ptr<KXJHPackRow> weak = std::static_pointer_cast<KXJHPackRow>(shared_from_this());
    getBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHPackRow::getBtnClick));
    content->addSubview(getBtn_);
}

void KXJHPackRow::binData(std::shared_ptr<List> pack) {
    PLAT_REQUIRE_MAIN_THREAD();
    listModel_ = std::move(pack);
    // A null pack is drawn as a blank one, which also clears what the row showed before.
    const List shown = listModel_ ? *listModel_ : List{};
    showTitle(shown);
    if (layout_.limitBuy) armCountdown(shown);
    showButton(shown);

    // Walks a copy, because removing a view changes the list of subviews itself.
    for (const auto& view : std::vector(scrollView_->subviews()))
        view->removeFromSuperview();
    for (std::size_t i = 0; i < shown.items.size(); ++i) {
        const double x = layout_.tileStep * static_cast<double>(i);
        auto tile = KXJHPropsButton::create(s(plat::Rect{x, 0, layout_.tileWidth, 65}));
        // The tiles take no touches of their own, so a drag that begins on one still moves the
        // strip.
        tile->setUserInteractionEnabled(false);
        // A null prize becomes a blank tile; skipping it would leave a hole, as x follows from the
        // index.
        const Items item = shown.items[i] ? *shown.items[i] : Items{};
        if (layout_.limitBuy && !layout_.landscape) {
            tile->bindModel(item);
        } else {
            tile->setModel(item);
        }
        scrollView_->addSubview(tile);
    }
    // The extra is added after scaling: six portrait tiles at a factor of 2 give 96 × 6 + 5 = 581.
    // The height equals the tiles' own, so there is nothing to scroll vertically.
    scrollView_->setContentSize(
        {s(layout_.tileStep) * static_cast<double>(shown.items.size()) + layout_.contentExtra, s(65)});
}

void KXJHPackRow::showTitle(const List& pack) {
    if (layout_.limitBuy) {
        titleLabel_->setText(pack.good_name);
        return;
    }
    // A fixed 16 points, the one size of the page that is not scaled.
    titleLabel_->setAttributedText(kxjh_page::patternTitle(pack.title, kxjh_font::kYouShe, 16));
}

void KXJHPackRow::showButton(const List& pack) {
    // Only 1 counts as bought here, while `armCountdown` drops the clock for any value other than
    // 0.
    const bool bought = pack.is_buy == 1;
    // Set both ways, since a reused row may come from a bought pack.
    getBtn_->setUserInteractionEnabled(!bought);
    getBtn_->setBackgroundImage(plat::Image::named(bought ? kDisabledArt : kNormalArt));
    if (bought && layout_.limitBuy && !layout_.landscape) {
        // An attributed title takes precedence over a plain one, so the price left by an earlier
        // bind has to go before "已购买" can appear.
        getBtn_->setAttributedTitle(std::nullopt);
        getBtn_->setTitle("已购买");
        getBtn_->setTitleColor(kxjh_ink::kButtonBrown);
    } else if (bought) {
        getBtn_->setAttributedTitle(outlined("已购买", s(16), kxjh_ink::kButtonBrown));
    } else if (layout_.limitBuy) {
        getBtn_->setAttributedTitle(outlined(pack.money + "元购买", s(12), plat::Color::whiteColor()));
    } else {
        getBtn_->setAttributedTitle(outlined("购买", s(16), plat::Color::whiteColor()));
    }
}

void KXJHPackRow::armCountdown(const List& pack) {
    auto& service = KXJHCountdown::shareInstance();
    const std::string key = countdownKey(pack);
    // A bought pack or one with less than a second left gets no clock. Its shared timer is
    // cancelled, and the emptied `countKey_` makes the row ignore ticks still coming for the pack
    // it showed before.
    if (pack.lost_time < 1 || pack.is_buy != 0) {
        service.cancelTimer(key);
        countKey_.clear();
        countLabel_->setText("");
        return;
    }
    // Set before the timer is started, so that its first tick already finds the matching key.
    countKey_ = key;
    std::weak_ptr<KXJHPackRow> weak = std::static_pointer_cast<KXJHPackRow>(shared_from_this());
    const std::string name = pack.good_name;
    service.time(
        static_cast<double>(pack.lost_time),
        [weak, key](double remaining) {
            auto self = weak.lock();
            // A row since bound to another pack leaves this pack's time unshown.
            if (self && self->countKey_ == key) self->countLabel_->setText(KXJHRemainingClock(remaining));
        },
        [weak, name](const std::string&) {
            // Deliberately not checked against `countKey_`: the end is reported under the name
            // captured at arming, even if the row now shows another pack. A row that no longer
            // exists reports nothing.
            if (auto self = weak.lock(); self && self->eventHandlerBlock) {
                self->eventHandlerBlock(kxjh_cell_event::kRefresh, name);
            }
        },
        key);
}

void KXJHPackRow::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    const List pack = listModel_ ? *listModel_ : List{};
    // The chosen id goes out as both "remarks" and "good_id". Level-limited packs are ordered by
    // `good_id`, `money` and `good_name`, large-bill packs by `ID`, `pay_money` and `title`.
    const std::string& id = layout_.limitBuy ? pack.good_id : pack.ID;
    plat::Json order = {{"remarks", id},
                        {"good_id", id},
                        {"money", layout_.limitBuy ? pack.money : pack.pay_money},
                        {"title", layout_.limitBuy ? pack.good_name : pack.title}};
    if (eventHandlerBlock) eventHandlerBlock(kxjh_cell_event::kBuyPack, order);
}

std::vector<std::shared_ptr<KXJHPropsButton>> KXJHPackRow::tiles() const {
    std::vector<std::shared_ptr<KXJHPropsButton>> out;
    for (const auto& view : scrollView_->subviews()) {
        // The cast passes over any view in the strip that is not a prize tile; the rest come in
        // the order `binData` added them.
        if (auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(view)) out.push_back(tile);
    }
    return out;
}
