/*
 * Turns the activity's payload into a grid of rows and sends a tapped row back as a claim.
 * `binDataWithEvent` stores the model and hands its menu info to `KXJHOnlineGrid::show`, which
 * fills `listArray`; the table then asks the grid for cells, and a row's button calls the grid's
 * `claim`, which the page has tied to `claimRow`. `drawIt` has to come before the first bind,
 * since it creates the grid that the bind uses. Both orientations run the same code with one of
 * two layout constants, chosen by the base class.
 */
#include "props/activities/welfare/online_welfare_pages.h"

#include <type_traits>

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "props/frame/content_controllers.h"
#include "props/frame/mall_fonts.h"
#include "props/kit/page_helpers.h"
#include "props/kit/page_parts.h"

namespace {

constexpr const char* kOnlineActivity = "8";
constexpr const char* kOnlineClaimPath = "/getprop/online";
// Unscaled, and equal to the height `KXJHOnlineRowCell::drawIt` gives its content; another value
// would leave gaps between the rows or make them overlap.
constexpr double kRowHeight = 78;

}  // namespace

// Positions are in unscaled points and are multiplied by the page's factor when the grid is built.
// The two caption labels are placed inside their boxes, and the corner and column titles inside
// the strip.
struct KXJHOnlineGridLayout {
    bool landscape;
    // Where the rule text goes instead of the base's place, if it moves.
    std::optional<plat::Rect> rule;
    plat::Rect moneyBg, moneyLabel, countBg, countLabel;
    double moneyFont, countFont;
    plat::Rect strip, corner;
    // These must agree with `columnX0` and `columnStep` of the matching row layout, or titles
    // drift away from their rewards. In landscape, column 2 starts at 48 + 2 * 64 = 176 in both.
    double columnX0, columnWidth;
    plat::Rect whiteRule, table;
    const char* rowClass;
    std::shared_ptr<plat::TableViewCell> (*makeRow)(const std::string& reuseIdentifier);
    // Where the daily gift sits right after a claim, when not at its taken frame.
    std::optional<plat::Rect> dayGiftClaimed;
};

namespace {

// Gives both row types the one function signature that `makeRow` in the layout can point to.
template <class Row>
std::shared_ptr<plat::TableViewCell> makeRow(const std::string& id) {
    return KXJHMakeOnlineRow<Row>(id);
}

// The header pieces stack without gaps: the strip ends at 136 + 32 = 168, where the white rule
// starts, and the table follows at 170. A change to one height moves everything below it.
const KXJHOnlineGridLayout kLandscapePage{
    .landscape = true,
    .rule = plat::Rect{30, 92, 280, 40},
    .moneyBg = {321, 76, 159, 20},
    .moneyLabel = {0, 0, 149, 20},
    .countBg = {321, 98, 159, 20},
    .countLabel = {0, 0, 149, 20},
    .moneyFont = 12,
    .countFont = 12,
    .strip = {20, 136, 460, 32},
    .corner = {0, 0, 48, 32},
    .columnX0 = 48,
    .columnWidth = 64,
    .whiteRule = {20, 168, 460, 2},
    .table = {20, 170, 460, 197},
    .rowClass = "KXOWChildCell",
    .makeRow = &makeRow<KXOWChildCell>,
    .dayGiftClaimed = std::nullopt,
};
// The same stacking holds here: 95 + 20 = 115 for the rule and 117 for the table. Column 2 starts
// at 38 + 2 * 50 = 138, as in the portrait row.
const KXJHOnlineGridLayout kPortraitPage{
    .landscape = false,
    .rule = std::nullopt,
    .moneyBg = {185, 30, 159, 16},
    .moneyLabel = {0, 0, 157, 16},
    .countBg = {185, 48, 159, 16},
    .countLabel = {0, 0, 157, 16},
    .moneyFont = 11,
    .countFont = 12,
    .strip = {22, 95, 325, 20},
    .corner = {0, 0, 38, 20},
    .columnX0 = 38,
    .columnWidth = 50,
    .whiteRule = {22, 115, 325, 2},
    .table = {22, 117, 325, 348},
    .rowClass = "KXPorOWChildCell",
    .makeRow = &makeRow<KXPorOWChildCell>,
    .dayGiftClaimed = plat::Rect{307, 470, 68, 55},
};

template <class Base>
const KXJHOnlineGridLayout& onlineLayoutOf() {
    // The choice follows the page's type, not the current orientation of the device, so a page
    // keeps one layout for life.
    return Base::kIsLandscape ? kLandscapePage : kPortraitPage;
}

using scaling::scaled;

}  // namespace

