#include "platform/shell/webkit_web_view.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/run_loop.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"

namespace plat::shell {
namespace {

constexpr std::string_view kWebLog = "web";
constexpr std::string_view kTimeoutSelector = "webLoadTimeout";
// Hides the viewport's overflow: the page cannot be scrolled by the user, scripts still scroll it.
constexpr const char* kNoScrollStyle = "html { overflow: hidden !important; }";

NavigationType navigationTypeOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return NavigationType::LinkActivated;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
            return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return NavigationType::FormResubmitted;
        default:
            return NavigationType::Other;
    }
}

WebRequest requestOf(WebKitURIRequest* request) {
    WebRequest result;
    if (const char* uri = webkit_uri_request_get_uri(request)) result.url = uri;
    if (const char* method = webkit_uri_request_get_http_method(request)) result.method = method;
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                static_cast<WebRequest*>(out)->headers.emplace_back(name, value);
            },
            &result);
    }
    return result;
}

// Engine errors in the numbers the product compares.
int errorCodeOf(const GError* error) {
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED:
                return WebErrorCode::Cancelled;
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
                return WebErrorCode::UnsupportedURL;
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
                return WebErrorCode::FileDoesNotExist;
            default:
                return WebErrorCode::Unknown;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        switch (error->code) {
            case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
                return WebErrorCode::CannotShowMIMEType;
            case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
                return WebErrorCode::CannotShowURL;
            case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
                return WebErrorCode::CannotUseRestrictedPort;
            default:
                return WebErrorCode::FrameLoadInterrupted;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CANCELLED:
                return WebErrorCode::Cancelled;
            case G_IO_ERROR_TIMED_OUT:
                return WebErrorCode::TimedOut;
            case G_IO_ERROR_CONNECTION_REFUSED:
            case G_IO_ERROR_HOST_UNREACHABLE:
                return WebErrorCode::CannotConnectToHost;
            case G_IO_ERROR_NETWORK_UNREACHABLE:
                return WebErrorCode::NotConnectedToInternet;
            case G_IO_ERROR_CONNECTION_CLOSED:
                return WebErrorCode::NetworkConnectionLost;
            case G_IO_ERROR_INVALID_ARGUMENT:
                return WebErrorCode::BadURL;
            default:
                return WebErrorCode::Unknown;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return WebErrorCode::CannotFindHost;
    if (error->domain == G_TLS_ERROR) return WebErrorCode::SecureConnectionFailed;
    return WebErrorCode::Unknown;
}

// A script value as JSON: undefined and null as null, everything else through the engine's JSON
// form, read leniently. Texts go that way too: the engine's direct UTF-8 conversion stops at a lone
// surrogate and would cut the text short, while its JSON form escapes it and the reader turns it
// into U+FFFD. Functions and symbols have no JSON form.
Result<Json> jsonOf(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return Json(nullptr);
    char* text = jsc_value_is_function(value) ? nullptr : jsc_value_to_json(value, 0);
    if (!text) {
        if (JSCContext* context = jsc_value_get_context(value)) jsc_context_clear_exception(context);
        return Error{WebErrorCode::JavaScriptResultTypeIsUnsupported, "the value has no JSON form"};
    }
    Result<Json> parsed = parseJson(text);
    g_free(text);
    if (!parsed) return Error{WebErrorCode::JavaScriptResultTypeIsUnsupported, parsed.error().message};
    return parsed;
}

// The "\uXXXX" code unit at `at` (just past the "\u"), or -1.
long escapedUnit(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    long unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The text of one JSON string literal, as the engine writes a script text in JSON (UTF-8, controls
// and lone surrogates escaped); a lone surrogate becomes U+FFFD. Nothing for anything else.
std::optional<std::string> textOfStringLiteral(std::string_view json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
    std::string text;
    text.reserve(json.size() - 2);
    const std::size_t end = json.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = json[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= end) return std::nullopt;
        switch (json[i]) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case '/':
                text += '/';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                const long unit = escapedUnit(json, i + 1);
                if (unit < 0) return std::nullopt;
                i += 4;
                char32_t code = static_cast<char32_t>(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < end && json[i + 1] == '\\' && json[i + 2] == 'u') {
                    const long low = escapedUnit(json, i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                               (static_cast<char32_t>(low) - 0xDC00);
                        i += 6;
                    }
                }
                if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
                appendUtf8(text, code);
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return text;
}

// A page message's body. Texts (the bridge posts JSON text) are taken from the engine's JSON form
// with no JSON parser: the engine's direct UTF-8 conversion stops at a lone surrogate, its JSON
// form escapes one. Every other value is read as JSON. A body without a JSON form (a function)
// arrives as null rather than being lost unseen.
Json messageBodyOf(JSCValue* value) {
    if (value && jsc_value_is_string(value)) {
        if (char* json = jsc_value_to_json(value, 0)) {
            auto text = textOfStringLiteral(json);
            g_free(json);
            if (text) return Json(std::move(*text));
        }
    }
    Result<Json> body = jsonOf(value);
    return body ? std::move(body.value()) : Json(nullptr);
}

struct Evaluation {
    ScriptCompletion completion;
};

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
        int code = WebErrorCode::JavaScriptExceptionOccurred;
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            code = WebErrorCode::WebViewInvalidated;
        } else if (error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code != WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED) {
            code = WebErrorCode::JavaScriptResultTypeIsUnsupported;
        }
        Error failure{code, error->message ? error->message : ""};
        g_error_free(error);
        evaluation->completion(std::move(failure));
        return;
    }
    Result<Json> json = jsonOf(value);
    if (value) g_object_unref(value);
    evaluation->completion(std::move(json));
}

