/*
 * Shows the holiday activity as a themed header over a grid of gift tiers, and sends the claims
 * for those tiers and for the daily gift. `drawIt` creates the views from a landscape or portrait
 * layout table and must run before binding, which writes to them unchecked. Binding stores the
 * model and the tier list; the grid builds its tiles from that list, and a tile's event leads to
 * `claimTier`, which takes its ids from the stored model. Without tiers the grid gives way to the
 * ended notice.
 */
#include "props/activities/welfare/holiday_pages.h"

#include <type_traits>

#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/activities/welfare/online_welfare_pages.h"
#include "props/activities/welfare/online_welfare_rows.h"
#include "props/frame/content_controllers.h"
#include "props/frame/mall_fonts.h"
#include "props/kit/page_helpers.h"
#include "props/kit/page_parts.h"

namespace {

constexpr const char* kHolidayActivity = "10";
constexpr const char* kHolidayClaimPath = "/getprop/holiday";
// Registration and dequeuing both use this id and must agree, or the grid has no tile class to
// create.
constexpr const char* kTileClass = "KXHolidayChildCell";

// Frames are in design units and scaled by the page when used. `grid` is relative to `contentBg`,
// not to the page: in portrait its x of 5 lands at 25 + 5 = 30.
struct HolidayLayout {
    bool landscape;
    plat::Rect leftBg, rightBg, theme, subtitle, time, contentBg, grid;
    double themeFont, timeFont;
    int timeLines;  // 0: as many as the text needs
};
const HolidayLayout kLandscape{
    .landscape = true,
    .leftBg = {12, 70, 102, 88},
    .rightBg = {346, 70, 128, 80},
    .theme = {94, 67, 407, 20},
    .subtitle = {124, 92, 444, 20},
    .time = {0, 120, 479, 20},
    .contentBg = {15, 140, 474, 227},
    .grid = {0, 0, 474, 227},
    .themeFont = 20,
    .timeFont = 12,
    .timeLines = 1,
};
const HolidayLayout kPortrait{
    .landscape = false,
    .leftBg = {28, 90, 94, 78},
    .rightBg = {225, 95, 110, 70},
    .theme = {40, 65, 290, 20},
    .subtitle = {60, 85, 269, 20},
    .time = {180, 28, 158, 30},
    .contentBg = {25, 160, 320, 305},
    .grid = {5, 0, 310, 305},
    .themeFont = 18,
    .timeFont = 11,
    .timeLines = 0,
};

template <class Base>
const HolidayLayout& holidayLayoutOf() {
    // The page's base class decides, not the current device orientation, so a page keeps one table
    // for life.
    return Base::kIsLandscape ? kLandscape : kPortrait;
}

}  // namespace

plat::AttributedString KXJHHolidayTitleArt(const std::string& title) {
    return kxjh_page::patternTitle(title, kxjh_font::kYouShe, 20);
}