std::string KXJHOnlineMinutes(const std::string& seconds) {
    // Text without a leading number counts as 0. "3599" gives "59", and anything from "0" to "59"
    // gives "0".
    return std::to_string(plat::leadingInt64(seconds).value_or(0) / 60);
}

// ---- Grid ------------------------------------------------------------------------------------------

std::shared_ptr<KXJHOnlineGrid> KXJHOnlineGrid::create(const KXJHOnlineGridLayout& L, plat::View& content, double f) {
    auto grid = std::make_shared<KXJHOnlineGrid>();
    // The grid keeps the address, so a layout must outlive it; the page passes constants that last
    // as long as the program.
    grid->layout_ = &L;
    grid->f_ = f;
    grid->moneyBg =
        KXJHMakeCaptionBox(content, scaled(L.moneyBg, f), scaled(L.moneyLabel, f), L.moneyFont * f, grid->moneyLabel);
    grid->countBg =
        KXJHMakeCaptionBox(content, scaled(L.countBg, f), scaled(L.countLabel, f), L.countFont * f, grid->countLabel);

    if (L.landscape) {
        grid->strip = std::make_shared<plat::View>(scaled(L.strip, f));
    } else {
        // The portrait strip is a scroll view, held as a plain view so that the code below treats
        // both kinds alike.
        auto scroll = std::make_shared<plat::ScrollView>(scaled(L.strip, f));
        scroll->setContentSize({320, 25});
        grid->strip = scroll;
    }
    grid->strip->setBackgroundColor(plat::Color::rgb255(246, 222, 157));
    content.addSubview(grid->strip);
    grid->cornerLabel = std::make_shared<KXOWMenuView>(scaled(L.corner, f));
    grid->cornerLabel->marginBg->setBackgroundColor(plat::Color::clear());
    grid->cornerLabel->setTitle("累充(元)");
    grid->strip->addSubview(grid->cornerLabel);
    for (std::size_t i = 0; i < KXJHOnlineRowCell::kColumns; ++i) {
        const double x = L.columnX0 + L.columnWidth * static_cast<double>(i);
        auto label = std::make_shared<KXOWMenuView>(scaled({x, 0, L.columnWidth, L.corner.height()}, f));
        // A column title stays hidden until `show` knows how many titles the payload has.
        label->setHidden(true);
        grid->strip->addSubview(label);
        grid->menuArray.push_back(label);
    }
    grid->whiteRule = std::make_shared<plat::View>(scaled(L.whiteRule, f));
    grid->whiteRule->setBackgroundColor(plat::Color::whiteColor());
    content.addSubview(grid->whiteRule);

    // The row class given here is also the name `cellForRowAtIndexPath` dequeues by, so both read
    // it from the layout.
    grid->tableView = kxjh_page::makePackTable(*grid, kRowHeight * f, L.makeRow, L.rowClass, kRowHeight);
    grid->tableView->setFrame(scaled(L.table, f));
    content.addSubview(grid->tableView);
    return grid;
}

bool KXJHOnlineGrid::show(const OTMenu_Info* info) {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool rows = info && !info->list.empty();
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{strip, moneyBg, countBg, tableView})
        v->setHidden(!rows);
    if (!rows) return false;

    moneyLabel->setAttributedText(
        KXJHMoneyLine(0, info->total_money, plat::Font::named(kxjh_font::kCuYuan, layout_->moneyFont * f_)));
    countLabel->setAttributedText(KXJHAccentedText("累计在线：", KXJHOnlineMinutes(info->online_times) + "分钟", "",
                                                   plat::Font::named(kxjh_font::kCuYuan, layout_->countFont * f_)));
    // Without column titles the old rows go too: a claim from them would send a stale tid.
    const auto& titles = info->horizontal_title;
    // Titles are matched to columns by position: with 3 titles, labels 0 to 2 show and the rest
    // hide. A null title leaves its label blank but in place, and titles beyond the last label are
    // ignored.
    for (std::size_t i = 0; i < menuArray.size(); ++i) {
        const auto& label = menuArray[i];
        label->setHidden(i >= titles.size());
        if (i < titles.size()) label->setTitle(titles[i] ? titles[i]->title : std::string());
    }
    if (titles.empty()) {
        listArray.clear();
    } else {
        listArray = info->list;
    }
    // Must come after `listArray` is replaced, because the table reads its row count and cells
    // from it.
    tableView->reloadData();
    return true;
}

