#include "props/frame/content_controllers.h"

#include <map>

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"

namespace {

// One row of a table: the ids of a page and its class in each orientation.
struct PageRow {
    std::vector<std::int64_t> ids;
    const char* landscape;
    const char* portrait;
};

const std::vector<PageRow>& giftRows() {
    static const std::vector<PageRow> rows{
        {{2}, "KXLimiltTimeGiftCell", "KXPorLimiltTimeGiftCell"},
        {{3, 4, 5}, "KXJHPrivilegeCell", "KXPorPrivilegeCell"},
        {{6}, "KXTotalChargeCell", "KXPorTotalChargeCell"},
        {{7}, "KXJHLimitBuyCell", "KXPorJHLimitBuyCell"},
        {{8}, "KXOnlineWelfareCell", "KXPorOnlineWelfareCell"},
        {{9}, "KXDayWelfareCell", "KXPorDayWelfareCell"},
        {{10}, "KXHolidayWelfareCell", "KXPorHolidayWelfareCell"},
        {{18}, "KXJHLargeBillCell", "KXJHPorLargeBillCell"},
        {{19}, "KXJHLuckyCardCell", "KXJHPorLuckyCardCell"},
        {{20}, "KXJHInfiniteRechargeCell", "KXJHPorInfiniteRechargeCell"},
    };
    return rows;
}

const std::vector<PageRow>& mallRows() {
    static const std::vector<PageRow> rows{
        {{11}, "KXResourceCabinetCell", "KXPorResourceCabinetCell"},
        {{12}, "KXWelfareTurnTableCell", "KXPorWelfareTurnTableCell"},
        {{13}, "KXSuperTurnTableCell", "KXPorSuperTurnTableCell"},
        {{14}, "KXSponsorVIPPropsCell", "KXPorSponsorVIPPropsCell"},
        {{15}, "KXBugTurnTableCell", "KXPorBugTurnTableCell"},
    };
    return rows;
}

bool isGift(KXJHPageGroup group) {
    return group == KXJHPageGroup::GiftLandscape || group == KXJHPageGroup::GiftPortrait;
}
bool isLandscape(KXJHPageGroup group) {
    return group == KXJHPageGroup::GiftLandscape || group == KXJHPageGroup::MallLandscape;
}
const char* columnOf(const PageRow& row, KXJHPageGroup group) {
    return isLandscape(group) ? row.landscape : row.portrait;
}

plat::ServiceSlot<std::map<std::string, KXJHPageClasses::Maker>> registry{
    "page classes", {}, plat::StandIn::RealDefault};

KXJHPageClasses::Maker baseMaker(const std::string& className) {
    if (className == "KXRightViewCell")
        return [](const std::string& id) { return KXJHMakePageCell<KXRightViewCell>(id); };
    if (className == "KXPorContentGiftCell") {
        return [](const std::string& id) { return KXJHMakePageCell<KXPorContentGiftCell>(id); };
    }
    if (className == "KXPropsRightBaseCell") {
        return [](const std::string& id) { return KXJHMakePageCell<KXPropsRightBaseCell>(id); };
    }
    if (className == "KXPorContentMallCell") {
        return [](const std::string& id) { return KXJHMakePageCell<KXPorContentMallCell>(id); };
    }
    return nullptr;
}

}  // namespace

// ---- Page classes ----------------------------------------------------------------------------------

std::string KXJHPageClasses::baseClassName(KXJHPageGroup group) {
    switch (group) {
        case KXJHPageGroup::GiftLandscape:
            return "KXRightViewCell";
        case KXJHPageGroup::GiftPortrait:
            return "KXPorContentGiftCell";
        case KXJHPageGroup::MallLandscape:
            return "KXPropsRightBaseCell";
        case KXJHPageGroup::MallPortrait:
            return "KXPorContentMallCell";
    }
    return {};
}

std::string KXJHPageClasses::pageClassNameForEvent(KXJHPageGroup group, const std::string& event) {
    const std::int64_t id = plat::leadingInt64(event).value_or(0);
    for (const auto& row : isGift(group) ? giftRows() : mallRows()) {
        for (const std::int64_t rowId : row.ids) {
            if (rowId == id) return columnOf(row, group);
        }
    }
    return baseClassName(group);
}

std::vector<std::string> KXJHPageClasses::classNames(KXJHPageGroup group) {
    std::vector<std::string> names{baseClassName(group)};
    for (const auto& row : isGift(group) ? giftRows() : mallRows())
        names.emplace_back(columnOf(row, group));
    return names;
}

void KXJHPageClasses::registerPage(const std::string& className, Maker maker) {
    PLAT_REQUIRE_MAIN_THREAD();
    registry.update([&](auto& makers) { makers[className] = std::move(maker); });
}

KXJHPageClasses::Maker KXJHPageClasses::maker(const std::string& className) {
    PLAT_REQUIRE_MAIN_THREAD();
    Maker found;
    registry.update([&](const auto& makers) {
        if (auto it = makers.find(className); it != makers.end()) found = it->second;
    });
    return found ? found : baseMaker(className);
}

