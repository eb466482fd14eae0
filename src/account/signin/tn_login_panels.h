#pragma once
// Two further views of the sign-in window: the quick-login panel (TNQuickLoginView), which hands
// the sign-in to the companion box application or opens its download page, and the web panel
// (TNLoginWebView) that shows the anti-addiction details over the real-name form. Main thread.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class TNQuickLoginView : public plat::View {
public:
    static constexpr const char* kNibName = "TNQuickLoginView";
    static constexpr const char* kButtonAccessibilityId = "TNQuickLoginView.open";
    static std::shared_ptr<TNQuickLoginView> fromNib();
    TNQuickLoginView() : plat::View({0, 0, 300, 270}) {}
    PLAT_CLASS_NAME("TNQuickLoginView")

    // "tosaBox://quickLogin&<game id>" when the box is there, else its download page with "?ag=".
    void doBtnClick();
};

class TNLoginWebView : public plat::View, public plat::WebNavigationDelegate {
public:
    static constexpr const char* kNibName = "TNLoginWebView";
    static constexpr const char* kBackAccessibilityId = "TNLoginWebView.back";
    static constexpr const char* kMoreAccessibilityId = "TNLoginWebView.more";
    static std::shared_ptr<TNLoginWebView> fromNib();
    TNLoginWebView() : plat::View({0, 0, 300, 310}) {}
    PLAT_CLASS_NAME("TNLoginWebView")

    std::shared_ptr<plat::WebView> webView() const { return node_ ? node_->webView() : nullptr; }
    const std::shared_ptr<plat::Button>& moreBtn() const { return moreBtn_; }
    const std::shared_ptr<plat::Label>& titleL() const { return titleL_; }

    const std::string& name() const { return name_; }
    void setName(std::string value);
    const std::string& url() const { return url_; }
    // Stores the address and loads it at once.
    void setUrl(std::string value);
    bool isShowMore() const { return isShowMore_; }
    void setIsShowMore(bool value);

    void awakeFromNib();
    void goBack() { removeFromSuperview(); }
    void doMoreBtnClick();

    void didStartProvisionalNavigation(plat::WebView&) override;
    void didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) override;
    void didFailNavigation(plat::WebView&, const plat::WebError&) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::WebViewNode> node_;
    std::shared_ptr<plat::Button> moreBtn_;
    std::shared_ptr<plat::Label> titleL_;
    std::string name_;
    std::string url_;
    bool isShowMore_ = false;
};
