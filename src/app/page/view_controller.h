#pragma once
// The root controller: the game page full screen in a web view, and the script bridge between the
// page and the channel core. Page messages arrive on the "eventComplete" handler and become calls
// on the channel core; the core's reports go back to the page through "CallbackFromIOS('...')".
#include <memory>
#include <optional>
#include <string>

#include "channel/channel_interfaces.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/json.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class ViewController final : public plat::ViewController,
                             public plat::ScriptMessageHandler,
                             public plat::WebNavigationDelegate,
                             public plat::WebUIDelegate,
                             public ZIRCoreEntityDelegate {
public:
    static std::shared_ptr<ViewController> make();

    PLAT_CLASS_NAME("ViewController")
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- Script messages ----
    void didReceiveScriptMessage(plat::WebView& webView, const plat::ScriptMessage& message) override;

    // ---- Navigation ----
    void decidePolicyForNavigationAction(plat::WebView& webView, const plat::NavigationAction& action,
                                         plat::NavigationDecisionHandler decisionHandler) override;
    void didCommitNavigation(plat::WebView& webView) override;
    void didFinishNavigation(plat::WebView& webView) override;
    void didFailProvisionalNavigation(plat::WebView& webView, const plat::WebError& error) override;
    void didFailNavigation(plat::WebView& webView, const plat::WebError& error) override;

    // Whether the game page may go from `from` (the page it is on or loading; empty at the start
    // page's own load) to `to`: only http(s), and never from https down to http.
    static bool isAllowedNavigation(const std::string& from, const std::string& to);
    // Whether the page at `address` may use the bridge and receive its messages: one the start
    // page rule allows (https, or http on this machine); empty before anything has loaded.
    static bool isBridgePage(const std::string& address);

    // ---- Page dialogs ----
    void runJavaScriptAlertPanel(plat::WebView&, const std::string& message, plat::AlertCompletion completion) override;
    void runJavaScriptConfirmPanel(plat::WebView&, const std::string& message,
                                   plat::ConfirmCompletion completion) override;
    void runJavaScriptTextInputPanel(plat::WebView&, const std::string& prompt, const std::string& defaultText,
                                     plat::PromptCompletion completion) override;

    // Delivers a message to the page function CallbackFromIOS (queued on the main queue).
    void callJS(const plat::Json& message);
    // The script callJS evaluates for `message`.
    static std::string callbackScript(const plat::Json& message);

    // ---- ZIRCoreEntityDelegate ----
    void kxjh_LightGetChannelLoginCallBack(const plat::Json& dic) override;
    void getUpdateRoleCallBack(const plat::Json& dic) override;
    void canEnterListenCallBack(const std::string& canEnter) override;
    void getPaySuccessCallBack(const plat::Json& dic) override;
    void getPayFailCallBack(const plat::Json& dic) override;
    void logOutCallBack(const std::string& status) override;
    void rechargeCallBack(const std::string& text) override;

    // Unused by the product: sign-in after 1 s, and the Unix time as decimal text.
    void login();
    static std::string getCurrentTimes();

    const std::shared_ptr<plat::WebView>& wkWebView() const { return wkWebView_; }
    const std::shared_ptr<plat::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::optional<std::string>& super_user_id() const { return super_user_id_; }
    const std::optional<std::string>& serviceToken() const { return serviceToken_; }

    // The pause before reloading the start page after `failures` failed loads in a row
    // (1 s doubling to 60 s).
    static plat::Duration reloadDelay(int failures);
    // How long the start page may take to arrive before its load fails with a time-out (the
    // platform's request time-out, 60 s), and how long it may then take to finish.
    static plat::Duration startPageTimeout();

private:
    ViewController() = default;
    void loadStartPage();
    void loadFailed(const std::string& why);
    void handleBridgeMessage(const plat::Json& body);

    std::shared_ptr<plat::WebView> wkWebView_;
    std::shared_ptr<plat::WebViewNode> webViewNode_;
    std::shared_ptr<plat::ActivityIndicatorView> activityIndicator_;
    std::optional<std::string> super_user_id_;
    std::optional<std::string> serviceToken_;
    int failedLoads_ = 0;
    unsigned loadGeneration_ = 0;
    // Bumped by every commit, finish and failure: a stall timer of an older commit does nothing.
    unsigned commitGeneration_ = 0;
    // The last main-page address a navigation was allowed to (empty at a start-page load).
    std::string navigatedFrom_;
};

// Parses a bridge message text. Lone UTF-16 surrogate escapes are replaced by U+FFFD rather than
// failing the whole message; anything else that does not parse gives an object without keys.
plat::Json KXJHParseBridgeText(const std::string& text);