// Widgets and managers are released from an idle callback, never inside the engine's own signal
// emission (a handler may drop the last reference of the view it was called for).
struct DeferredRelease {
    WebKitWebView* view;
    WebKitUserContentManager* contentManager;
    WebKitUserStyleSheet* styleSheet;
    std::weak_ptr<WebViewStage> stage;
};

gboolean releaseLater(gpointer data) {
    std::unique_ptr<DeferredRelease> release(static_cast<DeferredRelease*>(data));
    if (auto stage = release->stage.lock()) stage->remove(GTK_WIDGET(release->view));
    webkit_web_view_stop_loading(release->view);
    g_object_unref(release->view);
    if (release->styleSheet) webkit_user_style_sheet_unref(release->styleSheet);
    g_object_unref(release->contentManager);
    return G_SOURCE_REMOVE;
}

}  // namespace

struct WebKitWebViewImpl::HandlerSlot {
    WebKitWebViewImpl* owner;
    std::string name;
    gulong signalId = 0;
};

// WebKit completes a dialog answered inside the signal handler by itself once the handler returns
// (closing it there would end it twice); one answered later is kept alive with a reference and
// closed when the answer comes. A view that goes first closes its open dialogs with the defaults.
struct WebKitWebViewImpl::OpenDialog {
    WebKitScriptDialog* dialog;
    bool inSignal = true;
    bool done = false;

    void finish() {
        if (done) return;
        done = true;
        if (inSignal) return;
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    }
};

WebKitWebViewImpl::WebKitWebViewImpl(WebKitNetworkSession* session, std::weak_ptr<WebViewStage> stage)
    : stage_(std::move(stage)) {
    contentManager_ = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", contentManager_,
                                         "network-session", session, nullptr));
    g_object_ref_sink(view_);
    cancellable_ = g_cancellable_new();

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onLoadFailedWithTLSErrors), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    place();
}

