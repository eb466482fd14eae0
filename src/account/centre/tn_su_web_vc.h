#pragma once
// TNSuWebVC: one account web page inside a navigation controller (scene "TNSuWebVC" of the
// storyboard "TNSuTabBarVC"). Back walks the page history, then pops the page (isShowSuperVc) or
// closes the user centre; "more" opens the address it was given with the system. A navigation to
// an address holding "dorvel://rw" opens the box application's address instead of loading. The
// page loads a plain GET with the platform's 60 s time-out and no "Referer". Main thread.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class TNSuWebVC : public plat::ViewController, public plat::WebNavigationDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNSuWebVC";
    static constexpr const char* kBoxLinkMarker = "dorvel://rw";
    static constexpr const char* kBackImage = "TN_nav_back";
    static constexpr const char* kMoreImage = "tn_tab_webMore";
    static constexpr const char* kBackAccessibilityId = "TNSuWebVC.back";
    static constexpr const char* kMoreAccessibilityId = "TNSuWebVC.more";

    // The scene: the controller with its web view made and its delegate connected.
    static std::shared_ptr<TNSuWebVC> fromScene();
    PLAT_CLASS_NAME("TNSuWebVC")

    const std::string& name() const { return name_; }
    void setName(std::string value) { name_ = std::move(value); }
    const std::string& url() const { return url_; }
    void setUrl(std::string value) { url_ = std::move(value); }
    bool isShowSuperVc() const { return isShowSuperVc_; }
    void setIsShowSuperVc(bool value) { isShowSuperVc_ = value; }
    bool isShowMore() const { return isShowMore_; }
    void setIsShowMore(bool value) { isShowMore_ = value; }

    // The outlet (null before the view loads).
    std::shared_ptr<plat::WebView> webView() const { return webView_.lock(); }
    const std::shared_ptr<plat::Button>& backBtn();
    const std::shared_ptr<plat::Button>& moreBtn();
    void setBackBtn(std::shared_ptr<plat::Button> button) { backBtn_ = std::move(button); }
    void setMoreBtn(std::shared_ptr<plat::Button> button) { moreBtn_ = std::move(button); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void goBack();
    void goToSafari();
    // Stops the page's load and refuses every later navigation: the centre has closed or its
    // player logged out, and nothing carrying that player may reach a server any more.
    void stopLoads();
    bool isStopped() const { return stopped_; }

    void decidePolicyForNavigationAction(plat::WebView& webView, const plat::NavigationAction& action,
                                         plat::NavigationDecisionHandler decisionHandler) override;
    void didStartProvisionalNavigation(plat::WebView&) override;
    void didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) override;
    void didFailNavigation(plat::WebView&, const plat::WebError&) override;

private:
    void _initUI();
    std::shared_ptr<plat::WebViewNode> node_;
    std::weak_ptr<plat::WebView> webView_;
    std::shared_ptr<plat::Button> backBtn_;
    std::shared_ptr<plat::Button> moreBtn_;
    std::string name_;
    std::string url_;
    bool isShowSuperVc_ = false;
    bool isShowMore_ = false;
    bool stopped_ = false;
};
