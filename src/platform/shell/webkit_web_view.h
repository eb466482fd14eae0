#pragma once
// plat::WebView on WebKitGTK 6.0.
//
// - Script messages: each handler name is registered with the view's own user-content manager in
//   the page's world, so the page's window.webkit.messageHandlers.NAME.postMessage(...) works as
//   it is; bodies arrive as JSON values.
// - Navigation decisions: "decide-policy" for navigation and new-window actions is held until the
//   delegate answers; CancelAndLoad ignores the navigation and loads the replacement request with
//   its header fields (WebKit sends them as given, "Referer" included).
// - Time-outs: WebKit has no per-request time-out, so a load with one arms a main-queue delay on
//   the project clock; a load that has not committed by then is stopped and reported as a
//   provisional failure with WebErrorCode::TimedOut.
// - Dialogs: "script-dialog" is always handled here (WebKit would otherwise open its own GTK
//   dialog) and routed to the UI delegate; the page waits until the completion runs.
// - Scrolling off: a user style sheet hides the viewport's overflow, which stops wheel, keyboard
//   and touch scrolling of the page itself while scripts can still scroll it.
// - Load failures do not show WebKit's error page: the view keeps what it showed, as the product
//   expects of the platform's web view.
// - Pictures: the engine's snapshot of the visible page, taken once GTK has laid the widget out at
//   the view's frame (on a shown window; elsewhere there is none). A view not laid out at its frame
//   within `kPictureFrames` of the window's frames has none either, and the log says why.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/web_view_stage.h"
#include "platform/web/web_view.h"

namespace plat::shell {

struct WebEngineOptions {
    // Cookies, cache and storage kept only in memory (tests, benchmarks). Off: the default
    // persistent session under the XDG data folder.
    bool ephemeral = false;
};

class WebKitWebViewImpl final : public WebView {
public:
    // Main thread, with GTK initialised. `stage` (may be null) receives the widget.
    WebKitWebViewImpl(WebKitNetworkSession* session, std::weak_ptr<WebViewStage> stage);
    ~WebKitWebViewImpl() override;

    // The window's frames a picture waits at most for the view to be laid out at its frame.
    static constexpr int kPictureFrames = 120;

    void loadRequest(const WebRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override;
    void goBack() override;
    std::string url() const override;
    bool isLoading() const override;
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion) override;

    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    WebKitWebView* webKitView() const { return view_; }

protected:
    Status registerScriptMessageName(const std::string& name) override;
    void unregisterScriptMessageName(const std::string& name) override;
    void applyFrame() override;
    void applyHidden() override;
    void applyScrollEnabled() override;
    void applyBackgroundColor() override;
    void capturePicture(PictureCompletion completion) override;

private:
    struct HandlerSlot;
    struct OpenDialog;
    struct PictureRequest;
    using PictureBox = std::shared_ptr<PictureRequest>;  // what the engine's callbacks hold

    static void onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer slot);
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
    static gboolean onLoadFailedWithTLSErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                              gpointer self);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean onPictureTick(GtkWidget*, GdkFrameClock*, gpointer request);
    static void onSnapshot(GObject* source, GAsyncResult* result, gpointer request);

    void reportFailure(WebKitLoadEvent event, const WebError& error);
    void finishUnlessCut();
    void beginLoad();
    void armTimeout(double seconds);
    void disarmTimeout();
    void place();
    // The widget is on a shown window, laid out at the frame's size.
    bool laidOutAtFrame() const;
    void snapshotWhenLaidOut(std::shared_ptr<PictureRequest> request);

    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* contentManager_ = nullptr;
    WebKitUserStyleSheet* noScrollSheet_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::weak_ptr<WebViewStage> stage_;
    std::map<std::string, HandlerSlot*> handlerSlots_;
    std::vector<std::weak_ptr<OpenDialog>> openDialogs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    unsigned timeoutGeneration_ = 0;
    unsigned loadGeneration_ = 0;
    bool timeoutArmed_ = false;
    bool failedThisLoad_ = false;
    bool startedThisLoad_ = false;  // the engine has told the current load's start
    // What is still to come of a load its time-out stopped: its start (when the engine had not
    // begun it) and its end. Kept across a new load, whose events the engine sends after these.
    enum class Stopped { Nothing, StartAndEnd, End };
    Stopped stopped_ = Stopped::Nothing;
    // A start taken for the stopped load's while a new load was asked for: it was the new load's
    // if the engine goes on with anything but a cancellation.
    bool heldStart_ = false;
    bool newLoadSinceStop_ = false;
    void tellHeldStart();
};

// Installs WebKitGTK as the factory of every later plat::makeWebView(); its views are put on
// `stage` (may be null: views are then not shown anywhere, but load and run). Main thread, with
// GTK initialised. Answers the factory it replaced.
WebViewFactory installWebKitWebViewFactory(std::shared_ptr<WebViewStage> stage, WebEngineOptions options = {});

}  // namespace plat::shell