WebKitWebViewImpl::~WebKitWebViewImpl() {
    disarmTimeout();
    // WebKit's pending dialog answers refer to the view: close them while it still exists.
    for (const auto& weak : openDialogs_) {
        if (auto open = weak.lock()) open->finish();
    }
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    for (auto& [name, slot] : handlerSlots_) {
        g_signal_handler_disconnect(contentManager_, slot->signalId);
        webkit_user_content_manager_unregister_script_message_handler(contentManager_, name.c_str(), nullptr);
        delete slot;
    }
    // A destructor cannot throw: without memory for the deferred release the engine's objects are
    // left to the process's end rather than released from inside a call that may still use them.
    if (auto* release = new (std::nothrow) DeferredRelease{view_, contentManager_, noScrollSheet_, stage_}) {
        g_idle_add(releaseLater, release);
    }
}

// ---- Loading ----

void WebKitWebViewImpl::loadRequest(const WebRequest& request) {
    if (request.method != "GET") {
        // WebKitGTK loads pages with GET only; a request it cannot send fails as unsupported.
        logWarning(kWebLog, "web view requests other than GET are not supported: " + request.method);
        auto weak = std::weak_ptr<bool>(alive_);
        DispatchQueue::main().async([this, weak, url = request.url] {
            if (weak.expired()) return;
            if (auto delegate = navigationDelegate()) {
                delegate->didFailProvisionalNavigation(
                    *this, WebError{WebErrorCode::UnsupportedURL, "only GET requests can be loaded", url});
            }
        });
        return;
    }
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.url.c_str());
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest);
    for (const auto& [name, value] : request.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    beginLoad();
    webkit_web_view_load_request(view_, uriRequest);
    g_object_unref(uriRequest);
    if (request.timeoutInterval && *request.timeoutInterval > 0) armTimeout(*request.timeoutInterval);
}

void WebKitWebViewImpl::loadHTMLString(const std::string& html, const std::string& baseURL) {
    beginLoad();
    webkit_web_view_load_html(view_, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebKitWebViewImpl::reload() {
    beginLoad();
    webkit_web_view_reload(view_);
}

void WebKitWebViewImpl::stopLoading() {
    disarmTimeout();
    webkit_web_view_stop_loading(view_);
}

bool WebKitWebViewImpl::canGoBack() const { return webkit_web_view_can_go_back(view_); }

void WebKitWebViewImpl::goBack() {
    beginLoad();
    webkit_web_view_go_back(view_);
}

std::string WebKitWebViewImpl::url() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

bool WebKitWebViewImpl::isLoading() const { return webkit_web_view_is_loading(view_); }

void WebKitWebViewImpl::beginLoad() {
    disarmTimeout();
    startedThisLoad_ = false;
    if (stopped_ != Stopped::Nothing) newLoadSinceStop_ = true;
}

void WebKitWebViewImpl::armTimeout(double seconds) {
    timeoutArmed_ = true;
    const unsigned generation = ++timeoutGeneration_;
    auto weak = std::weak_ptr<bool>(alive_);
    performAfterDelay(this, kTimeoutSelector, plat::seconds(seconds), [this, weak, generation] {
        if (weak.expired() || generation != timeoutGeneration_ || !timeoutArmed_) return;
        timeoutArmed_ = false;
        // Told here, not from the cancel that follows: a load the engine had not begun yet (a slow
        // web process) starts and ends later as a mere cancellation, which would hide the time-out,
        // and the page would wait for ever. Until then the stopped load's events are not passed on.
        stopped_ = startedThisLoad_ ? Stopped::End : Stopped::StartAndEnd;
        newLoadSinceStop_ = false;
        heldStart_ = false;
        webkit_web_view_stop_loading(view_);
        reportFailure(WEBKIT_LOAD_STARTED, WebError{WebErrorCode::TimedOut, "The request timed out.", url()});
    });
}

void WebKitWebViewImpl::disarmTimeout() {
    if (!timeoutArmed_) return;
    timeoutArmed_ = false;
    ++timeoutGeneration_;
    cancelPreviousPerformRequests(this, kTimeoutSelector);
}

// ---- Script ----

void WebKitWebViewImpl::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    if (!completion) {
        webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            cancellable_, nullptr, nullptr);
        return;
    }
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        cancellable_, onEvaluated, new Evaluation{std::move(completion)});
}

