/*
 * Runs the game page in a web view and carries messages between it and the channel core.
 * loadStartPage asks for the page, a commit starts a stall timer, a finish clears the failure
 * count, and a failure schedules another loadStartPage after a growing pause. Two counters tie
 * these delayed blocks to the load they were made for, so an outdated block does nothing. Page
 * messages pass from didReceiveScriptMessage through handleBridgeMessage to ZIRCoreEntity. Its
 * callbacks return through callJS, and the login callback also stores the user id that later
 * orders and role uploads carry.
 */
#include "app/page/view_controller.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "app/page/page_dialogs.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/net/url_request.h"
#include "platform/ui/screen.h"
#include "platform/web/script_literal.h"

namespace {

constexpr const char* kHandlerName = "eventComplete";

std::string textAt(const plat::Json& data, const char* key) { return plat::describe(plat::findKey(data, key)); }

// The literal text "(null)" counts as absent just like empty text, so a role whose name really is
// "(null)" is treated as having none.
bool isMissing(const std::string& text) { return text.empty() || text == "(null)"; }

}  // namespace

// JSON that parses but is not an object, such as "[1,2]", also gives an empty object, so
// handleBridgeMessage can look keys up without checking the type first.
plat::Json KXJHParseBridgeText(const std::string& text) {
    auto parsed = plat::parseJson(text);
    if (!parsed || !parsed->is_object()) return plat::Json::object();
    return std::move(parsed).value();
}

// The constructor is private so that a shared_ptr owns the controller: viewDidLoad and the timers
// call shared_from_this, which throws on an object without such an owner. std::make_shared could
// not reach that constructor, hence the plain new.
std::shared_ptr<ViewController> ViewController::make() { return std::shared_ptr<ViewController>(new ViewController()); }

// ---- Set-up and layout ---------------------------------------------------------------------------

void ViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(plat::Color::black());
    setNeedsStatusBarAppearanceUpdate();

    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    ZIRCoreEntity::sharedInstance()->kxjh_setStartLoginListener(self);

    plat::WebViewConfiguration configuration;
    // The handler and both delegates are handed over as weak pointers. The controller owns the web
    // view, so a strong pointer back would form a cycle and neither would be freed.
    configuration.scriptMessageHandlers.emplace_back(kHandlerName, std::weak_ptr<plat::ScriptMessageHandler>(self));
    wkWebView_ = plat::makeWebView(configuration);
    const plat::Rect screen = plat::Screen::main().bounds();
    // The node places the page in the tree, so views added after it (the spinner, pop-ups) show above it.
    webViewNode_ = std::make_shared<plat::WebViewNode>(wkWebView_);
    webViewNode_->setFrame(screen);
    root->addSubview(webViewNode_);
    wkWebView_->setBackgroundColor(plat::WebColor::clear());
    wkWebView_->setUIDelegate(std::weak_ptr<plat::WebUIDelegate>(self));
    wkWebView_->setNavigationDelegate(std::weak_ptr<plat::WebNavigationDelegate>(self));
    wkWebView_->setScrollEnabled(false);

    // The load comes after the delegates are set, so that decidePolicyForNavigationAction can
    // judge the first navigation and a failure of it reaches the reload rule.
    loadStartPage();

    activityIndicator_ = std::make_shared<plat::ActivityIndicatorView>(plat::ActivityIndicatorStyle::Gray);
    activityIndicator_->setFrame(plat::Rect(100, 100, 100, 100));
    const plat::Rect bounds = root->bounds();
    // The frame above gives the spinner its size, and this moves it to the middle: bounds of 400 x
    // 800 at the origin put its centre at (200, 400).
    activityIndicator_->setCenter({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
    activityIndicator_->setColor(plat::Color::black());
    root->addSubview(activityIndicator_);
    activityIndicator_->startAnimating();
}

void ViewController::viewWillLayoutSubviews() {
    // Before version 11 the page keeps the full-screen frame set in viewDidLoad. The null check
    // covers a layout pass that comes before viewDidLoad has made the web view, when the node does
    // not exist either.
    if (!wkWebView_ || plat::systemMajorVersion() < 11) return;
    auto root = view();
    const plat::EdgeInsets insets = root->safeAreaInsets();
    const plat::Rect bounds = root->bounds();
    // Fits the page between the insets: with bounds of 400 x 800, a top inset of 44 and a bottom
    // inset of 34, the frame starts at (0, 44) and measures 400 x 722.
    webViewNode_->setFrame({insets.left, insets.top, bounds.size.width - insets.left - insets.right,
                            bounds.size.height - insets.top - insets.bottom});
    webViewNode_->sync();
}

plat::Duration ViewController::startPageTimeout() { return plat::kDefaultRequestTimeout; }

void ViewController::loadStartPage() {
    // Both counters move before anything else, even if the address is then refused: a retry
    // waiting in loadFailed and a stall timer from the previous page both find their number
    // outdated and do nothing.
    ++loadGeneration_;
    ++commitGeneration_;
    // Without this, a reload after the game had moved on to https would count as a step down from
    // https, and an http start page on this machine would be refused by isAllowedNavigation.
    navigatedFrom_.clear();
    const std::string address = SKXJHChannelSettings::current().startPageURL;
    // The page gets the bridge and the login token: it must come over https (http only from
    // this machine, the simulator).
    if (!plat::isAllowedServerAddress(address)) {
        plat::logError("app", "start page refused: it must be https (http only to a loopback host): " +
                                  plat::addressForLog(address));
        return;
    }
    // A server that takes the connection and never answers must not leave a black screen: the
    // time-out fails the load, and the reload rule takes over.
    plat::WebRequest request(address);
    request.timeoutInterval = std::chrono::duration<double>(startPageTimeout()).count();
    wkWebView_->loadRequest(request);
}

// ---- Navigation ----------------------------------------------------------------------------------

namespace {

std::string schemeOf(const std::string& address) {
    const auto colon = address.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = address.substr(0, colon);
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Empty frames a page makes for itself; they load nothing from anywhere.
bool isBlankFrame(const std::string& address) { return address == "about:blank" || address == "about:srcdoc"; }

}  // namespace

// The source matters just for http: empty to http and http to http pass, while https to http does
// not. Other schemes, such as "file" or "javascript", are refused wherever they come from.
bool ViewController::isAllowedNavigation(const std::string& from, const std::string& to) {
    if (isBlankFrame(to)) return true;
    const std::string scheme = schemeOf(to);
    if (scheme == "https") return true;
    return scheme == "http" && schemeOf(from) != "https";
}

// An empty address passes, so a caller that needs a loaded page must check for that itself.
bool ViewController::isBridgePage(const std::string& address) {
    return address.empty() || plat::isAllowedServerAddress(address);
}

// The decision handler is called exactly once on either path, before the method returns.
// navigatedFrom_ moves on when a navigation is allowed, so a refused address does not become the
// source for the next check.
void ViewController::decidePolicyForNavigationAction(plat::WebView&, const plat::NavigationAction& action,
                                                     plat::NavigationDecisionHandler decisionHandler) {
    const std::string& to = action.request.url;
    if (!isAllowedNavigation(navigatedFrom_, to)) {
        plat::logWarning("app", "game page navigation refused (only https, or http not reached from https): " +
                                    plat::addressForLog(to));
        decisionHandler(plat::NavigationDecision::cancel());
        return;
    }
    if (!isBlankFrame(to)) navigatedFrom_ = to;
    decisionHandler(plat::NavigationDecision::allow());
}

void ViewController::didCommitNavigation(plat::WebView&) {
    // The engine's request time-out ends at the first bytes; a page that then stalls would hold
    // a half page and the spinner for ever.
    const unsigned generation = ++commitGeneration_;
    const plat::Duration timeout = startPageTimeout();
    std::weak_ptr<ViewController> weak = std::static_pointer_cast<ViewController>(shared_from_this());
    // The timer holds the controller weakly, so a pending one does not keep it alive for the
    // length of the time-out.
    plat::DispatchQueue::main().asyncAfter(
        timeout, plat::weakly(weak, [generation, timeout](ViewController& self) {
            // A finish, a failure, a newer commit or a fresh start-page load has changed the
            // number by now if the page did not stall.
            if (self.commitGeneration_ != generation || !self.wkWebView_) return;
            // Stopping fails the load as cancelled, which is not reported again.
            self.wkWebView_->stopLoading();
            self.loadFailed("did not finish within " +
                            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                            " s after it began");
        }));
}

// Clearing the count means the next failure waits 1 s again, however long the pauses had grown.
// The new commit number switches off the stall timer.
void ViewController::didFinishNavigation(plat::WebView&) {
    ++commitGeneration_;
    failedLoads_ = 0;
    if (activityIndicator_) activityIndicator_->stopAnimating();
}

// One failure gives 1 s, two give 2 s, and six give 32 s. Seven would give 64 s and is cut to 60
// s. The clamp keeps the shift at 6 or below, so a long outage cannot overflow it, and a count of
// zero or less still gives 1 s.
plat::Duration ViewController::reloadDelay(int failures) {
    const int doublings = std::clamp(failures - 1, 0, 6);
    return std::min<plat::Duration>(std::chrono::seconds(1) * (1 << doublings), std::chrono::seconds(60));
}

void ViewController::didFailProvisionalNavigation(plat::WebView&, const plat::WebError& error) {
    // A load replaced by a newer one is not a failure of the page.
    if (error.code == plat::WebErrorCode::Cancelled) return;
    loadFailed("failed (" + std::to_string(error.code) + ")");
}

void ViewController::didFailNavigation(plat::WebView&, const plat::WebError& error) {
    // A page cut off after its first bytes is as unusable as one that never came.
    if (error.code == plat::WebErrorCode::Cancelled) return;
    loadFailed("broke off after it began (" + std::to_string(error.code) + ")");
}

// Shared end of the three ways a load can fail: before its first bytes, after them, or by
// stalling. The count must rise before reloadDelay reads it, so that the first failure counts as
// 1.
void ViewController::loadFailed(const std::string& why) {
    ++commitGeneration_;
    ++failedLoads_;
    // If two failures are reported in a row, the second takes a newer number and the first retry
    // drops out, so a single reload follows.
    const unsigned generation = ++loadGeneration_;
    const plat::Duration delay = reloadDelay(failedLoads_);
    plat::logWarning("app", "game page " + why + "; reloading the start page in " +
                                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s");
    if (activityIndicator_) activityIndicator_->startAnimating();
    std::weak_ptr<ViewController> weak = std::static_pointer_cast<ViewController>(shared_from_this());
    plat::DispatchQueue::main().asyncAfter(delay, [weak, generation] {
        auto self = weak.lock();
        // Another load since then (a sign-out reload) makes this retry moot.
        if (!self || self->loadGeneration_ != generation) return;
        self->loadStartPage();
    });
}

// ---- Page dialogs --------------------------------------------------------------------------------

void ViewController::runJavaScriptAlertPanel(plat::WebView&, const std::string&, plat::AlertCompletion completion) {
    if (completion) completion();
}

// The page's script waits for the answer, so the completion travels with the dialog and is called
// when the user chooses. The spinner stops first, as the page is now waiting for the user.
void ViewController::runJavaScriptConfirmPanel(plat::WebView&, const std::string& message,
                                               plat::ConfirmCompletion completion) {
    if (activityIndicator_) activityIndicator_->stopAnimating();
    KXJHPageDialogs::sharedInstance()->presentConfirm("提示", message, [completion](bool ok) {
        if (completion) completion(ok);
    });
}

void ViewController::runJavaScriptTextInputPanel(plat::WebView&, const std::string& prompt,
                                                 const std::string& defaultText, plat::PromptCompletion completion) {
    KXJHPageDialogs::sharedInstance()->presentTextInput(prompt, defaultText, [completion](std::string text) {
        if (completion) completion(std::move(text));
    });
}

// ---- Page to app ---------------------------------------------------------------------------------

void ViewController::didReceiveScriptMessage(plat::WebView& webView, const plat::ScriptMessage& message) {
    // Stops before the checks below, so even a message that is then dropped ends the spinner.
    if (activityIndicator_) activityIndicator_->stopAnimating();
    if (message.name != kHandlerName) return;
    // The address is read when the message arrives, so a page that has moved outside the allowed
    // addresses loses the bridge although the handler is still registered.
    if (!isBridgePage(webView.url())) {
        plat::logWarning("app", "bridge message from a page outside the allowed addresses dropped: " +
                                    plat::addressForLog(webView.url()));
        return;
    }
    // The page posts JSON text; any other value has no text form that reads as an object.
    handleBridgeMessage(message.body.is_string() ? KXJHParseBridgeText(message.body.get_ref<const std::string&>())
                                                 : plat::Json::object());
}

// Reads the fields shared by several actions up front, then picks the core call by "action". An
// action that matches no branch is ignored without an answer to the page.
void ViewController::handleBridgeMessage(const plat::Json& body) {
    const std::string action = textAt(body, "action");
    const plat::Json* dataValue = plat::findKey(body, "data");
    // A "data" that is absent or not an object becomes an empty one, so actions that need no
    // fields, such as "login", still work when the page sends "data":"".
    const plat::Json data = dataValue != nullptr && dataValue->is_object() ? *dataValue : plat::Json::object();
    const std::string role_id = textAt(data, "role_id");
    const std::string role_name = textAt(data, "role_name");
    std::string role_level = textAt(data, "role_level");
    const std::string service_id = textAt(data, "service_id");
    const std::string service_name = textAt(data, "service_name");
    const std::string power_value = textAt(data, "power_value");
    auto core = ZIRCoreEntity::sharedInstance();

    if (action == "pay") {
        plat::Json order = plat::Json::object();
        order["good_id"] = textAt(data, "good_id");
        order["good_name"] = textAt(data, "good_name");
        order["game_order_sn"] = textAt(data, "game_order_sn");
        order["role_level"] = role_level;
        // Set by the login callback. Before the first sign-in the key is left out of the order
        // altogether, and the role upload below does the same.
        if (super_user_id_) order["super_user_id"] = *super_user_id_;
        order["money"] = textAt(data, "money");
        order["service_id"] = service_id;
        order["service_name"] = service_name;
        order["role_id"] = role_id;
        order["role_name"] = role_name;
        order["remark"] = textAt(data, "remark");
        std::string orderText = plat::writeJsonPretty(order);
        // After the current message has been handled.
        plat::DispatchQueue::main().async(
            [orderText = std::move(orderText)] { ZIRCoreEntity::sharedInstance()->kxjh_superOrder(orderText); });
    } else if (action == "uploadGameRoleInfo") {
        // A role upload lacking its id, its name or either service field is dropped silently. A
        // missing level is not fatal: it becomes "1" below.
        for (const std::string* required : {&role_id, &service_id, &service_name, &role_name}) {
            if (isMissing(*required)) return;
        }
        if (isMissing(role_level)) role_level = "1";
        plat::Json role = plat::Json::object();
        if (super_user_id_) role["super_user_id"] = *super_user_id_;
        role["service_id"] = service_id;
        role["service_name"] = service_name;
        role["role_id"] = role_id;
        role["role_name"] = role_name;
        role["role_level"] = role_level;
        role["power_value"] = power_value;
        role["describe"] = "";
        role["money"] = "金币";
        role["experience"] = "";
        core->kxjh_superRoleUpdate(plat::writeJsonPretty(role));
    } else if (action == "login") {
        core->kxjh_lightLoginStart();
    } else if (action == "logout") {
        core->kxjh_logout();
    } else if (action == "openStore") {
        core->kxjh_openGmShop();
    } else if (action == "openResourseStore") {
        core->kxjh_openResourceStore();
    } else if (action == "onOpenSuperDiscount") {
        core->kxjh_openSuperDiscount();
    }
}

// ---- App to page ---------------------------------------------------------------------------------

std::string ViewController::callbackScript(const plat::Json& message) {
    return "CallbackFromIOS('" + plat::escapeJavaScriptSingleQuoted(plat::writeJsonCompact(message)) + "')";
}

// The script is built at once, but the page's address is checked when the queued block runs, so
// the page showing at that moment decides whether it is delivered.
void ViewController::callJS(const plat::Json& message) {
    std::string script = callbackScript(message);
    plat::onMainIfAlive(wkWebView_, [script = std::move(script)](plat::WebView& webView) {
        // The login token goes to no page the start page rule would not load.
        if (!isBridgePage(webView.url())) return;
        // Nothing reads the answer, so the engine is not asked to send one back.
        webView.evaluateJavaScript(script);
    });
}

// Replaces the values of an earlier sign-in. Orders and role uploads sent after this carry the new
// id, while the token goes to the page alone.
void ViewController::kxjh_LightGetChannelLoginCallBack(const plat::Json& dic) {
    super_user_id_ = plat::describe(plat::findKey(dic, "super_user_id"));
    serviceToken_ = plat::describe(plat::findKey(dic, "token"));
    plat::Json data = plat::Json::object();
    data["super_user_id"] = *super_user_id_;
    data["token"] = *serviceToken_;
    callJS(plat::Json{{"action", "loginNotify"}, {"data", std::move(data)}});
}

void ViewController::getUpdateRoleCallBack(const plat::Json&) {
    callJS(plat::Json{{"action", "uploadGameRoleInfo"}, {"data", ""}});
}

void ViewController::canEnterListenCallBack(const std::string&) {}

namespace {
// Builds the report for both payment outcomes, which differ in the status: "1" for success and "2"
// for failure. The one order id fills both "order_id" and "channel_order".
plat::Json payNotify(const plat::Json& dic, const char* status) {
    const std::string orderId = plat::describe(plat::findKey(dic, "order_id"));
    plat::Json data = plat::Json::object();
    data["status"] = status;
    data["order_id"] = orderId;
    data["channel_order"] = orderId;
    data["cp_order"] = plat::describe(plat::findKey(dic, "cpOrder"));
    return plat::Json{{"action", "payNotify"}, {"data", std::move(data)}};
}
}  // namespace

void ViewController::getPaySuccessCallBack(const plat::Json& dic) {
    plat::logInfo("app", "getPaySuccessCallBack");
    callJS(payNotify(dic, "1"));
}

void ViewController::getPayFailCallBack(const plat::Json& dic) {
    plat::logInfo("app", "getPayFailCallBack");
    callJS(payNotify(dic, "2"));
}

void ViewController::logOutCallBack(const std::string&) {
    callJS(plat::Json{{"action", "clientlogout"}, {"data", ""}});
    // A log-out reported before viewDidLoad has no page to reload. Otherwise the new load also
    // outdates a waiting retry, so the page is not loaded a second time by it.
    if (!wkWebView_) return;
    loadStartPage();
    if (activityIndicator_) activityIndicator_->startAnimating();
}

void ViewController::rechargeCallBack(const std::string&) { callJS(plat::Json{{"action", "goPay"}}); }

void ViewController::login() {
    // The block captures nothing from the controller, so the sign-in starts even if the controller
    // has gone within that second.
    plat::DispatchQueue::main().asyncAfter(std::chrono::seconds(1),
                                           [] { ZIRCoreEntity::sharedInstance()->kxjh_lightLoginStart(); });
}

std::string ViewController::getCurrentTimes() {
    return std::to_string(static_cast<std::int64_t>(plat::Clock::unixSeconds()));
}
