#pragma once
// TNWebPayVC: a web checkout pushed over its owner (the pay sheet, or the user centre's coin
// top-up). It only loads the address it was given and never decides the outcome: the back item
// and the application becoming active again both hand the page to the owner's return block, and
// the owner pops it and settles the result. The official WeChat checkout is loaded with a GET, a
// 60 s time-out and the "Referer" the checkout expects. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "account/kit/tn_base_vc.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/orientation.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class TNWebPayVC : public TNBaseVC, public plat::WebNavigationDelegate, public plat::PrefersOrientation {
public:
    using CallBack = std::function<void(TNWebPayVC& page)>;
    static constexpr double kTimeoutSeconds = 60;

    ~TNWebPayVC() override;
    PLAT_CLASS_NAME("TNWebPayVC")

    const std::string& url() const { return url_; }
    void setUrl(std::string value) { url_ = std::move(value); }
    bool isGFWXH5() const { return isGFWXH5_; }
    void setIsGFWXH5(bool value) { isGFWXH5_ = value; }
    void setWebViewCallBack(CallBack block) { webViewCallBack_ = std::move(block); }
    // The navigation title; shown from the page's first appearance on.
    void setTitle(std::string title) override;

    // Made on first use.
    const std::shared_ptr<plat::WebView>& webView();
    const std::shared_ptr<plat::ActivityIndicatorView>& avi();
    // The request loadUrl builds for the address (exposed for the checks of its settings).
    plat::WebRequest checkoutRequest() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    plat::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return plat::InterfaceOrientation::Portrait;
    }

    void loadUrl();
    // Hands the page to the owner's block (the back item and becoming active).
    void cancelBtnClick();
    void popAction() override;

    void didStartProvisionalNavigation(plat::WebView&) override;
    void didFinishNavigation(plat::WebView&) override;
    void didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) override;
    void didFailNavigation(plat::WebView&, const plat::WebError&) override;

private:
    std::string url_;
    std::string title_;
    bool isGFWXH5_ = false;
    CallBack webViewCallBack_;
    std::shared_ptr<plat::WebView> webView_;
    std::shared_ptr<plat::WebViewNode> webNode_;
    std::shared_ptr<plat::ActivityIndicatorView> avi_;
    plat::NotificationObserver becameActive_;
};