Status WebKitWebViewImpl::registerScriptMessageName(const std::string& name) {
    // No world name: the page's own world, where the page's scripts see the handler.
    if (!webkit_user_content_manager_register_script_message_handler(contentManager_, name.c_str(), nullptr)) {
        return Error{WebErrorCode::Unknown, "the engine refused the script message handler \"" + name + "\""};
    }
    auto* slot = new HandlerSlot{this, name};
    const std::string signal = "script-message-received::" + name;
    slot->signalId = g_signal_connect(contentManager_, signal.c_str(), G_CALLBACK(onScriptMessage), slot);
    handlerSlots_[name] = slot;
    return {};
}

void WebKitWebViewImpl::unregisterScriptMessageName(const std::string& name) {
    const auto found = handlerSlots_.find(name);
    if (found == handlerSlots_.end()) return;
    g_signal_handler_disconnect(contentManager_, found->second->signalId);
    webkit_user_content_manager_unregister_script_message_handler(contentManager_, name.c_str(), nullptr);
    delete found->second;
    handlerSlots_.erase(found);
}

void WebKitWebViewImpl::onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* slot = static_cast<HandlerSlot*>(data);
    const std::string name = slot->name;  // the slot may go while the handler runs
    slot->owner->deliverScriptMessage(name, messageBodyOf(value));
    // The platform turns its run loop once a message has been handled, so main-queue work the
    // handler queued (the bridge's answer) runs now rather than a whole GLib iteration later.
    if (MainRunLoop::readyCount() > 0) MainRunLoop::runDueWork();
}

// ---- Navigation ----

gboolean WebKitWebViewImpl::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // What the engine cannot show is not shown, and never saved as a download either (the
        // engine's default): the load fails as on the platform.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    auto* self = static_cast<WebKitWebViewImpl*>(data);
    WebKitNavigationAction* navigation =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    NavigationAction action;
    action.request = requestOf(webkit_navigation_action_get_request(navigation));
    action.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
    action.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    action.userGesture = webkit_navigation_action_is_user_gesture(navigation);

    g_object_ref(decision);
    auto weak = std::weak_ptr<bool>(self->alive_);
    self->decideNavigation(action, [self, weak, decision](NavigationDecision answer) {
        if (answer.kind() == NavigationDecision::Kind::Allow) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        g_object_unref(decision);
        if (answer.kind() == NavigationDecision::Kind::CancelAndLoad && !weak.expired()) {
            self->loadRequest(answer.replacement());
        }
    });
    return TRUE;
}

void WebKitWebViewImpl::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitWebViewImpl*>(data);
    const auto keepAlive = self->weak_from_this().lock();
    const auto delegate = self->navigationDelegate();
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            if (self->stopped_ == Stopped::StartAndEnd) {  // the load its time-out stopped, starting late
                self->stopped_ = Stopped::End;
                self->heldStart_ = self->newLoadSinceStop_;
                break;
            }
            self->tellHeldStart();  // a start not followed by a cancellation was a load's own
            self->stopped_ = Stopped::Nothing;
            ++self->loadGeneration_;
            self->failedThisLoad_ = false;
            self->startedThisLoad_ = true;
            if (delegate) delegate->didStartProvisionalNavigation(*self);
            break;
        case WEBKIT_LOAD_REDIRECTED:
            self->tellHeldStart();
            if (delegate) delegate->didReceiveServerRedirectForProvisionalNavigation(*self);
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->tellHeldStart();
            self->disarmTimeout();
            if (delegate) delegate->didCommitNavigation(*self);
            break;
        case WEBKIT_LOAD_FINISHED:
            self->disarmTimeout();
            // WebKit ends a failed load with FINISHED too; the platform reports the failure only.
            if (!self->failedThisLoad_) self->finishUnlessCut();
            break;
    }
}