template <class Base>
void KXJHHolidayWelfarePage<Base>::drawIt() {
    Base::drawIt();
    const HolidayLayout& L = holidayLayoutOf<Base>();
    const auto& content = this->contentView();
    auto s = [this](const plat::Rect& r) { return this->s(r); };
    // Only the landscape page creates `topBg` and `holidayLabel`; in portrait they stay null, so
    // shared code has to test them before use.
    if constexpr (Base::kIsLandscape) {
        this->titleLeftLine()->setHidden(true);
        this->titleBottomLine()->setHidden(true);
        topBg = KXJHArtView("ZIDUDIRE.bundle/gifts/holiday_topbg", true);
        topBg->setFrame(s({10, 32, 479, 35}));
        content->addSubview(topBg);
        holidayLabel = std::make_shared<plat::Label>(s({0, 0, 479, 30}));
        holidayLabel->setTextAlignment(plat::TextAlignment::Center);
        topBg->addSubview(holidayLabel);
    }
    leftBg = KXJHArtView("ZIDUDIRE.bundle/gifts/holiday_leftbg", true);
    leftBg->setFrame(s(L.leftBg));
    rightBg = KXJHArtView("ZIDUDIRE.bundle/gifts/holiday_rightbg", true);
    rightBg->setFrame(s(L.rightBg));
    const plat::Color orange = plat::Color::rgb255(191, 94, 29);
    themeLabel = KXJHMakeLabel(kxjh_font::kYouShe, this->s(L.themeFont), orange, plat::TextAlignment::Left);
    themeLabel->setFrame(s(L.theme));
    subtitleLabel = KXJHMakeLabel(kxjh_font::kYouShe, this->s(L.themeFont), orange, plat::TextAlignment::Left);
    subtitleLabel->setFrame(s(L.subtitle));
    // Wrapped, the period splits into even lines rather than leaving its last time alone below.
    timeLabel = std::make_shared<KXJHEvenLinesLabel>();
    timeLabel->setFont(plat::Font::named(kxjh_font::kKanHei, this->s(L.timeFont)));
    timeLabel->setTextColor(plat::Color::rgb255(122, 91, 64));
    timeLabel->setTextAlignment(plat::TextAlignment::Center);
    timeLabel->setNumberOfLines(L.timeLines);
    timeLabel->setFrame(s(L.time));
    contentBg = KXJHArtView("ZIDUDIRE.bundle/gifts/holiday_bg", true);
    contentBg->setFrame(s(L.contentBg));

    plat::FlowLayout flow;
    // The width sets the columns: three tiles take 465 of the 474 in landscape, and two take
    // exactly the 310 in portrait, where a slightly wider tile would leave a single column.
    flow.itemSize = {this->s(155), this->s(230)};
    flow.minimumLineSpacing = 0;
    flow.minimumInteritemSpacing = 0;
    collectionView = std::make_shared<plat::CollectionView>(s(L.grid), flow);
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setBackgroundColor(plat::Color::clear());
    collectionView->registerClass([](const std::string& id) { return KXHolidayChildCell::create(id); }, kTileClass);
    // `shared_from_this` needs a page already owned by a shared pointer, so `drawIt` cannot be
    // called from a constructor. The grid gets weak references because the page owns the grid.
    auto self = std::dynamic_pointer_cast<KXJHHolidayWelfarePage>(this->shared_from_this());
    collectionView->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
    contentBg->addSubview(collectionView);
    // The order is the stacking order. The side pictures come first because the labels overlap
    // them, and `contentBg` comes last and covers their lower edges: in landscape `leftBg` reaches
    // 158 while `contentBg` starts at 140.
    for (const auto& v :
         std::vector<std::shared_ptr<plat::View>>{leftBg, rightBg, themeLabel, subtitleLabel, timeLabel, contentBg}) {
        content->addSubview(v);
    }
}

template <class Base>
void KXJHHolidayWelfarePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kHolidayActivity) return;
    const HolidayLayout& L = holidayLayoutOf<Base>();
    const auto it = data.find(event);
    // When the data has no entry for this activity the model becomes null. The page then binds
    // empty values, shows the ended notice and ignores claims until a later bind brings a model.
    hgmodel_ = it != data.end() ? activityModelAs<KXHolidayGiftModel>(it->second) : nullptr;
    const KXHolidayGiftModel model = hgmodel_ ? *hgmodel_ : KXHolidayGiftModel{};
    kxjh_page::queueDayGift(*this, model.day_gift_get, !L.landscape);
    if constexpr (Base::kIsLandscape) {
        // The tip's line runs across the top of the title band; above it, it stays readable.
        this->topTipLabel()->setText(model.rule_1);
        this->contentView()->bringSubviewToFront(this->topTipLabel().get());
        holidayLabel->setAttributedText(KXJHHolidayTitleArt(model.title));
    } else {
        kxjh_page::showTexts<Base>(*this, model.rule_1, model.title, "", false);
    }

    // Either pointer may be null; an empty list stands in, which has no tiers and so leads to the
    // ended notice.
    const HGList list = model.menu_info && model.menu_info->list ? *model.menu_info->list : HGList{};
    themeLabel->setText(list.title);
    subtitleLabel->setText(list.contents);
    timeLabel->setText("活动时间 " + list.start_time + "-" + list.end_time);
    // Fitted after the text is set, since the text is what gets measured. It starts from the
    // table's size on each bind, not from the current font, so a short period after a long one is
    // not stuck with the smaller size.
    timeLabel->setFont(plat::Font::named(kxjh_font::kKanHei,
                                         KXJHFittingFontSize(timeLabel->text(), kxjh_font::kKanHei, this->s(L.timeFont),
                                                             timeLabel->bounds().size, !L.landscape)));
    dataArrM = list.prop_list;
    const bool tiers = !dataArrM.empty();
    std::vector<std::shared_ptr<plat::View>> shown{themeLabel, subtitleLabel, timeLabel, contentBg, leftBg};
    if (topBg) shown.push_back(topBg);
    for (const auto& v : shown)
        v->setHidden(!tiers);
    // The notice goes again when tiers come back, rather than staying over the grid.
    this->showActivityEnded(!tiers);
    // The new list is already in `dataArrM` here, as the tiles read it by index. With no tiers the
    // hidden grid is left unreloaded.
    if (tiers) collectionView->reloadData();
}

