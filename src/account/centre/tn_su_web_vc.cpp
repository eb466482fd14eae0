/*
 * Shows one web address in a page and decides what each navigation from it may do. The caller sets
 * the name, address and flags first, because viewDidLoad reads them once to build the bar and
 * start the request. After that the web view reports back through the delegate methods, where a
 * navigation is allowed, cancelled or handed to the system. stopLoads sets a one-way flag that
 * both the first load and the policy check obey.
 */
#include "account/centre/tn_su_web_vc.h"

#include "account/centre/user_centre.h"
#include "account/core/share_vale.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/net/url_request.h"
#include "platform/ui/navigation_controller.h"

std::shared_ptr<TNSuWebVC> TNSuWebVC::fromScene() { return std::make_shared<TNSuWebVC>(); }

void TNSuWebVC::loadView() {
    plat::ViewController::loadView();
    view()->setBackgroundColor(plat::Color::whiteColor());
    // The scene's web view fills the page; its delegate is the controller (held weakly).
    auto web = plat::makeWebView();
    // This builds a shared_ptr that shares the controller's ownership but points at its delegate
    // base. shared_from_this needs an existing shared owner, which is why the scene is made with
    // make_shared.
    web->setNavigationDelegate(std::shared_ptr<plat::WebNavigationDelegate>(shared_from_this(), this));
    node_ = std::make_shared<plat::WebViewNode>(web);
    node_->setBackgroundColor(plat::Color::whiteColor());
    view()->addSubview(node_);
    // Only a weak reference is kept, so node_ is what ties the web view to this page, and each use
    // has to lock and test it.
    webView_ = web;
}

void TNSuWebVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

void TNSuWebVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    if (!node_) return;
    // Room for the bar above and, while it shows, the tab bar below.
    const plat::Rect bounds = view()->bounds();
    double top = 0;
    if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) top = nav->barHeight();
    double bottom = 0;
    if (auto* tabs = tabBarController(); tabs && !tabs->tabBar()->isHidden()) bottom = tabs->tabBar()->frame().height();
    // With bounds 800 high, a bar of 88 and a tab bar of 83, the node starts at 88 and is 629
    // high. The max keeps the height from going negative when the bars need more room than there
    // is.
    node_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top - bottom)});
}

const std::shared_ptr<plat::Button>& TNSuWebVC::backBtn() {
    if (!backBtn_) {
        backBtn_ =
            TNUserCentre::barImageButton(kBackImage, kBackAccessibilityId, plat::weakly(this, &TNSuWebVC::goBack));
    }
    return backBtn_;
}

const std::shared_ptr<plat::Button>& TNSuWebVC::moreBtn() {
    if (!moreBtn_) {
        moreBtn_ =
            TNUserCentre::barImageButton(kMoreImage, kMoreAccessibilityId, plat::weakly(this, &TNSuWebVC::goToSafari));
    }
    return moreBtn_;
}

void TNSuWebVC::_initUI() {
    navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", backBtn(), {}}};
    setTitle(name_);
    navigationItem().title = name_;
    // Only an address can be loaded; anything else leaves the page empty.
    if (auto web = webView(); web && !stopped_ && NSStringURLEncode::isURL(url_)) {
        plat::WebRequest request(url_);
        request.timeoutInterval = std::chrono::duration<double>(plat::kDefaultRequestTimeout).count();
        web->loadRequest(request);
    }
    if (isShowMore_) navigationItem().rightBarButtonItems = {plat::BarButtonItem{"", moreBtn(), {}}};
    // The item was edited in place, so the navigation controller is told to pick up the new title
    // and buttons.
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

void TNSuWebVC::goBack() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Page history comes first: the controller is popped or the centre closed only once the web
    // view has nothing to go back to.
    if (auto web = webView(); web && web->canGoBack()) {
        web->goBack();
        return;
    }
    if (isShowSuperVc_) {
        if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    TNUserCentre::closeFromPage(*this);
}

void TNSuWebVC::goToSafari() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNUserCentre::openWithSystem(url_);
}

void TNSuWebVC::stopLoads() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (stopped_) return;
    // The flag is set before stopLoading, so a policy request arriving during that call is already
    // refused.
    stopped_ = true;
    if (auto web = webView()) web->stopLoading();
    plat::logInfo("account", "user centre page stopped: " + name_);
}

void TNSuWebVC::decidePolicyForNavigationAction(plat::WebView&, const plat::NavigationAction& action,
                                                plat::NavigationDecisionHandler decisionHandler) {
    const std::string& address = action.request.url;
    // Checked before the logging and the box link, so a stopped page can't open the system either.
    // Every path answers the handler exactly once.
    if (stopped_) {
        decisionHandler(plat::NavigationDecision::cancel());
        return;
    }
    // The task page's address carries its signature: only scheme, host and path are written.
    plat::logInfo("account", "url str = " + plat::addressForLog(address));
    if (address.find(kBoxLinkMarker) != std::string::npos) {
        const auto box = ShareVale::sharedInstance()->iosWapBoxUrl();
        // With no box address known, the link is still cancelled and nothing opens.
        if (box && !box->empty()) TNUserCentre::openWithSystem(box);
        decisionHandler(plat::NavigationDecision::cancel());
        return;
    }
    decisionHandler(plat::NavigationDecision::allow());
}

void TNSuWebVC::didStartProvisionalNavigation(plat::WebView&) { plat::logInfo("account", "开始加载"); }

void TNSuWebVC::didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) {
    plat::logInfo("account", "加载失败");
}

void TNSuWebVC::didFailNavigation(plat::WebView&, const plat::WebError&) { plat::logInfo("account", "加载失败"); }
