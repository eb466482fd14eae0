/*
 * Draws a milestone slot, a shop row and a recommended-game tile from fixed subviews that `drawIt`
 * creates and later binds refill; only the shop row's item tiles are made anew at each bind. State
 * comes in as a number or a model, while taps and the progress width go out through callbacks that
 * may be unset. Sizes are design units that pass through `scaled` or a multiplication by the page
 * scale. The slot and the tile build themselves in their constructors, but a shop row has to come
 * from `create`, since its `drawIt` needs an existing shared pointer to the row.
 */
#include "props/activities/coinmall/coin_mall_parts.h"

#include <cmath>

#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/props_windows.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/frame/pop_parts.h"
#include "props/kit/page_helpers.h"

namespace {

using kxjh_pop::scaled;

// ---- Slot looks ---------------------------------------------------------------------------------
struct SlotLook {
    const char* gift;
    const char* plate;
    const char* text;
    // Picks the text colour only; the artwork is already settled by `gift` and `plate`.
    bool bright;
};
constexpr const char* kCoinGiftNormal = "ZIDUDIRE.bundle/gifts/coin_gift_normal.png";
constexpr const char* kCoinGiftDisabled = "ZIDUDIRE.bundle/gifts/coin_gift_disable.png";
constexpr const char* kLuxuryNormal = "ZIDUDIRE.bundle/gifts/voucher_gift_normal.png";
constexpr const char* kLuxuryDisabled = "ZIDUDIRE.bundle/gifts/voucher_gift_disable.png";
constexpr const char* kPlateNormal = "ZIDUDIRE.bundle/gifts/voucher_status_normal.png";
constexpr const char* kPlateDisabled = "ZIDUDIRE.bundle/gifts/voucher_status_disable.png";

// Turns a state into artwork and caption. States 0 and 2 share the disabled artwork, so only the
// caption tells them apart, and state 1 alone is bright. The luxury flag swaps the gift picture
// and the words but not the plate. For example, state 2 without `luxury` gives the disabled coin
// gift and "已签到".
std::optional<SlotLook> slotLook(long state, bool luxury) {
    switch (state) {
        case 0:
            return SlotLook{luxury ? kLuxuryDisabled : kCoinGiftDisabled, kPlateDisabled, luxury ? "豪华礼包" : "签到",
                            false};
        case 1:
            return SlotLook{luxury ? kLuxuryNormal : kCoinGiftNormal, kPlateNormal, luxury ? "豪华礼包" : "签到", true};
        case 2:
            return SlotLook{luxury ? kLuxuryDisabled : kCoinGiftDisabled, kPlateDisabled, luxury ? "已领取" : "已签到",
                            false};
        // An unknown state has no look, and the empty result lets the caller leave the slot as it
        // was.
        default:
            return std::nullopt;
    }
}

plat::Color slotTextColour(bool bright) {
    return bright ? plat::Color::rgb255(191, 94, 29) : plat::Color::rgb255(95, 47, 14);
}

// ---- Shop row layouts ---------------------------------------------------------------------------
struct RowLayout {
    // The title, strip and button are children of the background panel, so their origins count
    // from its corner.
    plat::Rect bg, title, strip;
    // The strip's scrollable size until a gift is bound; `binShopData` replaces it with one that
    // follows the item count.
    plat::Size content;
    plat::Rect button;
};
const RowLayout kRowLandscape{
    .bg = {0, 0, 425, 94},
    .title = {0, 8, 408, 18},
    .strip = {12, 30, 328, 64},
    .content = {316, 64},
    .button = {350, 35, 65, 26},
};
const RowLayout kRowPortrait{
    .bg = {0, 0, 300, 94},
    .title = {0, 8, 285, 18},
    .strip = {5, 30, 235, 64},
    .content = {235, 64},
    .button = {248, 35, 45, 26},
};

}  // namespace

// ---- Milestone slot -----------------------------------------------------------------------------

KXDayChildBtn::KXDayChildBtn() : plat::Button(plat::ButtonType::Custom) { drawIt(); }

// Builds the slot in its claimable look, which stands until the first `getGiftStauts`. The label
// is a child of the plate, so its frame counts from the plate's corner. The plate is added after
// the gift and starts at 32 while the gift ends at 39, so it covers the gift's lowest 7 units.
void KXDayChildBtn::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    giftBg = std::make_shared<plat::ImageView>(plat::Image::named(kCoinGiftNormal));
    statusBg = std::make_shared<plat::ImageView>(plat::Image::named(kPlateNormal));
    statusLabel = std::make_shared<plat::Label>();
    statusLabel->setTextColor(slotTextColour(true));
    statusLabel->setTextAlignment(plat::TextAlignment::Center);
    statusLabel->setFont(plat::Font::named(kxjh_font::kHeiH, 9 * kxjh_pop::scale()));
    addSubview(giftBg);
    addSubview(statusBg);
    statusBg->addSubview(statusLabel);
    giftBg->setFrame(scaled({11, 0, 35, 39}));
    statusBg->setFrame(scaled({0, 32, 58, 14}));
    statusLabel->setFrame(scaled({0, 2, 58, 12}));
}