template <class Base>
std::shared_ptr<plat::CollectionViewCell> KXJHHolidayWelfarePage<Base>::cellForItemAtIndexPath(
    plat::CollectionView& view, plat::IndexPath path) {
    auto tile = std::dynamic_pointer_cast<KXHolidayChildCell>(view.dequeueReusableCell(kTileClass, path));
    const auto index = static_cast<std::size_t>(path.row);
    // An unreloaded grid may still ask for a row of an earlier, longer list; the tile is then
    // returned without binding.
    if (!tile || index >= dataArrM.size()) return tile;
    auto tier = dataArrM[index];
    tile->binData(tier);
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    // Set again on each bind so that a reused tile claims its new tier. The tier is held by
    // pointer, not by index, so a tap claims what the tile was bound to even if the list has
    // changed since. The page is held weakly because it owns the grid and, through it, the tiles.
    tile->eventHandlerBlock = [weak, tier](long, const KXJHCellEventData&) {
        if (auto self = std::dynamic_pointer_cast<KXJHHolidayWelfarePage>(weak.lock())) self->claimTier(tier);
    };
    return tile;
}

template <class Base>
void KXJHHolidayWelfarePage<Base>::claimTier(const std::shared_ptr<HGProp_List>& tier) {
    // The event number is not passed on, so whatever event a tile sends arrives here as a claim.
    // Nothing on the page is changed by this method itself; the claim carries the menu id, the
    // list's id (empty if there is no list) and the tier's id.
    PLAT_REQUIRE_MAIN_THREAD();
    if (!hgmodel_ || !tier) return;
    const auto& info = hgmodel_->menu_info;
    const std::string activityId = info && info->list ? info->list->ID : std::string();
    KXJHClaimProp(*this->claimGate(), *this->viewModel(), hgmodel_->menu_id, activityId, tier->ID, kHolidayClaimPath,
                  this->userInfo(), this->eventSender());
}

template <class Base>
void KXJHHolidayWelfarePage<Base>::dayGiftImageClick() {
    // Without a bound model there is no menu id to claim with, so the tap does nothing.
    if (hgmodel_) this->claimDayGift(hgmodel_->menu_id, this->dayGiftFrames().taken);
}

// The member bodies live in this source file, so other files can link only against the bases
// instantiated here; a further base needs its own line.
template class KXJHHolidayWelfarePage<KXRightViewCell>;
template class KXJHHolidayWelfarePage<KXPorContentGiftCell>;

void KXJHRegisterHolidayWelfarePages() {
    // This 10 has to match `kHolidayActivity`: a page registered under another id would be shown
    // but would ignore its own data.
    KXJHPageClasses::registerTwins<KXHolidayWelfareCell, KXPorHolidayWelfareCell>({10});
}
