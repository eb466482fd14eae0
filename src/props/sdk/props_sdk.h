#pragma once
// The props façade: the channel core's only door into the props mall. It keeps the player's
// identity (device code, platform id, role record) and the delegate that pays the mall's orders,
// opens the three kinds of mall window in the form of the status-bar orientation, and lets the
// pop-up scheduler open windows at a menu. Mall logic lives in the props core (`KXJHTool`).
//
// Threads: the role update may be called on any queue (the channel calls it on its transport's
// reply queue); it moves to the main queue, where every other operation runs and all state lives.
// `props_order` may be called from any queue; the delegate hears it on the main queue.
#include <array>
#include <memory>
#include <string>

#include "kit/detect_param.h"
#include "kit/role_model.h"
#include "props/core/props_facade.h"
#include "props/core/records.h"

namespace plat {
class View;
}

class KXPropsSDK final : public KXPropsSDKFacade, public std::enable_shared_from_this<KXPropsSDK> {
public:
    // Made once on first use; also installs itself as the scheduler's window opener.
    static std::shared_ptr<KXPropsSDK> sharedInstance();
    static void resetForTesting();

    KXPropsSDK() = default;
    KXPropsSDK(const KXPropsSDK&) = delete;
    KXPropsSDK& operator=(const KXPropsSDK&) = delete;

    // ---- KXPropsSDKFacade ----
    void setDelegate(std::weak_ptr<KXPropsSDKDelegate> delegate) override;
    void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) override;
    void props_roleUpdateWithRoleModel(const KXJSuperRoleModel& role) override;
    void props_openPropsShop() override;
    void props_openResourceStore() override;
    void props_openSuperDiscount() override;
    void postOrderNotification() override;
    void props_logout() override;

    // The same as setDelegate.
    void props_setStartListener(std::weak_ptr<KXPropsSDKDelegate> delegate) { setDelegate(std::move(delegate)); }

    // A mall window hands a props order text over to be paid (any queue; main-queue delivery).
    void props_order(const std::string& orderText, KXJHPurchase::Ended ended = {});

    // The scheduler's opener: 15 opens the props mall at 15, anything else the discount window.
    void openMenuid(int menuId);
    // Role check, fresh boot, then the window of the type ("1", "2", "3") at the menu (0: first).
    void getShowMenuDatasWithType(const std::string& type, int menuId);
    // Sign-out parts: every countdown key cancelled; every mall window of both forms dismissed.
    void removeTimeKey();
    void removeKxSubviews();

    // ---- State (main queue) ----
    std::shared_ptr<const KXJSuperRoleModel> roleModel() const { return roleModel_; }
    const std::string& devicesInfo() const { return devicesInfo_; }
    const std::string& platformId() const { return platformId_; }
    bool isStartTimer() const { return isStartTimer_; }
    bool isOpenGiftProps() const { return open_[0]; }
    bool isOpenHallProps() const { return open_[1]; }
    bool isOpenDiscountProps() const { return open_[2]; }
    // The role checker, made on first use.
    const KXDetectParam& detect();

private:
    static int slotOf(const std::string& type);
    void openType(const std::string& type);
    void display(const std::string& type, int menuId, const KXJHMenuList& list);
    void showNoSetPop();
    // The window the type showed last is still on screen.
    bool windowShown(int slot) const;
    // A window of the slot's type closed; code 1 (gift and portrait discount windows) asks to recharge.
    void windowClosed(int slot, int code);

    std::weak_ptr<KXPropsSDKDelegate> delegate_;
    std::shared_ptr<const KXJSuperRoleModel> roleModel_;
    std::string devicesInfo_;
    std::string platformId_;
    std::unique_ptr<KXDetectParam> detect_;
    bool isStartTimer_ = false;
    // Open flags of types "1", "2", "3" and the window each showed last.
    std::array<bool, 3> open_{};
    std::array<std::weak_ptr<plat::View>, 3> shown_;
};
