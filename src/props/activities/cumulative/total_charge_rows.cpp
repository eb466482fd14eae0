/*
 * Draws reward rows for a recharge tier and the table that lists them. `showTier` turns a tier
 * into a flat list of non-null rewards, each stamped with the tier's title, and reloads; the table
 * then dequeues a row per reward, and `binData` fills it. A tap travels back through the row's
 * `eventHandlerBlock` to the table's `claim` callback, carrying the reward object that was bound.
 * Rows and table hand out only weak references to themselves in their handlers, so neither is kept
 * alive by its own views.
 */
#include "props/activities/cumulative/total_charge_rows.h"

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/core/props_windows.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_helpers.h"
#include "props/kit/page_parts.h"

namespace {

// Frames in unscaled design units, multiplied by `factor` when applied. `title`, `strip` and
// `button` are relative to `bg`, because those views are children of `contentBg`.
struct RowLayout {
    plat::Rect bg, title, strip, button;
};
const RowLayout kRowLandscape{
    .bg = {0, 0, 458, 94},
    .title = {0, 8, 438, 18},
    .strip = {24, 30, 349, 64},
    .button = {373, 35, 75, 26},
};
// The 215-wide strip shows three whole tiles and most of a fourth, which spans 168 to 218; the
// rest is reached by scrolling.
const RowLayout kRowPortrait{
    .bg = {0, 0, 275, 94},
    .title = {0, 8, 265, 18},
    .strip = {5, 30, 215, 64},
    .button = {225, 35, 45, 26},
};

double factor(bool landscape) { return landscape ? scaling::landscapeScale() : scaling::portraitScale(); }

using scaling::scaled;

// The claim button by the reward's state: only an open reward not yet taken is live.
KXJHTierButton claimState(const TCSBList& row) {
    // `is_get` counts only while `is_open` is 1. So open 1 with get 1 reads as taken, open 1 with
    // get 0 is live, and open 0 falls through to the spent look with the plain claim caption,
    // whatever `is_get` holds.
    if (row.is_open == 1 && row.is_get == 1) return {true, KXJHButtonLook::Spent, "已领取"};
    if (row.is_open == 1) return {true, KXJHButtonLook::Live, "领 取"};
    return {true, KXJHButtonLook::Spent, "领 取"};
}

}  // namespace

// The title is written into the tier's own reward objects, which are shared and not copied, so
// other holders of a reward see it too. Null entries are dropped, so row numbers may differ from
// positions in `tier.list`: {a, null, b} gives a at row 0 and b at row 1.
std::vector<std::shared_ptr<TCSBList>> KXJHTierRewards(const TCList& tier) {
    std::vector<std::shared_ptr<TCSBList>> rows;
    rows.reserve(tier.list.size());
    for (const auto& reward : tier.list) {
        if (!reward) continue;
        reward->sendertitle = tier.title;
        rows.push_back(reward);
    }
    return rows;
}

// `drawIt` calls `shared_from_this`, so the row must already be owned by a shared pointer when it
// runs; that is why building happens here and not in the constructor.
std::shared_ptr<KXTCChildCell> KXTCChildCell::create(const std::string& reuseIdentifier) {
    auto row = std::make_shared<KXTCChildCell>(reuseIdentifier);
    row->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    row->setBackgroundColor(plat::Color::clear());
    row->contentView()->setBackgroundColor(plat::Color::clear());
    row->drawIt();
    return row;
}

KXTCChildCell::KXTCChildCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {}

// Meant to run once per row: each call creates and adds a fresh set of views without removing
// earlier ones.
void KXTCChildCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    landscape_ = KXJHIsLandscapeNow();
    const RowLayout& layout = landscape_ ? kRowLandscape : kRowPortrait;
    const double f = factor(landscape_);
    contentBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/bg_totalcharge"));
    // The strip and the button sit inside this image view, and image views commonly ignore touches
    // by default, which would block their taps.
    contentBg->setUserInteractionEnabled(true);
    contentBg->setFrame(scaled(layout.bg, f));
    contentView()->addSubview(contentBg);
    titleLabel = std::make_shared<plat::Label>();
    titleLabel->setTextColor(kxjh_ink::kIdle);
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    titleLabel->setFont(plat::Font::named(kxjh_font::kYouShe, 10 * f));
    titleLabel->setFrame(scaled(layout.title, f));
    contentBg->addSubview(titleLabel);
    scrollView = std::make_shared<plat::ScrollView>();
    scrollView->setFrame(scaled(layout.strip, f));
    scrollView->setContentSize(scrollView->frame().size);
    contentBg->addSubview(scrollView);
    getBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn->titleLabel().setFont(plat::Font::named(kxjh_font::kYouShe, 14 * scaling::landscapeScale()));
    getBtn->setFrame(scaled(layout.button, f));
    // The row owns the button and the button owns its handler, so a strong reference here would
    // form a cycle.
    std::weak_ptr<KXTCChildCell> weak = std::static_pointer_cast<KXTCChildCell>(shared_from_this());
    getBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXTCChildCell::getBtnClick));
    contentBg->addSubview(getBtn);
}

