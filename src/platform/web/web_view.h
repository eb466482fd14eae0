#pragma once
// The web view the client shows pages in: the game page, account pages, notices and the hidden pay
// page. Product code makes web views with makeWebView() and never knows the engine: the shell
// installs the real one at start-up, tests install the recording double.
//
// Threading: a web view is used on the main thread only. Every delegate call, script message,
// dialog and completion arrives on the main thread (inside the main queue's turn of the run loop).
//
// Ownership: the product owns its web views through shared_ptr. Delegates and script-message
// handlers are held weakly, so a controller that owns its web view and handles its messages makes
// no cycle; a call to a delegate or handler that is gone is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"
#include "platform/web/web_request.h"

namespace plat {

class WebView;

// ---- Navigation ----------------------------------------------------------------------------

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationAction {
    WebRequest request;
    NavigationType navigationType = NavigationType::Other;
    // The page asked for a new window (target "_blank", window.open). There are no other windows:
    // allowed or not, such a navigation opens nothing, as on the platform without a window delegate.
    bool newWindow = false;
    bool userGesture = false;
};

// The answer to a navigation: go on, stop, or stop and load another request in its place (the
// address rewritten, header fields added).
class NavigationDecision {
public:
    enum class Kind { Allow, Cancel, CancelAndLoad };

    static NavigationDecision allow() { return NavigationDecision(Kind::Allow, {}); }
    static NavigationDecision cancel() { return NavigationDecision(Kind::Cancel, {}); }
    static NavigationDecision cancelAndLoad(WebRequest replacement) {
        return NavigationDecision(Kind::CancelAndLoad, std::move(replacement));
    }

    Kind kind() const { return kind_; }
    // The request loaded instead; meaningful for CancelAndLoad only.
    const WebRequest& replacement() const { return replacement_; }

private:
    NavigationDecision(Kind kind, WebRequest replacement) : kind_(kind), replacement_(std::move(replacement)) {}
    Kind kind_;
    WebRequest replacement_;
};

// Called once, at once or later. Calls after the first are ignored; a handler dropped without a
// call cancels the navigation (and logs it).
using NavigationDecisionHandler = std::function<void(NavigationDecision)>;

class WebNavigationDelegate {
public:
    virtual ~WebNavigationDelegate() = default;

    // Every navigation of every frame, redirects included. Without a delegate all are allowed.
    virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                                 NavigationDecisionHandler decisionHandler);
    virtual void didStartProvisionalNavigation(WebView&) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView&) {}
    virtual void didCommitNavigation(WebView&) {}
    // Not called for a navigation that failed.
    virtual void didFinishNavigation(WebView&) {}
    // The main frame's load failed before the page arrived (no connection, time-out, cancelled).
    virtual void didFailProvisionalNavigation(WebView&, const WebError&) {}
    // The main frame's load failed after the page was committed.
    virtual void didFailNavigation(WebView&, const WebError&) {}
};

// ---- Page dialogs --------------------------------------------------------------------------

// Completion handlers run once; later calls are ignored. One dropped without a call answers as a
// view without a UI delegate does: an alert closes, a confirm answers false, a prompt answers null.
// The page waits for the answer, so a handler may be kept while the user decides.
using AlertCompletion = std::function<void()>;
using ConfirmCompletion = std::function<void(bool)>;
using PromptCompletion = std::function<void(std::optional<std::string>)>;  // nullopt: null

class WebUIDelegate {
public:
    virtual ~WebUIDelegate() = default;
    virtual void runJavaScriptAlertPanel(WebView&, const std::string& message, AlertCompletion completionHandler);
    virtual void runJavaScriptConfirmPanel(WebView&, const std::string& message, ConfirmCompletion completionHandler);
    virtual void runJavaScriptTextInputPanel(WebView&, const std::string& prompt, const std::string& defaultText,
                                             PromptCompletion completionHandler);
};

// ---- Script messages -----------------------------------------------------------------------

// What the page passed to window.webkit.messageHandlers.NAME.postMessage(body): a text stays a
// text, numbers, booleans, arrays and objects become their JSON values, undefined becomes null.
struct ScriptMessage {
    std::string name;
    Json body;
};

class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(WebView& webView, const ScriptMessage& message) = 0;
};

// Result of a script evaluation: the script's value as JSON (undefined reads as null), or an error
// with a WebErrorCode and the engine's text.
using ScriptCompletion = std::function<void(Result<Json>)>;

// ---- Appearance ----------------------------------------------------------------------------

struct WebViewRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WebViewRect&) const = default;
};

struct WebColor {
    double red = 1, green = 1, blue = 1, alpha = 1;
    static WebColor clear() { return {0, 0, 0, 0}; }
    static WebColor white() { return {1, 1, 1, 1}; }
    static WebColor rgb(int r, int g, int b, double alpha = 1) { return {r / 255.0, g / 255.0, b / 255.0, alpha}; }
    bool operator==(const WebColor&) const = default;
};

// ---- Pictures -----------------------------------------------------------------------------

