/*
 * Chooses the page cell class for an activity's menu id and hosts that page in a table. Page
 * classes register a maker and their menu ids per group; an id without a row falls back to the
 * group's base class. Binding a controller stores the event and data and reloads the table, whose
 * cell request then resolves the class, obtains a cell, binds it and connects its events. The gift
 * and mall controllers differ in how they bind a page, and the concrete ones fix the group and the
 * design row height.
 */
#include "props/frame/content_controllers.h"

#include <algorithm>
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

bool isLandscape(KXJHPageGroup group) {
    return group == KXJHPageGroup::GiftLandscape || group == KXJHPageGroup::MallLandscape;
}

// What the page classes registered: each maker by its class name, and each group's table, menu id
// to class name.
struct Registry {
    // Shared by all groups: a class registered for two groups has one maker, the one given last.
    std::map<std::string, KXJHPageClasses::Maker> makers;
    std::map<KXJHPageGroup, std::map<std::int64_t, std::string>> tables;
};

plat::ServiceSlot<Registry> registry{"page classes", {}, plat::StandIn::RealDefault};

// Makers of the four base classes, kept outside the registry so that they work without any
// registration and after a reset. Other names give an empty maker, which callers must test for.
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
    // Text that is not a number is looked up as id 0. If a group's table holds only id 12, the
    // event "12" gives that row's class, while "99" keeps the base name.
    const std::int64_t id = plat::leadingInt64(event).value_or(0);
    std::string name = baseClassName(group);
    registry.update([&](const Registry& r) {
        if (auto table = r.tables.find(group); table != r.tables.end()) {
            if (auto row = table->second.find(id); row != table->second.end()) name = row->second;
        }
    });
    return name;
}

// The base class comes first, then the registered ones in ascending order of menu id. A class that
// serves ids 3 and 5 appears once.
std::vector<std::string> KXJHPageClasses::classNames(KXJHPageGroup group) {
    std::vector<std::string> names{baseClassName(group)};
    registry.update([&](const Registry& r) {
        if (auto table = r.tables.find(group); table != r.tables.end()) {
            for (const auto& [id, name] : table->second) {
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            }
        }
    });
    return names;
}

void KXJHPageClasses::registerPage(KXJHPageGroup group, const std::string& className,
                                   const std::vector<std::int64_t>& menuIds, Maker maker) {
    PLAT_REQUIRE_MAIN_THREAD();
    registry.update([&](Registry& r) {
        r.makers[className] = std::move(maker);
        auto& table = r.tables[group];
        // Drops the class's former ids in this group before adding the new ones. Registering it
        // for 3 and 5 and later for 5 and 8 leaves 5 and 8; without this step, 3 would still lead
        // to it. An id held by another class is taken over, so the last registration wins.
        std::erase_if(table, [&](const auto& row) { return row.second == className; });
        for (const std::int64_t id : menuIds)
            table[id] = className;
    });
}

KXJHPageClasses::Maker KXJHPageClasses::maker(const std::string& className) {
    PLAT_REQUIRE_MAIN_THREAD();
    Maker found;
    registry.update([&](const Registry& r) {
        if (auto it = r.makers.find(className); it != r.makers.end()) found = it->second;
    });
    // A registered maker takes precedence over the built-in one of the same name, and an empty
    // registered maker counts as none.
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
    // Asking for the view loads it on first use, which creates tableView_ through loadView. Going
    // through this accessor lets bindEntry run before the controller has been shown.
    view();
    return tableView_;
}

void KXJHContentController::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    ViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<KXJHContentController>(shared_from_this());
    // The table gets weak references, since the controller owns the table and strong ones would
    // form a cycle that keeps both alive.
    tableView_->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    tableView_->setBackgroundColor(plat::Color::clear());
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    // Computed once, when the view loads; a later change of scale does not reach the table from
    // here. The estimate is the same value because all rows share one height.
    tableView_->setRowHeight(rowHeight());
    tableView_->setEstimatedRowHeight(rowHeight());
    // Every class of the table under its own name.
    for (const auto& name : KXJHPageClasses::classNames(group_))
        registerTableClass(name);
}

void KXJHContentController::registerTableClass(const std::string& name) {
    // The set remembers the names already registered, so cellForRowAtIndexPath can call this for
    // every cell at little cost.
    if (!tableClasses_.insert(name).second) return;
    tableView_->registerClass(
        [name](const std::string& id) -> std::shared_ptr<plat::TableViewCell> {
            // The maker is looked up when a cell is built, not when the class is registered, so a
            // page registered again later is built by its new maker. Without a maker the result is
            // null, which cellForRowAtIndexPath handles.
            auto make = KXJHPageClasses::maker(name);
            return make ? make(id) : nullptr;
        },
        name);
}

double KXJHContentController::rowHeight() const {
    // The group decides which scale applies: a design height of 525 in GiftPortrait at a portrait
    // scale of 0.8 gives rows of 420.
    return designRowHeight_ * (isLandscape(group_) ? scaling::landscapeScale() : scaling::portraitScale());
}