// The engine ends a load whose connection closed before the announced length as if it were whole;
// a page cut short is a lost connection, as the platform's own loader reports it. Only a body sent
// as is can be measured against its Content-Length.
void WebKitWebViewImpl::finishUnlessCut() {
    WebKitWebResource* main = webkit_web_view_get_main_resource(view_);
    WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
    const guint64 announced = response ? webkit_uri_response_get_content_length(response) : 0;
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    const bool measurable = announced > 0 && (!encoding || g_ascii_strcasecmp(encoding, "identity") == 0);
    if (!measurable) {
        if (const auto delegate = navigationDelegate()) delegate->didFinishNavigation(*this);
        return;
    }
    struct Pending {
        std::weak_ptr<WebKitWebViewImpl> view;
        unsigned generation;
        guint64 announced;
        std::string uri;
    };
    const char* uri = webkit_web_resource_get_uri(main);
    auto* pending = new Pending{std::static_pointer_cast<WebKitWebViewImpl>(shared_from_this()), loadGeneration_,
                                announced, uri ? uri : ""};
    webkit_web_resource_get_data(
        main, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> load(static_cast<Pending*>(data));
            gsize received = 0;
            GError* error = nullptr;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &received, &error);
            g_free(bytes);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            auto self = load->view.lock();
            // Gone, or a newer load began meanwhile: that load reports for itself.
            if (cancelled || !self || self->loadGeneration_ != load->generation) return;
            if (received < load->announced) {
                self->reportFailure(WEBKIT_LOAD_COMMITTED, WebError{WebErrorCode::NetworkConnectionLost,
                                                                    "The network connection was lost.", load->uri});
                return;
            }
            if (const auto delegate = self->navigationDelegate()) delegate->didFinishNavigation(*self);
        },
        pending);
}

// The stopped load never came: the start held back as its own was the new load's.
void WebKitWebViewImpl::tellHeldStart() {
    if (!heldStart_) return;
    heldStart_ = false;
    stopped_ = Stopped::Nothing;
    newLoadSinceStop_ = false;
    ++loadGeneration_;
    failedThisLoad_ = false;
    startedThisLoad_ = true;
    if (const auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this);
}

void WebKitWebViewImpl::reportFailure(WebKitLoadEvent event, const WebError& error) {
    failedThisLoad_ = true;
    disarmTimeout();
    const auto keepAlive = weak_from_this().lock();
    const auto delegate = navigationDelegate();
    if (!delegate) return;
    if (event == WEBKIT_LOAD_COMMITTED) {
        delegate->didFailNavigation(*this, error);
    } else {
        delegate->didFailProvisionalNavigation(*this, error);
    }
}

gboolean WebKitWebViewImpl::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error,
                                         gpointer data) {
    auto* self = static_cast<WebKitWebViewImpl*>(data);
    // The end of a load its time-out stopped has been told already. Once a new load was asked for,
    // only a cancellation is taken for it: any other failure is the new load's.
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    if (self->stopped_ != Stopped::Nothing && (cancelled || !self->newLoadSinceStop_)) {
        self->stopped_ = Stopped::Nothing;
        self->heldStart_ = false;
        self->newLoadSinceStop_ = false;
        return TRUE;
    }
    self->tellHeldStart();
    self->reportFailure(event, WebError{errorCodeOf(error), error->message ? error->message : "", uri ? uri : ""});
    return TRUE;  // no engine error page
}

