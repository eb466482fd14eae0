#pragma once
// The props façade as the channel core sees it: the only door into the props mall. `KXPropsSDK`
// implements it; the channel core holds it through this interface so that its tests can stand in.
#include <memory>
#include <string>

#include "kit/purchase.h"
#include "kit/role_model.h"

// The props façade's delegate (the channel core).
class KXPropsSDKDelegate {
public:
    virtual ~KXPropsSDKDelegate() = default;
    // A mall window hands over a props order text to be paid; `ended` hears once when the
    // purchase is over (paid, refused, failed, its sheet closed, or never started).
    virtual void props_order(const std::string& orderText, KXJHPurchase::Ended ended) = 0;
    // A mall window closed so that the player can recharge ("openChargeView").
    virtual void props_rechargeCallBack(const std::string& text) = 0;
};

class KXPropsSDKFacade {
public:
    virtual ~KXPropsSDKFacade() = default;
    virtual void setDelegate(std::weak_ptr<KXPropsSDKDelegate> delegate) = 0;
    // At launch, on the main queue.
    virtual void props_initDatasWithDevicesInfo(const std::string& devicesInfo, const std::string& platformId) = 0;
    // After each accepted role report; called on the channel transport's reply queue.
    virtual void props_roleUpdateWithRoleModel(const KXJSuperRoleModel& /*role*/) {}
    // The three mall openers (gift window "1", props mall "2", discount "3"), on the main queue.
    virtual void props_openPropsShop() {}
    virtual void props_openResourceStore() {}
    virtual void props_openSuperDiscount() {}
    // A payment succeeded: open mall windows reload.
    virtual void postOrderNotification() {}
    // Sign-out: timers stopped, windows closed, pending pop-ups emptied.
    virtual void props_logout() {}
};
