#pragma once
// The content controllers: the one-row table of a mall window whose row is the page of the
// selected menu entry. A controller picks the page class from the activity id (read as the
// platform reads an integer from a text: "03" and "3a" are 3), hands the page the role record and
// the activity data, and passes the page's events (and, in the portrait gift table, its tier
// choice) up unchanged. It holds no activity logic.
//
//   KXJHRightBaseController         landscape gift and discount windows   row landscapeScale(367)
//   KXPorContentViewController      portrait gift and discount windows    row portraitScale(525)
//   KXPropsMallRightBaseController  landscape props mall window           row landscapeScale(375)
//   KXPorMallContentController      portrait props mall window            row portraitScale(440)
//
// The tables are what the page classes registered (`KXJHPageClasses`): each page its maker by its
// class name and the menu ids it shows in its group. An id no page registered for gets the empty
// base page of the table's group. Main queue only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/role_model.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "props/frame/cell_event.h"
#include "props/frame/page_cells.h"

enum class KXJHPageGroup { GiftLandscape, GiftPortrait, MallLandscape, MallPortrait };

class KXJHPageClasses {
public:
    using Maker = std::function<std::shared_ptr<KXJHActivityPageCell>(const std::string& reuseIdentifier)>;

    // The page class the table of `group` names for an activity id text: the class registered for
    // that id in the group; the group's base cell for an id no page registered for.
    static std::string pageClassNameForEvent(KXJHPageGroup group, const std::string& event);
    // The group's base cell.
    static std::string baseClassName(KXJHPageGroup group);
    // Every class of the group's table: the base, then the registered page classes in id order.
    static std::vector<std::string> classNames(KXJHPageGroup group);

    // A page class makes itself known: its maker by its class name, and the menu ids it shows in
    // the table of `group` (a later registration of a name or of an id replaces the earlier).
    static void registerPage(KXJHPageGroup group, const std::string& className,
                             const std::vector<std::int64_t>& menuIds, Maker maker);
    template <class T>
    static void registerPage(const std::string& className, const std::vector<std::int64_t>& menuIds) {
        registerPage(groupOf<T>(), className, menuIds, [](const std::string& id) { return KXJHMakePageCell<T>(id); });
    }
    // Page twins (`KXJHPageTwin`) make themselves known by their own class names, each for the
    // same menu ids in its own group, in order.
    template <class... Twins>
    static void registerTwins(const std::vector<std::int64_t>& menuIds) {
        (registerPage<Twins>(Twins::kClassName, menuIds), ...);
    }
    // The table a page class shows in: gift or mall by its base, the orientation its base names.
    template <class T>
    static constexpr KXJHPageGroup groupOf() {
        static_assert(std::is_base_of_v<KXJHGiftPageCell, T> || std::is_base_of_v<KXJHMallPageCell, T>,
                      "a page stands on a gift or a mall base");
        if constexpr (std::is_base_of_v<KXJHGiftPageCell, T>) {
            return T::kIsLandscape ? KXJHPageGroup::GiftLandscape : KXJHPageGroup::GiftPortrait;
        } else {
            return T::kIsLandscape ? KXJHPageGroup::MallLandscape : KXJHPageGroup::MallPortrait;
        }
    }
    // The maker of a class: the registered one, the base cells' own, or null.
    static Maker maker(const std::string& className);
    static void resetForTesting();
};

class KXJHContentController : public plat::ViewController,
                              public plat::TableViewDataSource,
                              public plat::TableViewDelegate {
public:
    std::string className() const override = 0;

    void loadView() override;
    void viewDidLoad() override;
    const std::shared_ptr<plat::TableView>& tableView();

    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    const std::shared_ptr<KXJSuperRoleModel>& userInfo() const { return userInfo_; }
    const std::string& eventID() const { return eventID_; }
    const KXJHActivityData& data() const { return data_; }
    void setEventHandlerBlock(KXJHEventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    const KXJHEventHandlerBlock& eventHandlerBlock() const { return eventHandlerBlock_; }

    // The class of the page shown for the stored `eventID` (the argument is not what decides):
    // the registered page class, else the group's base.
    std::string cellClassWithEvent(const std::string& event) const;
    // The scaled row height, the same for every page of the table.
    double rowHeight() const;

    long numberOfRowsInSection(plat::TableView&, long) override { return 1; }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return rowHeight(); }

protected:
    KXJHContentController(KXJHPageGroup group, double designRowHeight);
    // Stores the entry and reloads the table.
    void bindEntry(const std::string& event, const KXJHActivityData& data);
    // The group's bind of a dequeued page.
    virtual void bindPage(KXJHActivityPageCell& cell) = 0;
    // A page's events, relayed while the controller lives.
    KXJHEventHandlerBlock relayEvents();

private:
    // Registers `name` with the table view once: its maker is looked up when a cell is made, so a
    // page registered after the table was set up is still found.
    void registerTableClass(const std::string& name);

    KXJHPageGroup group_;
    double designRowHeight_;
    std::shared_ptr<plat::TableView> tableView_;
    std::set<std::string> tableClasses_;
    std::string eventID_;
    KXJHActivityData data_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    KXJHEventHandlerBlock eventHandlerBlock_;
};

// ---- Gift and discount windows ----------------------------------------------------------------
class KXJHGiftContentController : public KXJHContentController {
public:
    // Stores indexRow, eventID and data, then reloads.
    void bindViewWithEvent(const std::string& event, const KXJHActivityData& data, long index);
    long indexRow() const { return indexRow_; }

protected:
    using KXJHContentController::KXJHContentController;
    void bindPage(KXJHActivityPageCell& cell) override;

private:
    long indexRow_ = 0;
};

class KXJHRightBaseController final : public KXJHGiftContentController {
public:
    KXJHRightBaseController();
    PLAT_CLASS_NAME("KXJHRightBaseController")
};

class KXPorContentViewController final : public KXJHGiftContentController {
public:
    KXPorContentViewController();
    PLAT_CLASS_NAME("KXPorContentViewController")

    // The tier a page picked, passed up while the controller lives.
    void setSelectBlock(KXJHSelectBlock block) { selectBlock_ = std::move(block); }
    const KXJHSelectBlock& selectBlock() const { return selectBlock_; }

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

private:
    KXJHSelectBlock selectBlock_;
};

// ---- Props mall window --------------------------------------------------------------------------
class KXJHMallContentController : public KXJHContentController {
public:
    // Stores eventID and data, then reloads.
    void bindViewWithEvent(const std::string& event, const KXJHActivityData& data);

protected:
    using KXJHContentController::KXJHContentController;
    void bindPage(KXJHActivityPageCell& cell) override;
};

class KXPropsMallRightBaseController final : public KXJHMallContentController {
public:
    KXPropsMallRightBaseController();
    PLAT_CLASS_NAME("KXPropsMallRightBaseController")
};

class KXPorMallContentController final : public KXJHMallContentController {
public:
    KXPorMallContentController();
    PLAT_CLASS_NAME("KXPorMallContentController")

    // Kept for the window's sake; the portrait mall pages have no tier list and never call it.
    void setSelectBlock(KXJHSelectBlock block) { selectBlock_ = std::move(block); }
    const KXJHSelectBlock& selectBlock() const { return selectBlock_; }

private:
    KXJHSelectBlock selectBlock_;
};
