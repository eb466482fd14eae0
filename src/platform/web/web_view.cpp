/*
 * Holds the engine-independent half of a web view. Setters store a value and then call an engine
 * hook, while page events come in from the engine and go out to weakly held delegates and
 * handlers. Questions the page waits on are wrapped by makeOnce, so that an answer, a repeated
 * answer or a dropped handler still gives one reply. makeWebView() asks the installed factory for
 * a view, falls back to a detached one, and then registers the configured message handlers.
 */
#include "platform/web/web_view.h"
#include "platform/foundation/service_slot.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <utility>

#include "platform/foundation/log.h"

namespace plat {
namespace {

constexpr std::string_view kLog = "web";

bool sameHeaderName(std::string_view a, std::string_view b) {
    // The size test must come first, because std::equal reads as many characters from `b` as `a`
    // has. The casts keep tolower() within its valid range for bytes above 0x7F.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A callable that forwards its first call to `body` and ignores later ones. When the last copy is
// destroyed without having been called, `fallback` runs instead, so an engine waiting for the
// answer is never left hanging.
template <typename... Args>
std::function<void(Args...)> makeOnce(std::function<void(Args...)> body, std::function<void()> fallback) {
    // All copies of the returned callable share one State, so the flag counts calls across copies
    // and the destructor runs when the last copy goes.
    struct State {
        std::function<void(Args...)> body;
        std::function<void()> fallback;
        std::atomic<bool> done{false};
        ~State() {
            // After a normal call the flag is already set and the fallback is skipped. Otherwise
            // it runs on whichever thread releases the last copy.
            if (!done.exchange(true) && fallback) fallback();
        }
    };
    auto state = std::make_shared<State>();
    state->body = std::move(body);
    state->fallback = std::move(fallback);
    return [state](Args... args) {
        // The flag is set before `body` runs, so a second call made from inside `body` is ignored
        // too.
        if (state->done.exchange(true)) {
            logWarning(kLog, "a web view completion handler was called more than once; later calls ignored");
            return;
        }
        state->body(std::forward<Args>(args)...);
    };
}

// Stands in when no engine was installed: nothing loads, every evaluation fails.
class DetachedWebView final : public WebView {
public:
    // Only the address is remembered, so url() answers the last one asked for although nothing was
    // loaded.
    void loadRequest(const WebRequest& request) override { url_ = request.url; }
    void loadHTMLString(const std::string&, const std::string& baseURL) override { url_ = baseURL; }
    void reload() override {}
    void stopLoading() override {}
    bool canGoBack() const override { return false; }
    void goBack() override {}
    std::string url() const override { return url_; }
    bool isLoading() const override { return false; }
    void evaluateJavaScript(const std::string&, ScriptCompletion completion) override {
        // Completes before evaluateJavaScript() returns, so callers must be ready for an immediate
        // answer.
        if (completion) completion(Error{WebErrorCode::WebViewInvalidated, "no web engine is installed"});
    }

private:
    std::string url_;
};

ServiceSlot<WebViewFactory> factorySlot{"web view engine"};

}  // namespace

// ---- WebRequest ----------------------------------------------------------------------------

std::optional<std::string> WebRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (sameHeaderName(field, name)) return value;
    }
    return std::nullopt;
}

// Removing first drops every spelling of the name, and the new field goes to the end. With Accept
// and Cookie present, setting "accept" leaves Cookie, then accept.
void WebRequest::setHeader(std::string_view name, std::string value) {
    removeHeader(name);
    headers.emplace_back(std::string(name), std::move(value));
}

void WebRequest::removeHeader(std::string_view name) {
    std::erase_if(headers, [&](const auto& field) { return sameHeaderName(field.first, name); });
}

// ---- Delegate defaults ---------------------------------------------------------------------

void WebNavigationDelegate::decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                                            NavigationDecisionHandler decisionHandler) {
    // The same answer decideNavigation() gives without a delegate, so a delegate that leaves this
    // method alone changes nothing.
    decisionHandler(NavigationDecision::allow());
}

void WebUIDelegate::runJavaScriptAlertPanel(WebView&, const std::string&, AlertCompletion completionHandler) {
    completionHandler();
}

void WebUIDelegate::runJavaScriptConfirmPanel(WebView&, const std::string&, ConfirmCompletion completionHandler) {
    completionHandler(false);
}

void WebUIDelegate::runJavaScriptTextInputPanel(WebView&, const std::string&, const std::string&,
                                                PromptCompletion completionHandler) {
    completionHandler(std::nullopt);
}

// ---- WebView -------------------------------------------------------------------------------

WebView::~WebView() = default;

Status WebView::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name) {
    if (name.empty()) return Error{WebErrorCode::Unknown, "a script message handler needs a name"};
    if (scriptMessageHandlers_.count(name) != 0) {
        return Error{WebErrorCode::Unknown, "a script message handler named \"" + name + "\" is already registered"};
    }
    // The engine is asked before the map is changed, so a refusal leaves no entry behind and the
    // name can be tried again.
    if (Status status = registerScriptMessageName(name); !status) return status;
    scriptMessageHandlers_.emplace(name, std::move(handler));
    return {};
}

void WebView::removeScriptMessageHandler(const std::string& name) {
    // The engine hears only about names that were registered; removing an unknown name does
    // nothing.
    if (scriptMessageHandlers_.erase(name) != 0) unregisterScriptMessageName(name);
}