std::optional<double> KXJHOnlineGrid::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return kRowHeight * f_;
}

std::shared_ptr<plat::TableViewCell> KXJHOnlineGrid::cellForRowAtIndexPath(plat::TableView& table,
                                                                           plat::IndexPath path) {
    auto row = std::dynamic_pointer_cast<KXJHOnlineRowCell>(table.dequeueReusableCell(layout_->rowClass, path));
    const auto index = static_cast<std::size_t>(path.row);
    // The cast to unsigned turns a negative row into a huge index, so this one test covers both
    // ends of the list.
    if (!row || index >= listArray.size()) return row;
    auto model = listArray[index];
    row->binData(model);
    std::weak_ptr<KXJHOnlineGrid> weak = weak_from_this();
    // The handler holds the row's model rather than its index, so a tap claims what the cell was
    // bound to even if `listArray` has changed since. The grid is held weakly because it owns the
    // table, whose cells own this handler. The event and payload sent by the row are not used.
    row->eventHandlerBlock = plat::weakly(weak, [model](KXJHOnlineGrid& self) {
        if (self.claim) self.claim(model);
    });
    return row;
}

// ---- Pages -----------------------------------------------------------------------------------------

template <class Base>
void KXJHOnlineWelfarePage<Base>::drawIt() {
    // The base goes first: it makes the rule label that is moved next.
    Base::drawIt();
    const auto& L = onlineLayoutOf<Base>();
    if (L.rule) this->ruleLabel()->setFrame(this->s(*L.rule));
    grid_ = KXJHOnlineGrid::create(L, *this->contentView(), this->scale());
    // The page owns the grid and the grid owns `claim`, so a strong pointer here would be a cycle
    // and neither would be freed.
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    grid_->claim = [weak](const std::shared_ptr<OTMenu_InfoList>& row) {
        if (auto self = std::dynamic_pointer_cast<KXJHOnlineWelfarePage>(weak.lock())) self->claimRow(row);
    };
}

template <class Base>
void KXJHOnlineWelfarePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kOnlineActivity) return;
    const auto& L = onlineLayoutOf<Base>();
    const auto it = data.find(event);
    // A payload without this activity clears the model, and from then on claims and the daily gift
    // do nothing until a later bind brings one.
    otmodel_ = it != data.end() ? activityModelAs<KXOnlineTimeModel>(it->second) : nullptr;
    // A default model stands in for a missing one, so the calls below overwrite what an earlier
    // payload left on the page.
    const KXOnlineTimeModel model = otmodel_ ? *otmodel_ : KXOnlineTimeModel{};
    kxjh_page::queueDayGift(*this, model.day_gift_get, !L.landscape);
    kxjh_page::showTexts<Base>(*this, model.rule_1, model.title, model.rule_2, L.landscape);
    // The notice goes again when rows come back, rather than staying over the grid.
    this->showActivityEnded(!grid_->show(model.menu_info.get()));
}

template <class Base>
void KXJHOnlineWelfarePage<Base>::claimRow(const std::shared_ptr<OTMenu_InfoList>& row) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Neither the model nor the grid is changed by this method; a row's new state shows when the
    // next bind brings it.
    if (!otmodel_ || !row) return;
    KXJHClaimProp(*this->claimGate(), *this->viewModel(), otmodel_->menu_id, row->tid, row->tid, kOnlineClaimPath,
                  this->userInfo(), this->eventSender());
}

template <class Base>
void KXJHOnlineWelfarePage<Base>::dayGiftImageClick() {
    if (otmodel_)
        this->claimDayGift(otmodel_->menu_id,
                           onlineLayoutOf<Base>().dayGiftClaimed.value_or(this->dayGiftFrames().taken));
}

// The member functions are defined in this source file, so both page types have to be instantiated
// here for other files to link against them.
template class KXJHOnlineWelfarePage<KXRightViewCell>;
template class KXJHOnlineWelfarePage<KXPorContentGiftCell>;

void KXJHRegisterOnlineWelfarePages() {
    // The number is the same activity as `kOnlineActivity`, there written as text; the two must
    // change together.
    KXJHPageClasses::registerTwins<KXOnlineWelfareCell, KXPorOnlineWelfareCell>({8});
}