// Looks the state up before touching a view, so picture, plate and caption change together or not
// at all.
void KXDayChildBtn::getGiftStauts(long state, std::size_t index) {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool luxury = index == kxjh_coin_mall::kLuxurySlot;
    const auto look = slotLook(state, luxury);
    if (!look) return;
    giftBg->setImage(plat::Image::named(look->gift));
    statusBg->setImage(plat::Image::named(look->plate));
    statusLabel->setText(look->text);
    statusLabel->setTextColor(slotTextColour(look->bright));
    // The fill is either a number of steps or the whole bar. One step is 265 / 3, about 88.3
    // units, and two are about 176.7; a full bar sends 265 itself. With no fill or no listener
    // nothing is reported.
    const auto fill = KXJHCoinSlotFill(state, index, luxury);
    if (fill && getProgressBlocks)
        getProgressBlocks(fill->full ? kxjh_coin_mall::kProgressLength : fill->steps * kxjh_coin_mall::kProgressStep);
}

// ---- Shop row -------------------------------------------------------------------------------------

std::shared_ptr<KXJHShopGiftCoinCell> KXJHShopGiftCoinCell::create(const std::string& reuseIdentifier) {
    // `drawIt` calls `shared_from_this()`, which works only once a shared pointer owns the row, so
    // it runs here and not in the constructor. A row constructed directly has null subviews until
    // `drawIt` is called, and must not be bound before that.
    auto row = std::make_shared<KXJHShopGiftCoinCell>(reuseIdentifier);
    row->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    row->setBackgroundColor(plat::Color::clear());
    row->contentView()->setBackgroundColor(plat::Color::clear());
    row->drawIt();
    return row;
}

KXJHShopGiftCoinCell::KXJHShopGiftCoinCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {}

void KXJHShopGiftCoinCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The frames are chosen once, here. A later turn of the screen doesn't move them, so the other
    // orientation needs a new row.
    const RowLayout& layout = KXJHIsLandscapeNow() ? kRowLandscape : kRowPortrait;
    const double f = kxjh_pop::scale();
    contentBg = kxjh_pop::panel("ZIDUDIRE.bundle/gifts/bg_totalcharge");
    contentBg->setFrame(scaled(layout.bg));
    contentView()->addSubview(contentBg);
    titleLabel = std::make_shared<plat::Label>();
    titleLabel->setTextColor(kxjh_ink::kIdle);
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    titleLabel->setFont(plat::Font::named(kxjh_font::kYouShe, 10 * f));
    titleLabel->setFrame(scaled(layout.title));
    contentBg->addSubview(titleLabel);
    scrollView = std::make_shared<plat::ScrollView>();
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setFrame(scaled(layout.strip));
    scrollView->setContentSize({layout.content.width * f, layout.content.height * f});
    contentBg->addSubview(scrollView);
    getBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn->setFrame(scaled(layout.button));
    // The row owns the button, so a strong pointer in the button's target would form a cycle and
    // the row would never be freed.
    std::weak_ptr<KXJHShopGiftCoinCell> weak = std::static_pointer_cast<KXJHShopGiftCoinCell>(shared_from_this());
    getBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHShopGiftCoinCell::getBtnClick));
    contentBg->addSubview(getBtn);
}

// Refills a row that may have shown another gift: the title is overwritten, the old tiles are
// dropped and new ones are made. A null model is bound as a default gift.
void KXJHShopGiftCoinCell::binShopData(std::shared_ptr<KXJHShopGiftModel> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    listmodel_ = std::move(model);
    const KXJHShopGiftModel gift = listmodel_ ? *listmodel_ : KXJHShopGiftModel{};
    const bool landscape = KXJHIsLandscapeNow();
    const double f = kxjh_pop::scale();
    titleLabel->setText(gift.title);

    // The list is copied first because each removal changes the scroll view's own list, which must
    // not happen under a running loop.
    for (const auto& view : std::vector(scrollView->subviews()))
        view->removeFromSuperview();
    std::weak_ptr<KXJHShopGiftCoinCell> weak = std::static_pointer_cast<KXJHShopGiftCoinCell>(shared_from_this());
    for (std::size_t i = 0; i < gift.items.size(); ++i) {
        // Tiles are 50 wide and start every 56 units, which leaves gaps of 6: tile 0 at 0, tile 1
        // at 56, tile 2 at 112.
        auto tile = KXJHPropsButton::create(scaled({56.0 * static_cast<double>(i), 0, 50, 65}));
        tile->setUserInteractionEnabled(true);
        // A null item still gets a tile, with a default model, so the tiles after it keep their
        // places.
        tile->setModel(gift.items[i] ? *gift.items[i] : Items{});
        // The tile's own handler holds it weakly, since a strong pointer there would keep the tile
        // alive through itself.
        std::weak_ptr<KXJHPropsButton> weakTile = tile;
        tile->addTarget(plat::control_event::TouchUpInside, [weak, weakTile](plat::Control&) {
            if (auto self = weak.lock()) self->clickFixedBtn(weakTile.lock());
        });
        scrollView->addSubview(tile);
    }
    // Three items take 168 units and fit either strip. Landscape's 328 is exceeded from six items
    // on (336), portrait's 235 from five on (280).
    scrollView->setContentSize({56 * f * static_cast<double>(gift.items.size()), 64 * f});

    // Status 1 means already exchanged; every other value shows the live button.
    const bool exchanged = gift.status == 1;
    KXJHApplyTierButton(
        *getBtn, {true, exchanged ? KXJHButtonLook::Spent : KXJHButtonLook::Live, exchanged ? "已兑换" : "兑 换"},
        (landscape ? 14 : 13) * f);
}

void KXJHShopGiftCoinCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The row sends no request itself: it hands the gift's id to its listener, and the id is empty
    // while no gift is bound.
    if (!eventHandlerBlock) return;
    eventHandlerBlock(kxjh_coin_mall::kShopExchange,
                      plat::Json{{"good_id", listmodel_ ? listmodel_->ID : std::string()}});
}

void KXJHShopGiftCoinCell::clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The handler locks a weak pointer, so a tile that is already gone arrives here as null.
    if (!sender || !sender->model()) return;
    const auto host = KXJHIsLandscapeNow() ? KXFloatTipView::pageHost(*sender)
                                           : KXFloatTipView::portraitHost(kxjh_views::kGiftsPortrait);
    // The item is copied into the callback, which therefore doesn't depend on the tile's model, as
    // a rebind may remove the tile.
    KXFloatTipView::showTip(
        host, sender.get(), [item = *sender->model()](KXFloatTipView& tip) { tip.setModel(item); }, 20);
}

std::vector<std::shared_ptr<KXJHPropsButton>> KXJHShopGiftCoinCell::tiles() const {
    std::vector<std::shared_ptr<KXJHPropsButton>> out;
    for (const auto& view : scrollView->subviews()) {
        // The cast keeps only item tiles, because a scroll view can hold other subviews such as
        // its indicators.
        if (auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(view)) out.push_back(tile);
    }
    return out;
}

// ---- Recommendation tile ----------------------------------------------------------------------------

KXVoucherRecommendCell::KXVoucherRecommendCell(std::string reuseIdentifier)
    : plat::CollectionViewCell(std::move(reuseIdentifier)) {
    // Building in the constructor works here because `drawIt` takes no shared pointer to the cell.
    drawIt();
}

void KXVoucherRecommendCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    contentBg = kxjh_pop::panel("ZIDUDIRE.bundle/gifts/voucher_reco_bg.png");
    icon = std::make_shared<plat::ImageView>(plat::Image::named(kPlaceholder));
    iconImge = std::make_shared<plat::ImageView>(plat::Image::named(kPlaceholder));
    // Both icon views have the same frame, so one of them starts hidden and `binModel` keeps
    // exactly one visible.
    iconImge->setHidden(true);
    nameLabel = std::make_shared<plat::Label>();
    nameLabel->setNumberOfLines(0);
    nameLabel->setTextColor(plat::Color::rgb255(127, 95, 69));
    nameLabel->setTextAlignment(plat::TextAlignment::Center);
    nameLabel->setFont(plat::Font::named(kxjh_font::kYouShe, 10 * kxjh_pop::scale()));
    contentView()->addSubview(contentBg);
    contentView()->addSubview(icon);
    contentView()->addSubview(iconImge);
    contentBg->addSubview(nameLabel);
    contentBg->setFrame(scaled({0, 0, 90, 114}));
    icon->setFrame(scaled({18, 10, 54, 54}));
    iconImge->setFrame(scaled({18, 10, 54, 54}));
    nameLabel->setFrame(scaled({5, 57, 80, 30}));
}

void KXVoucherRecommendCell::binModel(const KXJHVoucherListModel& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool animated = model.game_bigico.find("gif") != std::string::npos;
    icon->setHidden(!animated);
    iconImge->setHidden(animated);
    // The view not shown drops any load still running, so a late answer of the tile's previous
    // game never lands on it.
    (animated ? iconImge : icon)->cancelImageLoad();
    (animated ? icon : iconImge)->setImageWithURL(model.game_bigico, plat::Image::named(kPlaceholder));
    const double f = kxjh_pop::scale();
    nameLabel->setText(model.game_name);
    // The height depends on the name, so the frame is worked out at each bind. A width of 80
    // leaves 5 on both sides of the 90-wide panel, and the measured height is rounded up so that a
    // fraction of a point doesn't cut the text.
    const plat::Size size = plat::boundingSize(model.game_name, nameLabel->font(), {80 * f, 0}, true);
    nameLabel->setFrame({5 * f, 70 * f, 80 * f, std::ceil(size.height) + 5 * f});
}
