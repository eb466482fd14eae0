#pragma once
// TNSuTabBarVC: the user centre, a full-screen portrait tab bar of five tabs, each in its own
// TNNavigationController: "我的", "福利", "任务" (the signed task page), "攻略" and "客服" (the
// customer-service page). Dismiss requests addressed to it are dropped unless it presents
// something or the log-out path let them through (isShouldDismiss). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/orientation.h"
#include "platform/ui/screen.h"

class TNSuTabBarVC : public plat::TabBarController, public plat::PrefersOrientation {
public:
    static constexpr const char* kTintColor = "#4988FD";

    PLAT_CLASS_NAME("TNSuTabBarVC")

    const std::function<void()>& logoutBlock() const { return logoutBlock_; }
    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    bool isShouldDismiss() const { return isShouldDismiss_; }
    void setIsShouldDismiss(bool value) { isShouldDismiss_ = value; }

    // The addresses the two web tabs load, as built when the view loaded (empty before).
    const std::string& taskAddress() const { return taskAddress_; }
    const std::string& customerServiceAddress() const { return customerServiceAddress_; }

    void viewDidLoad() override;
    void addChildVcs();
    using plat::TabBarController::addChildViewController;
    void addChildViewController(const std::shared_ptr<plat::ViewController>& controller, const std::string& title,
                                const std::string& image, const std::string& selectedImage);
    bool shouldAutorotate() const override { return false; }
    plat::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return plat::InterfaceOrientation::Portrait;
    }
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;
    // Leaving, however it leaves, stops the web tabs.
    void viewWillDisappear(bool animated) override;
    // Stops the web tabs' loads: before the log-out is reported, and when the centre closes.
    void stopWebTabs();

    // The task page's address: base + "Agreement/rw?username=..&device=ios&imel=..&gameid=..
    // &logintime=..&sign=..". Values are form-encoded; the signature is the lower-case MD5 of
    // "username=<name>&appkey=<key>&logintime=<time>" over the raw values (a missing name is empty).
    static std::string taskAddressWith(const std::string& base, const std::optional<std::string>& userName,
                                       const std::string& advertisingId, const std::string& gameID,
                                       const std::string& loginTime, const std::string& key);
    // base + "sdkservicesdk/sdk_kefu_index?username=..&type=ios&cpsId=..&appid=..", values form-encoded.
    static std::string customerServiceAddressWith(const std::string& base, const std::optional<std::string>& userName,
                                                  const std::optional<std::string>& channelId,
                                                  const std::optional<std::string>& appId);

private:
    // The player signed out elsewhere (the page): the centre shows nobody's account any more.
    void closeForSignOut();

    std::function<void()> logoutBlock_;
    plat::NotificationObserver sessionEnded_;
    bool isShouldDismiss_ = false;
    std::string taskAddress_;
    std::string customerServiceAddress_;
};