// What a web view shows, in device pixels: premultiplied 32-bit ARGB in the machine's byte order
// (Cairo's ARGB32), `width` x `height` covering the view's frame.
struct WebPicture {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    std::vector<std::uint8_t> pixels;
};
// Answers the picture, or null when there is none.
using PictureCompletion = std::function<void(std::shared_ptr<const WebPicture>)>;

// ---- The view ------------------------------------------------------------------------------

struct WebViewConfiguration {
    // Handlers the page can post to from its first script on, by name.
    std::vector<std::pair<std::string, std::weak_ptr<ScriptMessageHandler>>> scriptMessageHandlers;
};

class WebView : public std::enable_shared_from_this<WebView> {
public:
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Loading. Each starts a navigation that the navigation delegate hears about; a new load cancels
    // the one in progress (reported as a provisional failure with WebErrorCode::Cancelled).
    virtual void loadRequest(const WebRequest& request) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // Address of the current page (empty before the first load).
    virtual std::string url() const = 0;
    virtual bool isLoading() const = 0;

    // Runs a script in the page's world; the completion, when given, gets its value or error.
    virtual void evaluateJavaScript(const std::string& script, ScriptCompletion completion = {}) = 0;

    // Makes window.webkit.messageHandlers.NAME available to the page. Fails when the name is taken.
    Status addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandler(const std::string& name);
    bool hasScriptMessageHandler(const std::string& name) const;

    void setNavigationDelegate(std::weak_ptr<WebNavigationDelegate> delegate) {
        navigationDelegate_ = std::move(delegate);
    }
    void setUIDelegate(std::weak_ptr<WebUIDelegate> delegate) { uiDelegate_ = std::move(delegate); }
    std::shared_ptr<WebNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    std::shared_ptr<WebUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }

    // Placement, in the coordinates of the view-tree node that shows the view.
    void setFrame(const WebViewRect& frame);
    const WebViewRect& frame() const { return frame_; }
    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    // Off: the user cannot scroll the page itself (the page's scripts still can).
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return scrollEnabled_; }
    // Shown wherever the page paints nothing; WebColor::clear() lets the view tree show through.
    void setBackgroundColor(const WebColor& color);
    const WebColor& backgroundColor() const { return backgroundColor_; }

    // Takes a picture of the page as the view shows it now and keeps it as picture(); `done` runs
    // once it is kept (or there is none: no engine, a hidden or empty view). For painters of the
    // view tree that cannot show the engine's own view (pictures of the screen); the view-tree node
    // paints the kept picture in place of the page.
    void takePicture(std::function<void()> done);
    // The last picture taken; none before the first.
    const std::shared_ptr<const WebPicture>& picture() const { return picture_; }

protected:
    WebView() = default;

    // Engine hooks for the state above; called after the stored value changed.
    virtual Status registerScriptMessageName(const std::string& /*name*/) { return {}; }
    virtual void unregisterScriptMessageName(const std::string& /*name*/) {}
    virtual void applyFrame() {}
    virtual void applyHidden() {}
    virtual void applyScrollEnabled() {}
    virtual void applyBackgroundColor() {}
    // Engine side of takePicture: answers a picture of the page as shown, at once or later, on the
    // main thread. The default has none.
    virtual void capturePicture(PictureCompletion completion) { completion(nullptr); }

    // Engine side. The page posted `body` to handler `name`: hands it to the live handler of that
    // name and answers whether there was one.
    bool deliverScriptMessage(const std::string& name, Json body);
    // Asks the navigation delegate (if any) and calls `apply` exactly once with its decision.
    void decideNavigation(const NavigationAction& action, std::function<void(NavigationDecision)> apply);
    // Routes a page dialog to the UI delegate (if any); `answer` is called exactly once.
    void runAlert(const std::string& message, std::function<void()> answer);
    void runConfirm(const std::string& message, std::function<void(bool)> answer);
    void runPrompt(const std::string& prompt, const std::string& defaultText,
                   std::function<void(std::optional<std::string>)> answer);

private:
    std::weak_ptr<WebNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WebUIDelegate> uiDelegate_;
    std::map<std::string, std::weak_ptr<ScriptMessageHandler>> scriptMessageHandlers_;
    WebViewRect frame_;
    bool hidden_ = false;
    bool scrollEnabled_ = true;
    WebColor backgroundColor_ = WebColor::white();
    std::shared_ptr<const WebPicture> picture_;
};

// ---- Making web views ----------------------------------------------------------------------

using WebViewFactory = std::function<std::shared_ptr<WebView>(const WebViewConfiguration&)>;

// Installs the factory every later makeWebView() uses and answers the one it replaces. The shell
// installs the engine's; tests install the recording double's. Main thread only.
WebViewFactory setWebViewFactory(WebViewFactory factory);

// A new web view with the configuration's script-message handlers registered. Without a factory
// the view is detached: it loads nothing and fails every evaluation (and the first one logs).
std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration = {});

}  // namespace plat
