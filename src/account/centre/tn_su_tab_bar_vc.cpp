/*
 * Assembles the user centre's five tabs and controls how the centre may close. viewDidLoad builds
 * the two web addresses once, wraps each page in a navigation controller and starts the web tabs
 * at once. isShouldDismiss_ is the shared switch: a dismissal of the centre itself is dropped
 * until the log-out button or the end of the session sets it. Both of those paths also stop the
 * web tabs before leaving.
 */
#include "account/centre/tn_su_tab_bar_vc.h"

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_strategy_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/tn_su_welfare_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_request.h"
#include "account/core/account_session.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"

// Builds the task page's address from its arguments alone. A missing user name becomes an empty
// field, so the query keeps its shape.
std::string TNSuTabBarVC::taskAddressWith(const std::string& base, const std::optional<std::string>& userName,
                                          const std::string& advertisingId, const std::string& gameID,
                                          const std::string& loginTime, const std::string& key) {
    const std::string name = userName.value_or("");
    // Signed over the raw name, key and time, while the query carries the encoded forms. loginTime
    // has to be the same string in both places, and the key is not a query field of its own.
    const std::string sign = NSStringURLEncode::accountURLSignature(name, key, loginTime);
    return base + "Agreement/rw?username=" + plat::formEncode(name) +
           "&device=ios&imel=" + plat::formEncode(advertisingId) + "&gameid=" + plat::formEncode(gameID) +
           "&logintime=" + plat::formEncode(loginTime) + "&sign=" + sign;
}

// Absent values are sent as empty fields rather than left out. Unlike the task page's address,
// this one has no time and no signature.
std::string TNSuTabBarVC::customerServiceAddressWith(const std::string& base,
                                                     const std::optional<std::string>& userName,
                                                     const std::optional<std::string>& channelId,
                                                     const std::optional<std::string>& appId) {
    return base + "sdkservicesdk/sdk_kefu_index?username=" + plat::formEncode(userName.value_or("")) +
           "&type=ios&cpsId=" + plat::formEncode(channelId.value_or("")) +
           "&appid=" + plat::formEncode(appId.value_or(""));
}

void TNSuTabBarVC::viewDidLoad() {
    plat::TabBarController::viewDidLoad();
    // The observer is kept in a member and calls back weakly, so the registration does not hold
    // the centre alive.
    sessionEnded_ = plat::NotificationCenter::defaultCenter().addObserver(
        TNAccountSession::kEndedNotification, plat::weakly(this, &TNSuTabBarVC::closeForSignOut));
    auto bar = tabBar();
    bar->setBarTintColor(plat::Color::whiteColor());
    bar->setShadowColor(plat::Color(250 / 255.0, 250 / 255.0, 250 / 255.0, 1));
    bar->setTintColor(UIColorRQExtention::colorWithHexString(kTintColor));
    view()->setBackgroundColor(plat::Color::whiteColor());
    addChildVcs();
}

// Closes the centre when the session ends by some other road than its own log-out button. It does
// nothing if the centre is not presented.
void TNSuTabBarVC::closeForSignOut() {
    // The centre's own log-out is already on its way out.
    if (isShouldDismiss_ || !presentingViewController()) return;
    // Has to be set before the dismissal below, which the override would otherwise drop.
    setIsShouldDismiss(true);
    stopWebTabs();
    dismissViewControllerAnimated(false);
}