void KXJHPageClasses::resetForTesting() { registry.reset(); }

// ---- The shared controller ----------------------------------------------------------------------

KXJHContentController::KXJHContentController(KXJHPageGroup group, double designRowHeight)
    : group_(group), designRowHeight_(designRowHeight) {}

void KXJHContentController::loadView() {
    tableView_ = std::make_shared<plat::TableView>(plat::Screen::main().bounds());
    setView(tableView_);
}

const std::shared_ptr<plat::TableView>& KXJHContentController::tableView() {
    view();
    return tableView_;
}

void KXJHContentController::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    ViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<KXJHContentController>(shared_from_this());
    tableView_->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    tableView_->setBackgroundColor(plat::Color::clear());
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    tableView_->setRowHeight(rowHeight());
    tableView_->setEstimatedRowHeight(rowHeight());
    // Every class of the table under its own name; the maker is looked up when a cell is made, so
    // a page registered after the table was set up is still found.
    for (const auto& name : KXJHPageClasses::classNames(group_)) {
        tableView_->registerClass(
            [name](const std::string& id) -> std::shared_ptr<plat::TableViewCell> {
                auto make = KXJHPageClasses::maker(name);
                return make ? make(id) : nullptr;
            },
            name);
    }
}

double KXJHContentController::rowHeight() const {
    return designRowHeight_ * (isLandscape(group_) ? scaling::landscapeScale() : scaling::portraitScale());
}

std::string KXJHContentController::cellClassWithEvent(const std::string&) const {
    const std::string name = KXJHPageClasses::pageClassNameForEvent(group_, eventID_);
    return KXJHPageClasses::maker(name) ? name : KXJHPageClasses::baseClassName(group_);
}

void KXJHContentController::bindEntry(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    eventID_ = event;
    data_ = data;
    tableView()->reloadData();
}

std::shared_ptr<plat::TableViewCell> KXJHContentController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                  plat::IndexPath path) {
    const std::string name = cellClassWithEvent(eventID_);
    auto cell = std::dynamic_pointer_cast<KXJHActivityPageCell>(table.dequeueReusableCell(name, path));
    if (!cell) {
        plat::logError("props", "no page cell for " + name);
        return std::make_shared<plat::TableViewCell>();
    }
    cell->setUserInfo(userInfo_);
    bindPage(*cell);
    cell->setEventHandlerBlock(relayEvents());
    return cell;
}

KXJHEventHandlerBlock KXJHContentController::relayEvents() {
    std::weak_ptr<KXJHContentController> weak =
        std::static_pointer_cast<KXJHContentController>(weak_from_this().lock());
    return plat::weakly(weak, [](KXJHContentController& self, long type, const KXJHCellEventData& data) {
        if (self.eventHandlerBlock_) self.eventHandlerBlock_(type, data);
    });
}

// ---- Groups --------------------------------------------------------------------------------------

void KXJHGiftContentController::bindViewWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    indexRow_ = index;
    bindEntry(event, data);
}

void KXJHGiftContentController::bindPage(KXJHActivityPageCell& cell) {
    if (auto* page = dynamic_cast<KXJHGiftPageCell*>(&cell)) page->binDataWithEvent(eventID(), data(), indexRow_);
}

void KXJHMallContentController::bindViewWithEvent(const std::string& event, const KXJHActivityData& data) {
    bindEntry(event, data);
}

void KXJHMallContentController::bindPage(KXJHActivityPageCell& cell) {
    if (auto* page = dynamic_cast<KXJHMallPageCell*>(&cell)) page->binDataWithEvent(eventID(), data());
}

KXJHRightBaseController::KXJHRightBaseController() : KXJHGiftContentController(KXJHPageGroup::GiftLandscape, 367) {}

KXPorContentViewController::KXPorContentViewController()
    : KXJHGiftContentController(KXJHPageGroup::GiftPortrait, 525) {}

std::shared_ptr<plat::TableViewCell> KXPorContentViewController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                       plat::IndexPath path) {
    auto cell = KXJHGiftContentController::cellForRowAtIndexPath(table, path);
    if (auto* page = dynamic_cast<KXPorContentGiftCell*>(cell.get())) {
        std::weak_ptr<KXPorContentViewController> weak =
            std::static_pointer_cast<KXPorContentViewController>(weak_from_this().lock());
        page->setSelectBlock(plat::weakly(weak, [](KXPorContentViewController& self, long index) {
            if (self.selectBlock_) self.selectBlock_(index);
        }));
    }
    return cell;
}

KXPropsMallRightBaseController::KXPropsMallRightBaseController()
    : KXJHMallContentController(KXJHPageGroup::MallLandscape, 375) {}

KXPorMallContentController::KXPorMallContentController()
    : KXJHMallContentController(KXJHPageGroup::MallPortrait, 440) {}