gboolean WebKitWebViewImpl::onLoadFailedWithTLSErrors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                                      GTlsCertificateFlags, gpointer data) {
    auto* self = static_cast<WebKitWebViewImpl*>(data);
    self->tellHeldStart();
    self->reportFailure(WEBKIT_LOAD_STARTED, WebError{WebErrorCode::ServerCertificateUntrusted,
                                                      "The certificate for this server is invalid.", uri ? uri : ""});
    return TRUE;
}

void WebKitWebViewImpl::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
    logError(kWebLog, reason == WEBKIT_WEB_PROCESS_CRASHED ? "a web content process crashed"
                                                           : "a web content process was terminated");
}

// ---- Dialogs ----

gboolean WebKitWebViewImpl::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebKitWebViewImpl*>(data);
    const char* text = webkit_script_dialog_get_message(dialog);
    const std::string message = text ? text : "";
    auto open = std::make_shared<OpenDialog>(OpenDialog{dialog});
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            self->runAlert(message, [open] { open->finish(); });
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            self->runConfirm(message, [open](bool confirmed) {
                if (open->done) return;
                webkit_script_dialog_confirm_set_confirmed(open->dialog, confirmed);
                open->finish();
            });
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: {
            const char* defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
            self->runPrompt(message, defaultText ? defaultText : "", [open](std::optional<std::string> answer) {
                if (open->done) return;
                if (answer) webkit_script_dialog_prompt_set_text(open->dialog, answer->c_str());
                open->finish();
            });
            break;
        }
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            // The platform's web view never asks before leaving a page.
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            open->finish();
            break;
    }
    open->inSignal = false;
    if (!open->done) {
        webkit_script_dialog_ref(dialog);
        std::erase_if(self->openDialogs_, [](const auto& weak) { return weak.expired(); });
        self->openDialogs_.push_back(open);
    }
    return TRUE;
}

// ---- Appearance ----

// ---- Pictures ----

// One picture asked for. A request dropped unanswered (its view gone, the engine failed) answers
// none as it goes.
struct WebKitWebViewImpl::PictureRequest {
    std::weak_ptr<WebView> view;
    PictureCompletion completion;
    int ticks = 0;  // frames waited for the view to be laid out at its frame

    ~PictureRequest() { answer(nullptr); }
    void answer(std::shared_ptr<const WebPicture> picture) {
        if (!completion) return;
        const PictureCompletion done = std::exchange(completion, nullptr);
        done(std::move(picture));
    }
};

void WebKitWebViewImpl::capturePicture(PictureCompletion completion) {
    GtkRoot* root = gtk_widget_get_root(widget());
    // Only a view on a shown window has a page drawn at its frame.
    if (isHidden() || frame().width < 1 || frame().height < 1 || !root || !gtk_widget_get_visible(GTK_WIDGET(root))) {
        completion(nullptr);
        return;
    }
    auto request = std::make_shared<PictureRequest>();
    request->view = weak_from_this();
    request->completion = std::move(completion);
    snapshotWhenLaidOut(std::move(request));
}

bool WebKitWebViewImpl::laidOutAtFrame() const {
    GtkWidget* w = widget();
    return gtk_widget_get_mapped(w) && gtk_widget_get_width(w) == std::lround(frame().width) &&
           gtk_widget_get_height(w) == std::lround(frame().height);
}

void WebKitWebViewImpl::snapshotWhenLaidOut(std::shared_ptr<PictureRequest> request) {
    if (!laidOutAtFrame()) {
        // GTK lays the widget out (and tells the engine its size) before it draws a frame. The
        // frames are counted on the window, whose clock ticks whether or not the view is mapped.
        gtk_widget_add_tick_callback(GTK_WIDGET(gtk_widget_get_root(widget())), onPictureTick,
                                     new PictureBox(std::move(request)),
                                     [](gpointer box) { delete static_cast<PictureBox*>(box); });
        return;
    }
    webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_,
                                 onSnapshot, new PictureBox(std::move(request)));
}

