#include "props/sdk/props_sdk.h"

#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/view.h"
#include "props/core/countdown.h"
#include "props/core/network_manager.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"

namespace {

constexpr plat::Duration kOpenerGuard = plat::seconds(2.0);

// Made on first use, with the scheduler's menu opener pointing at it.
plat::ServiceSlot<std::shared_ptr<KXPropsSDK>> instanceSlot{
    "props façade instance",
    [] {
        KXJHTool::setMenuOpener([](int menuId) { KXPropsSDK::sharedInstance()->openMenuid(menuId); });
        return std::make_shared<KXPropsSDK>();
    },
    plat::StandIn::RealDefault};

// Position of the last entry whose id has the menu id's integer value; 0 when none (or 0).
int indexOf(const KXJHMenuList& list, int menuId) {
    int index = 0;
    if (menuId == 0) return index;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && plat::leadingInt64(list[i]->menu_id).value_or(0) == menuId) index = static_cast<int>(i);
    }
    return index;
}

}  // namespace

std::shared_ptr<KXPropsSDK> KXPropsSDK::sharedInstance() { return instanceSlot.get(); }

void KXPropsSDK::resetForTesting() {
    instanceSlot.reset();
    (void)sharedInstance();  // a fresh façade at once, its opener installed
}

void KXPropsSDK::setDelegate(std::weak_ptr<KXPropsSDKDelegate> delegate) { delegate_ = std::move(delegate); }

const KXDetectParam& KXPropsSDK::detect() {
    if (!detect_) detect_ = std::make_unique<KXDetectParam>();
    return *detect_;
}

void KXPropsSDK::props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) {
    isStartTimer_ = false;
    open_ = {};
    devicesInfo_ = devicesInfo;
    platformId_ = platformId;
    KXJHNetworkManager::setIdentity(platformId, devicesInfo);
    KXJHTool::clearPendingPops();
}

void KXPropsSDK::props_roleUpdateWithRoleModel(const KXJSuperRoleModel& role) {
    // Called on the channel's reply queue: the record, the flag and the boot are main-queue state.
    auto record = std::make_shared<const KXJSuperRoleModel>(role);
    std::weak_ptr<KXPropsSDK> weak = weak_from_this();
    plat::DispatchQueue::main().asyncUnlessCurrent(plat::weakly(weak, [record](KXPropsSDK& self) {
        self.roleModel_ = record;
        KXJHTool::sharedInstance().bootIndexWithRoleInfo(
            *record, self.isStartTimer_, true, [](const KXJHTool::MenuTable&) {}, [](const std::string&) {});
        self.isStartTimer_ = true;
    }));
}

int KXPropsSDK::slotOf(const std::string& type) { return type == "1" ? 0 : type == "2" ? 1 : 2; }

void KXPropsSDK::openType(const std::string& type) {
    PLAT_REQUIRE_MAIN_THREAD();
    const int slot = slotOf(type);
    // The flag holds while the type's window is shown; one left behind by a window that went
    // away without its close block does not lock the opener.
    if (open_[slot] && windowShown(slot)) return;
    getShowMenuDatasWithType(type, 0);
    std::weak_ptr<KXPropsSDK> weak = weak_from_this();
    plat::DispatchQueue::main().asyncAfter(kOpenerGuard, [weak, slot] {
        // Only a flag whose window never appeared (or is gone) is cleared: a second window of the
        // same type must not open over one that is still shown.
        if (auto self = weak.lock(); self && !self->windowShown(slot)) self->open_[slot] = false;
    });
}

void KXPropsSDK::props_openPropsShop() { openType("1"); }
void KXPropsSDK::props_openResourceStore() { openType("2"); }
void KXPropsSDK::props_openSuperDiscount() { openType("3"); }

void KXPropsSDK::openMenuid(int menuId) { getShowMenuDatasWithType(menuId == 15 ? "2" : "3", menuId); }

void KXPropsSDK::getShowMenuDatasWithType(const std::string& type, int menuId) {
    if (detect().kx_detectContainsEmptyString(roleModel_.get())) return;
    std::weak_ptr<KXPropsSDK> weak = weak_from_this();
    KXJHTool::sharedInstance().bootIndexWithRoleInfo(
        *roleModel_, false, false,
        plat::weakly(weak,
                     [type, menuId](KXPropsSDK& self, const KXJHTool::MenuTable& table) {
                         const auto found = table.find(type);
                         self.display(type, menuId, found == table.end() ? KXJHMenuList{} : found->second);
                     }),
        [](const std::string&) {});
}

bool KXPropsSDK::windowShown(int slot) const {
    auto view = shown_[slot].lock();
    return view && view->window() != nullptr;
}

