/*
 * Draws a reward tier as a tile in two stages: `setupChilds` places the fixed artwork, labels,
 * scroll area and button once, and `binData` writes what depends on the tier. `create` joins
 * construction and building, because building needs a tile that a shared pointer already owns. A
 * tile can be bound again, so a bind removes the old item tiles before it adds new ones. Taps
 * leave through weak references: the claim button ends in `eventHandlerBlock`, an item tile in the
 * shared tooltip helper.
 */
#include "props/activities/welfare/holiday_tile.h"

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/activities/welfare/online_welfare_rows.h"
#include "props/core/props_windows.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_cells.h"
#include "props/kit/page_helpers.h"

namespace {

const plat::Color kBrown = plat::Color::rgb255(127, 95, 69);

using scaling::scaled;

// The frame is used as given, so callers scale it first.
std::shared_ptr<plat::ImageView> framedArt(const char* name, const plat::Rect& frame) {
    auto view = std::make_shared<plat::ImageView>(plat::Image::named(name));
    view->setFrame(frame);
    return view;
}

// Item tile i: two columns at 20 and 76, rows 70 apart.
plat::Rect tileFrame(std::size_t i) { return {i % 2 == 0 ? 20.0 : 76.0, 70.0 * static_cast<double>(i / 2), 50, 65}; }

}  // namespace

std::string KXHolidayChildCell::setVerticalText(const std::string& text) {
    std::string out;
    // Twice the size covers the worst case, plain ASCII, where n bytes gain n - 1 breaks: "abc"
    // grows from 3 bytes to 5.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts a character.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The test on `i` keeps a break away from the front, where it would put an empty line
        // above the title.
        if (starts && i > 0) out.push_back('\n');
        out.push_back(text[i]);
    }
    return out;
}

KXJHTierButton KXJHHolidayClaimButton(const HGProp_List& tier) {
    // The taken case is tested first, because a taken tier is open as well and would otherwise
    // match the live case below.
    if (tier.is_open == 1 && tier.is_get == 1) return {true, KXJHButtonLook::Spent, "已领取"};
    if (tier.is_open == 1) return {true, KXJHButtonLook::Live, "领 取"};
    return {true, KXJHButtonLook::Spent, "领 取"};
}

std::shared_ptr<KXHolidayChildCell> KXHolidayChildCell::create(const std::string& reuseIdentifier) {
    auto tile = std::make_shared<KXHolidayChildCell>(reuseIdentifier);
    tile->setupChilds();
    return tile;
}

KXHolidayChildCell::KXHolidayChildCell(std::string reuseIdentifier)
    : plat::CollectionViewCell(std::move(reuseIdentifier)) {}

// Run it once per tile, through `create`: a second run would add a second set of views, and
// `shared_from_this` needs a shared owner, which does not exist yet in the constructor.
void KXHolidayChildCell::setupChilds() {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    contentBg = framedArt("ZIDUDIRE.bundle/gifts/holiday_childbg", scaled({0, 0, 155, 230}, f));
    contentBg->setUserInteractionEnabled(true);
    contentView()->addSubview(contentBg);
    iconBg = framedArt("ZIDUDIRE.bundle/gifts/bg_luckybag", scaled({32, 5, 82, 82}, f));
    contentBg->addSubview(iconBg);
    // Added after the bag picture, so it draws over it: the strip spans x 25 to 40 and the bag
    // starts at 32.
    titleBg = framedArt("ZIDUDIRE.bundle/gifts/holiday_child_title", scaled({25, 10, 15, 55}, f));
    contentBg->addSubview(titleBg);
    titleLabel = KXJHMakeLabel(kxjh_font::kYouShe, 8 * f, kBrown, plat::TextAlignment::Center);
    titleLabel->setNumberOfLines(0);
    titleLabel->setFrame(scaled({0, 0, 15, 55}, f));
    titleBg->addSubview(titleLabel);
    ruleBg = framedArt("ZIDUDIRE.bundle/gifts/holiday_rule_bg", scaled({24, 66, 105, 20}, f));
    contentBg->addSubview(ruleBg);
    ruleLabel = KXJHMakeLabel(kxjh_font::kYouShe, 13 * f, kBrown, plat::TextAlignment::Center);
    ruleLabel->setFrame(scaled({0, 0, 105, 20}, f));
    ruleBg->addSubview(ruleLabel);
    getBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn->setFrame(scaled({42, landscape ? 200.0 : 195.0, 70, 25}, f));
    std::weak_ptr<KXHolidayChildCell> weak = std::static_pointer_cast<KXHolidayChildCell>(shared_from_this());
    getBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXHolidayChildCell::getBtnClick));
    contentBg->addSubview(getBtn);
    // The area ends at y 190, above the button in both orientations. It is 100 high and item rows
    // are 70 apart, so a third item already needs scrolling.
    scrollView = std::make_shared<plat::ScrollView>(scaled({0, 90, 155, 100}, f));
    contentBg->addSubview(scrollView);
}

void KXHolidayChildCell::binData(const std::shared_ptr<HGProp_List>& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    const HGProp_List tier = model ? *model : HGProp_List{};
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    titleLabel->setText(setVerticalText(tier.title));
    ruleLabel->setText("累计充值" + tier.total_money + "元");

    // The loop runs over a copy, since removing a view changes the list of subviews being walked.
    for (const auto& view : std::vector(scrollView->subviews()))
        view->removeFromSuperview();
    std::weak_ptr<KXHolidayChildCell> weak = std::static_pointer_cast<KXHolidayChildCell>(shared_from_this());
    for (std::size_t i = 0; i < tier.items.size(); ++i) {
        // Tile 3, for example, goes to the right column of the second row: x 76, y 70.
        auto tile = KXJHPropsButton::create(scaled(tileFrame(i), f));
        tile->setUserInteractionEnabled(true);
        tile->setModel(tier.items[i] ? *tier.items[i] : Items{});
        // The handler is stored in the tile itself, so a strong pointer to the tile would keep it
        // alive for good.
        std::weak_ptr<KXJHPropsButton> weakTile = tile;
        tile->addTarget(plat::control_event::TouchUpInside, [weak, weakTile](plat::Control&) {
            if (auto self = weak.lock()) self->clickFixedBtn(weakTile.lock());
        });
        scrollView->addSubview(tile);
    }
    // One spare row under an even count, none under an odd one.
    scrollView->setContentSize({155 * f, 70 * f * static_cast<double>(tier.items.size() / 2 + 1)});
    KXJHApplyTierButton(*getBtn, KXJHHolidayClaimButton(tier), (landscape ? 14 : 13) * f);
}

void KXHolidayChildCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (eventHandlerBlock) eventHandlerBlock(kxjh_welfare_event::kHolidayClaim, std::string("1"));
}

void KXHolidayChildCell::clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The level counts in landscape only; in portrait the helper picks its host without it.
    KXJHShowGiftTileTip(sender, 40, KXFloatTipView::PageLevel::PageCell);
}

std::vector<std::shared_ptr<KXJHPropsButton>> KXHolidayChildCell::tiles() const {
    std::vector<std::shared_ptr<KXJHPropsButton>> out;
    for (const auto& view : scrollView->subviews()) {
        // The cast keeps item tiles and passes over other views in the scroll area. The order is
        // that of the tier's items, as `binData` adds them in turn.
        if (auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(view)) out.push_back(tile);
    }
    return out;
}