void KXTCChildCell::binData(std::shared_ptr<TCSBList> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    listmodel_ = std::move(model);
    // A null model is drawn from a default record, which clears what a reused row showed before.
    const TCSBList row = listmodel_ ? *listmodel_ : TCSBList{};
    const bool landscape = KXJHIsLandscapeNow();
    const double f = factor(landscape);
    titleLabel->setText(landscape ? row.sendertitle + " " + row.title : row.sendertitle + " " + row.total_money + "元");

    // Iterates over a copy, since removing a view changes the list being walked.
    for (const auto& view : std::vector(scrollView->subviews()))
        view->removeFromSuperview();
    std::weak_ptr<KXTCChildCell> weak = std::static_pointer_cast<KXTCChildCell>(shared_from_this());
    for (std::size_t i = 0; i < row.items.size(); ++i) {
        // Tiles are 50 wide at a pitch of 56, leaving a gap of 6: the third tile (i = 2) starts at
        // 112 before scaling.
        auto tile = KXJHPropsButton::create(scaled({56.0 * static_cast<double>(i), 0, 50, 65}, f));
        tile->setUserInteractionEnabled(true);
        // A null item still gets a tile with an empty model, so the following tiles and the
        // content width stay in step with the item count.
        tile->setModel(row.items[i] ? KXJHItemOf(*row.items[i]) : Items{});
        std::weak_ptr<KXJHPropsButton> weakTile = tile;
        tile->addTarget(plat::control_event::TouchUpInside,
                        plat::weakly(weak, [weakTile](KXTCChildCell& self) { self.clickFixedBtn(weakTile.lock()); }));
        scrollView->addSubview(tile);
    }
    // The strip scrolls once this exceeds its width. In landscape six items need 336 of 349 and
    // fit, while seven need 392; in portrait four items already need 224 of 215.
    scrollView->setContentSize({56 * f * static_cast<double>(row.items.size()), 64 * f});
    KXJHApplyTierButton(*getBtn, claimState(row), (landscape ? 14 : 13) * f);
}

void KXTCChildCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!eventHandlerBlock) return;
    eventHandlerBlock(kxjh_cell_event::kClaimReward,
                      plat::Json{{"good_id", listmodel_ ? listmodel_->full_id : std::string()}});
}

void KXTCChildCell::clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!sender || !sender->model()) return;
    const bool landscape = KXJHIsLandscapeNow();
    const auto host = landscape ? KXFloatTipView::pageHost(*sender, KXFloatTipView::PageLevel::ContentTable)
                                : KXFloatTipView::portraitHost(kxjh_views::kGiftsPortrait);
    // The item is captured by value, so the tip's setup does not depend on the tile, which the
    // next bind removes.
    KXFloatTipView::showTip(
        host, sender.get(), [item = *sender->model()](KXFloatTipView& tip) { tip.setModel(item); }, 55);
}

std::vector<std::shared_ptr<KXJHPropsButton>> KXTCChildCell::tiles() const {
    std::vector<std::shared_ptr<KXJHPropsButton>> out;
    for (const auto& view : scrollView->subviews()) {
        if (auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(view)) out.push_back(tile);
    }
    return out;
}

std::shared_ptr<KXJHRewardTable> KXJHRewardTable::create(double rowHeight) {
    auto list = std::make_shared<KXJHRewardTable>();
    list->rowHeight_ = rowHeight;
    list->tableView_ = kxjh_page::makePackTable(
        *list, rowHeight, [](const std::string& id) { return KXTCChildCell::create(id); }, "KXTCChildCell");
    return list;
}

// The list is replaced before the reload because the data source methods read `listArray_` for
// both the count and the rows.
void KXJHRewardTable::showTier(const std::shared_ptr<TCList>& tier) {
    PLAT_REQUIRE_MAIN_THREAD();
    listArray_ = tier ? KXJHTierRewards(*tier) : std::vector<std::shared_ptr<TCSBList>>{};
    tableView_->reloadData();
}

std::shared_ptr<plat::TableViewCell> KXJHRewardTable::cellForRowAtIndexPath(plat::TableView& table,
                                                                            plat::IndexPath path) {
    auto row = std::dynamic_pointer_cast<KXTCChildCell>(table.dequeueReusableCell("KXTCChildCell", path));
    const auto index = static_cast<std::size_t>(path.row);
    // An index beyond the list returns the row unbound rather than reading past the end.
    if (!row || index >= listArray_.size()) return row;
    auto reward = listArray_[index];
    row->binData(reward);
    std::weak_ptr<KXJHRewardTable> weak = weak_from_this();
    // Set anew at each bind, so a reused row claims the reward it now shows. The block keeps that
    // reward even if `listArray_` is replaced, and reads `claim` at tap time, so the host may set
    // it after rows are bound.
    row->eventHandlerBlock = [weak, reward](long, const KXJHCellEventData&) {
        if (auto self = weak.lock(); self && self->claim) self->claim(reward);
    };
    return row;
}