// Makes the pages, adds them in the order of the tab bar and starts the web pages. The scenes are
// registered first, because the instantiate calls below look them up.
void TNSuTabBarVC::addChildVcs() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNUserCentre::registerScenes();
    auto store = ShareVale::sharedInstance();
    const auto& settings = AccountSettings::current();
    const auto userName = store->userName();
    // Fixed for as long as the centre stays open.
    if (settings.taskPageKey.empty()) plat::logWarning("account", "no task page key in the account settings");
    // The timestamp is taken here once and goes into both the query and the signature.
    taskAddress_ =
        taskAddressWith(settings.baseAddress, userName, account_request::advertisingIdentifier(),
                        store->gameID().value_or(""), NSStringURLEncode::getNowTimeTimestamp(), settings.taskPageKey);
    customerServiceAddress_ =
        customerServiceAddressWith(settings.baseAddress, userName, store->chanelid(), store->appID());
    plat::logInfo("account", "task page: " + plat::addressForLog(taskAddress_));

    auto& scenes = DERIRScenes::sharedInstance();
    auto user = std::dynamic_pointer_cast<TNSuUserVC>(scenes.instantiate(TNUserCentre::kStoryboard, "TNSuUserVC"));
    // A scene that is missing or of another class gives null from the cast, so a plain page is
    // made instead.
    if (!user) user = std::make_shared<TNSuUserVC>();
    user->setLogoutBlock(plat::weakly(this, [](TNSuTabBarVC& self) {
        // The flag comes first for two reasons: the dismissal at the end needs it, and if the
        // log-out block ends the session, closeForSignOut sees it and does not dismiss a second
        // time.
        self.setIsShouldDismiss(true);
        // The tabs still loading carry the player's name: they stop before the log-out goes out.
        self.stopWebTabs();
        if (self.logoutBlock_) self.logoutBlock_();
        self.dismissViewControllerAnimated(true);
    }));
    auto webPage = [&scenes](const std::string& name, const std::string& url) {
        auto page = std::dynamic_pointer_cast<TNSuWebVC>(
            scenes.instantiate(TNUserCentre::kStoryboard, TNSuWebVC::kSceneIdentifier));
        if (!page) page = TNSuWebVC::fromScene();
        // The name and address are set before anything asks for the page's view, since the load
        // starts with the view.
        page->setName(name);
        page->setUrl(url);
        return page;
    };
    auto task = webPage("任务", taskAddress_);
    auto service = webPage("客服", customerServiceAddress_);
    addChildViewController(user, "我的", "tn_tabbar_one0", "tn_tabbar_one1");
    addChildViewController(std::make_shared<TNSuWelfareVC>(), "福利", "tn_tabbar_two0", "tn_tabbar_two1");
    addChildViewController(task, "任务", "tn_tabbar_three0", "tn_tabbar_three1");
    addChildViewController(std::make_shared<TNSuStrategyVC>(), "攻略", "tn_tabbar_four0", "tn_tabbar_four1");
    addChildViewController(service, "客服", "tn_tabbar_five0", "tn_tabbar_five1");
    setSelectedIndex(0);
    // The web tabs load with the centre: a new web view takes seconds before its first page shows,
    // and a player who turned to the tab would meet a blank page meanwhile.
    task->view();
    service->view();
}

// Sets the tab's title and images on the page itself, then adds it as the root of its own
// navigation controller, so each tab keeps a separate stack.
void TNSuTabBarVC::addChildViewController(const std::shared_ptr<plat::ViewController>& controller,
                                          const std::string& title, const std::string& image,
                                          const std::string& selectedImage) {
    auto& item = controller->tabBarItem();
    item.image = UIImageTNColor::sdkImageNamed(image);
    item.selectedImage = UIImageTNColor::sdkImageNamed(selectedImage);
    item.title = title;
    addTab(std::make_shared<TNNavigationController>(controller));
}

// Walks the full stack of each tab, not just its root, so web pages pushed on top are stopped too.
// Tabs and pages of other kinds are passed over.
void TNSuTabBarVC::stopWebTabs() {
    PLAT_REQUIRE_MAIN_THREAD();
    for (const auto& tab : viewControllers()) {
        auto nav = std::dynamic_pointer_cast<plat::NavigationController>(tab);
        if (!nav) continue;
        for (const auto& page : nav->viewControllers()) {
            if (auto web = std::dynamic_pointer_cast<TNSuWebVC>(page)) web->stopLoads();
        }
    }
}

void TNSuTabBarVC::viewWillDisappear(bool animated) {
    plat::TabBarController::viewWillDisappear(animated);
    // The view also disappears when something merely covers it; the loads stop only when the
    // centre is really closing.
    if (isBeingDismissed()) stopWebTabs();
}

// Lets a dismissal through in two cases: something is presented over the centre, or leaving has
// been allowed by isShouldDismiss_. A dropped request does not run its completion, so callers must
// not count on it.
void TNSuTabBarVC::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The centre leaves through its navigation controllers or the log-out path only.
    if (presentedViewController() || isShouldDismiss_) {
        plat::TabBarController::dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    plat::logInfo("account", "user centre: dismiss request dropped");
}