// Still true after the handler object has died: the entry stays, and the name stays taken, until
// it is removed.
bool WebView::hasScriptMessageHandler(const std::string& name) const { return scriptMessageHandlers_.count(name) != 0; }

// As in the setters below, the value is stored before the hook runs, so the hook can read it
// through the getter. There is no test for an unchanged value, so the hook runs on every call.
void WebView::setFrame(const WebViewRect& frame) {
    frame_ = frame;
    applyFrame();
}

void WebView::setHidden(bool hidden) {
    hidden_ = hidden;
    applyHidden();
}

void WebView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    applyScrollEnabled();
}

void WebView::setBackgroundColor(const WebColor& color) {
    backgroundColor_ = color;
    applyBackgroundColor();
}

void WebView::takePicture(std::function<void()> done) {
    // The engine may answer after the view is gone: only a live view keeps the picture.
    capturePicture([weak = weak_from_this(), done = std::move(done)](std::shared_ptr<const WebPicture> picture) {
        // A null answer replaces the earlier picture, so a failed capture does not leave an
        // outdated one. `done` runs even when the view is gone.
        if (const auto self = weak.lock()) self->picture_ = std::move(picture);
        if (done) done();
    });
}

bool WebView::deliverScriptMessage(const std::string& name, Json body) {
    const auto found = scriptMessageHandlers_.find(name);
    if (found == scriptMessageHandlers_.end()) return false;
    // Locking also keeps the handler alive for the whole call, in case it is released while
    // handling the message.
    const auto handler = found->second.lock();
    if (!handler) return false;
    // The handler may drop this view; keep it alive until the call returns.
    const auto keepAlive = weak_from_this().lock();
    handler->didReceiveScriptMessage(*this, ScriptMessage{name, std::move(body)});
    return true;
}

void WebView::decideNavigation(const NavigationAction& action, std::function<void(NavigationDecision)> apply) {
    const auto delegate = navigationDelegate();
    if (!delegate) {
        apply(NavigationDecision::allow());
        return;
    }
    // `apply` is copied into both paths and only one of them can use it. An unanswered navigation
    // is cancelled, whereas one without a delegate is allowed.
    auto handler = makeOnce<NavigationDecision>(apply, [apply] {
        logWarning(kLog, "a navigation decision was dropped unanswered; the navigation is cancelled");
        apply(NavigationDecision::cancel());
    });
    // The delegate may release the view during the call. This covers only the call itself: a kept
    // handler may answer later, so `apply` must not rely on the view still existing. The dialogs
    // below follow the same pattern.
    const auto keepAlive = weak_from_this().lock();
    delegate->decidePolicyForNavigationAction(*this, action, std::move(handler));
}

void WebView::runAlert(const std::string& message, std::function<void()> answer) {
    const auto delegate = uiDelegate();
    if (!delegate) {
        answer();
        return;
    }
    // An alert has no result, so closing it and dropping the handler both lead to the same answer.
    auto handler = makeOnce<>(answer, answer);
    const auto keepAlive = weak_from_this().lock();
    delegate->runJavaScriptAlertPanel(*this, message, std::move(handler));
}

void WebView::runConfirm(const std::string& message, std::function<void(bool)> answer) {
    const auto delegate = uiDelegate();
    if (!delegate) {
        answer(false);
        return;
    }
    // A dropped confirm counts as declined.
    auto handler = makeOnce<bool>(answer, [answer] { answer(false); });
    const auto keepAlive = weak_from_this().lock();
    delegate->runJavaScriptConfirmPanel(*this, message, std::move(handler));
}

void WebView::runPrompt(const std::string& prompt, const std::string& defaultText,
                        std::function<void(std::optional<std::string>)> answer) {
    const auto delegate = uiDelegate();
    if (!delegate) {
        answer(std::nullopt);
        return;
    }
    // nullopt stands for a dismissed prompt. An empty string is different: it is an answer the
    // user gave.
    auto handler = makeOnce<std::optional<std::string>>(answer, [answer] { answer(std::nullopt); });
    const auto keepAlive = weak_from_this().lock();
    delegate->runJavaScriptTextInputPanel(*this, prompt, defaultText, std::move(handler));
}

// ---- Factory -------------------------------------------------------------------------------

WebViewFactory setWebViewFactory(WebViewFactory factory) { return factorySlot.exchange(std::move(factory)); }

std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) {
    // Works on its own copy of the factory, so replacing the installed one during the call does
    // not affect it.
    const WebViewFactory factory = factorySlot.get();
    std::shared_ptr<WebView> view = factory ? factory(configuration) : nullptr;
    // Covers both a missing factory and one that returned null, so callers get a usable object
    // either way. The error is logged once per process, not once per view.
    if (!view) {
        static std::once_flag warned;
        std::call_once(warned, [] { logError(kLog, "no web view engine is installed; web views stay empty"); });
        view = std::make_shared<DetachedWebView>();
    }
    for (const auto& [name, handler] : configuration.scriptMessageHandlers) {
        // A rejected handler is logged and skipped, and the view is still returned. If the
        // configuration lists a name twice, the first handler stays and the second is refused.
        if (Status status = view->addScriptMessageHandler(handler, name); !status) {
            logWarning(kLog, status.error().message);
        }
    }
    return view;
}

}  // namespace plat
