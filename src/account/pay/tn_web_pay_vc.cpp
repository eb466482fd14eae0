/*
 * Shows one web address below the navigation bar and reports back through a single block.
 * viewDidLoad subscribes to the application becoming active, builds the web view and starts the
 * load; the navigation callbacks only log or stop the spinner. The address and the isGFWXH5 switch
 * must be set before the view loads, because checkoutRequest reads them at that moment.
 */
#include "account/pay/tn_web_pay_vc.h"

#include "account/core/account_settings.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

TNWebPayVC::~TNWebPayVC() {
    becameActive_.remove();
    plat::logInfo("TNWebPayVC", "web销毁了");
}

// The copy in title_ is taken before the string is moved to the base, and viewWillAppear hands
// that copy to the base again.
void TNWebPayVC::setTitle(std::string title) {
    title_ = title;
    TNBaseVC::setTitle(std::move(title));
}

const std::shared_ptr<plat::WebView>& TNWebPayVC::webView() {
    if (!webView_) {
        webView_ = plat::makeWebView();
        webView_->setBackgroundColor(plat::WebColor::white());
        // The pointer shares the page's ownership but points at its delegate base.
        // shared_from_this needs the page to be held by a shared_ptr already, so webView() cannot
        // be called from a constructor.
        webView_->setNavigationDelegate(std::shared_ptr<plat::WebNavigationDelegate>(shared_from_this(), this));
        webNode_ = std::make_shared<plat::WebViewNode>(webView_);
        webNode_->setBackgroundColor(plat::Color::whiteColor());
    }
    return webView_;
}

const std::shared_ptr<plat::ActivityIndicatorView>& TNWebPayVC::avi() {
    if (!avi_) {
        const plat::Rect screen = plat::Screen::main().bounds();
        avi_ = std::make_shared<plat::ActivityIndicatorView>(plat::ActivityIndicatorStyle::WhiteLarge);
        // Centres the 100-point box across the screen, with its middle 30 points above the
        // screen's: on 375 x 667 the origin is 137.5, 253.5.
        avi_->setFrame({screen.width() / 2 - 50, screen.height() / 2 - 80, 100, 100});
        avi_->setColor(plat::Color::red());
    }
    return avi_;
}

void TNWebPayVC::loadView() {
    TNBaseVC::loadView();
    view()->setBackgroundColor(plat::Color::whiteColor());
}

void TNWebPayVC::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNBaseVC::viewDidLoad();
    // Coming back from the wallet the checkout opened (or from anywhere else) ends the page.
    becameActive_ = plat::NotificationCenter::defaultCenter().addObserver(
        plat::kApplicationDidBecomeActiveNotification, plat::weakly(this, &TNWebPayVC::cancelBtnClick));
    // Called for its side effect: it also makes webNode_, which the next line adds to the page.
    webView();
    view()->addSubview(webNode_);
    loadUrl();
}

void TNWebPayVC::viewWillAppear(bool animated) {
    TNBaseVC::viewWillAppear(animated);
    TNBaseVC::setTitle(title_);
}

void TNWebPayVC::viewDidLayoutSubviews() {
    TNBaseVC::viewDidLayoutSubviews();
    if (!webNode_) return;
    const plat::Rect bounds = view()->bounds();
    double top = 0;
    if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) top = nav->barHeight();
    // With bounds 667 high and a 44-point bar the page starts at 44 and is 623 high; the maximum
    // keeps the height from going negative.
    webNode_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top)});
}

plat::WebRequest TNWebPayVC::checkoutRequest() const {
    if (!isGFWXH5_) return plat::WebRequest(url_);
    plat::WebRequest request(plat::encodeURLForQuery(url_));
    request.method = "GET";
    request.timeoutInterval = kTimeoutSeconds;
    request.setHeader("Referer", AccountSettings::current().wechatReferer);
    return request;
}

void TNWebPayVC::loadUrl() {
    PLAT_REQUIRE_MAIN_THREAD();
    // avi() makes the indicator, so avi_ is set for the next line. Coming after webNode_ in
    // viewDidLoad, it lies above the web page.
    view()->addSubview(avi());
    avi_->startAnimating();
    webView()->loadRequest(checkoutRequest());
}

void TNWebPayVC::cancelBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The block may pop and release the page: keep it for the call.
    auto keep = shared_from_this();
    if (webViewCallBack_) webViewCallBack_(*this);
}

void TNWebPayVC::popAction() { cancelBtnClick(); }

void TNWebPayVC::didStartProvisionalNavigation(plat::WebView&) { plat::logInfo("TNWebPayVC", "开始加载"); }

void TNWebPayVC::didFinishNavigation(plat::WebView&) {
    if (avi_) avi_->stopAnimating();
}

void TNWebPayVC::didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) {
    plat::logInfo("TNWebPayVC", "加载失败");
}

void TNWebPayVC::didFailNavigation(plat::WebView&, const plat::WebError&) { plat::logInfo("TNWebPayVC", "加载失败"); }