gboolean WebKitWebViewImpl::onPictureTick(GtkWidget*, GdkFrameClock*, gpointer box) {
    const PictureBox& request = *static_cast<PictureBox*>(box);
    const auto self = std::static_pointer_cast<WebKitWebViewImpl>(request->view.lock());
    if (!self || self->isHidden()) return G_SOURCE_REMOVE;
    if (!self->laidOutAtFrame()) {
        // Each frame lays out what changed before it draws, so a view still not at its frame after
        // this many frames never will be (another size forced on its widget, never mapped).
        if (++request->ticks < kPictureFrames) return G_SOURCE_CONTINUE;
        logWarning(kWebLog, "no picture of the page: the view was not laid out at its frame in " +
                                std::to_string(kPictureFrames) + " frames");
        request->answer(nullptr);
        return G_SOURCE_REMOVE;
    }
    self->snapshotWhenLaidOut(request);
    return G_SOURCE_REMOVE;
}

void WebKitWebViewImpl::onSnapshot(GObject* source, GAsyncResult* result, gpointer box) {
    const std::unique_ptr<PictureBox> request(static_cast<PictureBox*>(box));
    GError* error = nullptr;
    GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!texture) {
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            logWarning(kWebLog, std::string("no picture of the page: ") + error->message);
        if (error) g_error_free(error);
        return;
    }
    auto picture = std::make_shared<WebPicture>();
    picture->width = gdk_texture_get_width(texture);
    picture->height = gdk_texture_get_height(texture);
    picture->stride = picture->width * 4;
    picture->pixels.resize(static_cast<std::size_t>(picture->stride) * static_cast<std::size_t>(picture->height));
    // GDK's default memory layout is premultiplied ARGB in the machine's order, as Cairo's.
    gdk_texture_download(texture, picture->pixels.data(), static_cast<gsize>(picture->stride));
    g_object_unref(texture);
    (*request)->answer(std::move(picture));
}

void WebKitWebViewImpl::place() {
    if (auto stage = stage_.lock()) {
        stage->place(widget(), frame(), isHidden());
    } else {
        gtk_widget_set_size_request(widget(), static_cast<int>(frame().width), static_cast<int>(frame().height));
        gtk_widget_set_visible(widget(), !isHidden());
    }
}

void WebKitWebViewImpl::applyFrame() { place(); }

void WebKitWebViewImpl::applyHidden() { place(); }

void WebKitWebViewImpl::applyScrollEnabled() {
    if (!isScrollEnabled() && !noScrollSheet_) {
        noScrollSheet_ = webkit_user_style_sheet_new(kNoScrollStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(contentManager_, noScrollSheet_);
    } else if (isScrollEnabled() && noScrollSheet_) {
        webkit_user_content_manager_remove_style_sheet(contentManager_, noScrollSheet_);
        webkit_user_style_sheet_unref(noScrollSheet_);
        noScrollSheet_ = nullptr;
    }
}

void WebKitWebViewImpl::applyBackgroundColor() {
    const WebColor& color = backgroundColor();
    const GdkRGBA rgba{static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue),
                       static_cast<float>(color.alpha)};
    webkit_web_view_set_background_color(view_, &rgba);
}

// ---- Factory ----

WebViewFactory installWebKitWebViewFactory(std::shared_ptr<WebViewStage> stage, WebEngineOptions options) {
    WebKitNetworkSession* session =
        options.ephemeral ? webkit_network_session_new_ephemeral() : g_object_ref(webkit_network_session_get_default());
    std::shared_ptr<WebKitNetworkSession> sessionRef(session, [](WebKitNetworkSession* s) { g_object_unref(s); });
    std::weak_ptr<WebViewStage> weakStage = stage;
    return setWebViewFactory([sessionRef, weakStage](const WebViewConfiguration&) -> std::shared_ptr<WebView> {
        return std::make_shared<WebKitWebViewImpl>(sessionRef.get(), weakStage);
    });
}

}  // namespace plat::shell