void KXPropsSDK::windowClosed(int slot, int code) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (code == 1) {
        if (auto delegate = delegate_.lock()) delegate->props_rechargeCallBack("openChargeView");
    }
    open_[slot] = false;
}

void KXPropsSDK::showNoSetPop() {
    for (const auto& view : KXJHViewsOfClasses({kxjh_views::kNoSetPop})) {
        if (auto* pop = dynamic_cast<KXJHNoSetPop*>(view.get())) pop->dissmiss();
    }
    if (auto pop = KXJHPropsViewFactory::sharedInstance()->makeNoSetPopView()) pop->show();
}

void KXPropsSDK::display(const std::string& type, int menuId, const KXJHMenuList& list) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (list.empty()) {
        showNoSetPop();
        return;
    }
    const int slot = slotOf(type);
    // Two opener calls made before the first boot answer each end here: one window per type.
    if (open_[slot] && windowShown(slot)) return;

    const bool landscape = KXJHIsLandscapeNow();
    auto& factory = *KXJHPropsViewFactory::sharedInstance();
    std::weak_ptr<KXPropsSDK> weak = weak_from_this();
    auto role = std::make_shared<KXJSuperRoleModel>(*roleModel_);
    std::shared_ptr<plat::View> view;
    if (type == "1") {
        auto window = factory.makeGiftsView(landscape);
        if (!window) return;
        window->setUserInfo(role);
        window->setMenuGiftsInfo(list);
        window->setPropsCloseBlock(plat::weakly(weak, [](KXPropsSDK& self, int code) { self.windowClosed(0, code); }));
        window->show();
        view = window->propsView();
    } else if (type == "2") {
        auto window = factory.makeMallView(landscape);
        if (!window) return;
        window->setUserInfo(role);
        window->setMenuHallInfo(list);
        window->setCloseBlock(plat::weakly(weak, [](KXPropsSDK& self) { self.windowClosed(1, 0); }));
        window->showWithIndex(indexOf(list, menuId));
        view = window->propsView();
    } else if (landscape) {
        auto window = factory.makeDiscountView();
        if (!window) return;
        window->setUserInfo(role);
        window->setMenuGiftsInfo(list);
        window->setCloseBlock(plat::weakly(weak, [](KXPropsSDK& self, int code) { self.windowClosed(2, code); }));
        window->showWithIndex(indexOf(list, menuId));
        view = window->propsView();
    } else {
        auto window = factory.makePorDiscountView();
        if (!window) return;
        window->setUserInfo(role);
        window->setMenuGiftsInfo(list);
        // A close to recharge is passed on as from the gift windows, not dropped.
        window->setPropsCloseBlock(plat::weakly(weak, [](KXPropsSDK& self, int code) { self.windowClosed(2, code); }));
        window->showWithIndex(indexOf(list, menuId));
        view = window->propsView();
    }
    shown_[slot] = view;
    open_[slot] = true;
}

void KXPropsSDK::props_order(const std::string& orderText, KXJHPurchase::Ended ended) {
    std::weak_ptr<KXPropsSDK> weak = weak_from_this();
    // A block dropped here (no delegate, the façade gone) drops `ended` with it; the caller's
    // gate opens when its own hold goes.
    plat::DispatchQueue::main().asyncUnlessCurrent(plat::weakly(weak, [orderText, ended](KXPropsSDK& self) {
        if (auto delegate = self.delegate_.lock()) {
            delegate->props_order(orderText, ended);
        } else {
            plat::logWarning("props", "a props order arrived with no delegate to pay it");
        }
    }));
}

void KXPropsSDK::postOrderNotification() {
    plat::NotificationCenter::defaultCenter().post("KXPROPSPAYSUCCESSNotification");
}

void KXPropsSDK::removeTimeKey() {
    auto& countdown = KXJHCountdown::shareInstance();
    for (const auto& key : countdown.timerDictionary())
        countdown.cancelTimer(key);
}

void KXPropsSDK::removeKxSubviews() {
    PLAT_REQUIRE_MAIN_THREAD();
    KXJHDismissPropsWindows({kxjh_views::kGiftsLandscape, kxjh_views::kGiftsPortrait, kxjh_views::kMallLandscape,
                             kxjh_views::kMallPortrait, kxjh_views::kDiscountLandscape, kxjh_views::kDiscountPortrait});
}

void KXPropsSDK::props_logout() {
    isStartTimer_ = false;
    removeTimeKey();
    removeKxSubviews();
    KXJHTool::clearPendingPops();
    plat::NotificationCenter::defaultCenter().post("KXPROPSLOGOUTNotification", nullptr, plat::Json{{"islogout", "1"}});
}