std::string KXJHContentController::cellClassWithEvent(const std::string&) const {
    const std::string name = KXJHPageClasses::pageClassNameForEvent(group_, eventID_);
    // A class can be in the table with an empty maker; the base class then stands in, so that the
    // row still gets a page.
    return KXJHPageClasses::maker(name) ? name : KXJHPageClasses::baseClassName(group_);
}

void KXJHContentController::bindEntry(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Both fields must be set before the reload, because the cells it requests read them to choose
    // and fill the page.
    eventID_ = event;
    data_ = data;
    tableView()->reloadData();
}

std::shared_ptr<plat::TableViewCell> KXJHContentController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                  plat::IndexPath path) {
    const std::string name = cellClassWithEvent(eventID_);
    // A class registered after viewDidLoad is not known to the table yet, so it is added here,
    // ahead of the dequeue that relies on it.
    registerTableClass(name);
    auto cell = std::dynamic_pointer_cast<KXJHActivityPageCell>(table.dequeueReusableCell(name, path));
    if (!cell) {
        plat::logError("props", "no page cell for " + name);
        // The table expects a cell for every row, so a plain empty one is returned instead of
        // null.
        return std::make_shared<plat::TableViewCell>();
    }
    // Set before bindPage so that the page can already read it while binding. All three steps are
    // repeated for each request, since a dequeued cell may have served another entry before.
    cell->setUserInfo(userInfo_);
    bindPage(*cell);
    cell->setEventHandlerBlock(relayEvents());
    return cell;
}

KXJHEventHandlerBlock KXJHContentController::relayEvents() {
    // The cell keeps this block and the controller owns the table with its cells, so a strong
    // capture would close a cycle.
    std::weak_ptr<KXJHContentController> weak =
        std::static_pointer_cast<KXJHContentController>(weak_from_this().lock());
    return plat::weakly(weak, [](KXJHContentController& self, long type, const KXJHCellEventData& data) {
        // The handler is read when the event occurs, so one that is set or replaced after the cell
        // was made still receives it.
        if (self.eventHandlerBlock_) self.eventHandlerBlock_(type, data);
    });
}

// ---- Groups --------------------------------------------------------------------------------------

void KXJHGiftContentController::bindViewWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    // Stored before bindEntry, whose reload can lead to bindPage, which passes indexRow_ to the
    // page.
    indexRow_ = index;
    bindEntry(event, data);
}

void KXJHGiftContentController::bindPage(KXJHActivityPageCell& cell) {
    // A cell that is not a gift page is left unbound but is still shown and still relays its
    // events.
    if (auto* page = dynamic_cast<KXJHGiftPageCell*>(&cell)) page->binDataWithEvent(eventID(), data(), indexRow_);
}

void KXJHMallContentController::bindViewWithEvent(const std::string& event, const KXJHActivityData& data) {
    bindEntry(event, data);
}

void KXJHMallContentController::bindPage(KXJHActivityPageCell& cell) {
    // Mall pages take no row index, which is why this group binds with two arguments and keeps no
    // index of its own.
    if (auto* page = dynamic_cast<KXJHMallPageCell*>(&cell)) page->binDataWithEvent(eventID(), data());
}

// The number is the row height in design units, which rowHeight() multiplies by the group's scale:
// at a landscape scale of 2, 367 becomes 734.
KXJHRightBaseController::KXJHRightBaseController() : KXJHGiftContentController(KXJHPageGroup::GiftLandscape, 367) {}

KXPorContentViewController::KXPorContentViewController()
    : KXJHGiftContentController(KXJHPageGroup::GiftPortrait, 525) {}

std::shared_ptr<plat::TableViewCell> KXPorContentViewController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                       plat::IndexPath path) {
    auto cell = KXJHGiftContentController::cellForRowAtIndexPath(table, path);
    // The base call has already bound the cell. Only this page type takes a select block, so the
    // plain fallback cell and other page classes pass through unchanged.
    if (auto* page = dynamic_cast<KXPorContentGiftCell*>(cell.get())) {
        std::weak_ptr<KXPorContentViewController> weak =
            std::static_pointer_cast<KXPorContentViewController>(weak_from_this().lock());
        // Held weakly for the same reason as the event relay, and selectBlock_ is likewise read at
        // the moment of selection.
        page->setSelectBlock(plat::weakly(weak, [](KXPorContentViewController& self, long index) {
            if (self.selectBlock_) self.selectBlock_(index);
        }));
    }
    return cell;
}

KXPropsMallRightBaseController::KXPropsMallRightBaseController()
    : KXJHMallContentController(KXJHPageGroup::MallLandscape, 375) {}

// A portrait group, so the portrait scale applies: 440 at 0.5 gives rows of 220.
KXPorMallContentController::KXPorMallContentController()
    : KXJHMallContentController(KXJHPageGroup::MallPortrait, 440) {}
