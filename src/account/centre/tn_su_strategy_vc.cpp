/*
 * Fills in what TNActivityVC and TNSuPagerVC leave to their subclasses, for the guide list and the
 * pager around it. _initUI registers the cell and asks for the first page, listParameters shapes
 * the request for a given page, and cellForRowAtIndexPath turns one loaded entry into a card.
 */
#include "account/centre/tn_su_strategy_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_ping_vc.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "platform/dispatch/thread_check.h"

namespace {
constexpr double kCardMargins = 16;        // above and below the card
constexpr double kStrategyTextBlock = 72;  // title and date lines under the picture
}  // namespace

std::shared_ptr<TNStrategyCell> TNStrategyCell::fromNib() { return DERIRFromNib<TNStrategyCell>(); }

// Works back from the fixed row height, so the card's width plays no part: 243 - 16 - 72 leaves
// 155 for the picture.
double TNStrategyCell::pictureHeightFor(double) const { return kRowHeight - kCardMargins - kStrategyTextBlock; }

void TNStrategyVC::_initUI() {
    PLAT_REQUIRE_MAIN_THREAD();
    view()->setBackgroundColor(plat::Color::clear());
    // Registered before the first load is asked for, as cellForRowAtIndexPath dequeues by this
    // same name.
    TNListCells::registerNib<TNStrategyCell>(*tableView(), TNStrategyCell::kNibName, TNStrategyCell::kNibName);
    tableView()->setBackgroundColor(plat::Color::clear());
    // No pull-down: the first page loads once.
    tableViewDidTriggerHeaderRefresh();
}

std::shared_ptr<plat::TableViewCell> TNStrategyVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNStrategyCell>(table.dequeueReusableCell(TNStrategyCell::kNibName, path));
    if (!cell) cell = TNStrategyCell::fromNib();
    cell->setDic(dataSource().at(static_cast<std::size_t>(path.row)));
    return cell;
}

plat::Json TNStrategyVC::listParameters(std::int32_t pagecode) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->chanelid(), "cpsId");
    p["type"] = "ios";
    setObjectForField(p, store->appID(), "appid");
    p["pagecode"] = pagecode;
    return p;
}

// The order must follow kSegmentTitles, one child per segment: guides first, reviews second.
void TNSuStrategyVC::addVcs() {
    addChildViewController(std::make_shared<TNStrategyVC>());
    addChildViewController(std::make_shared<TNPingVC>());
}
