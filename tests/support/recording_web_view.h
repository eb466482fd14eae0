#pragma once
// The recording web view: a test double of plat::WebView for unit tests of product code.
//
// It records what the product asks of the view (loads with their header fields and time-outs,
// scripts to evaluate, reloads, back steps, appearance) and lets the test play the page and the
// engine: post script messages, run navigations and their decisions, fail loads, raise page
// dialogs and answer evaluations. Nothing happens by itself: every event is one call of the test.
//
//   test::RecordingWebViewFactory factory;      // installed until it goes out of scope
//   auto controller = ViewController::make();         // makes its web view through makeWebView()
//   auto view = factory.lastView();
//   view->postMessage("eventComplete", R"({"action":"login"})");
//   EXPECT_EQ(view->evaluatedScripts().back(), "CallbackFromIOS('...')");
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/web/web_view.h"

namespace test {

class RecordingWebView final : public plat::WebView {
public:
    // One load the product (or an applied CancelAndLoad decision) asked for.
    struct Load {
        enum class Kind { Request, HTMLString, Reload };
        Kind kind = Kind::Request;
        plat::WebRequest request;  // Request: as given; HTMLString: the base address as url
        std::string html;          // HTMLString only
    };

    struct Evaluation {
        std::string script;
        plat::ScriptCompletion completion;  // empty when the product passed none
        bool answered = false;
    };

    struct Dialog {
        enum class Kind { Alert, Confirm, Prompt };
        Kind kind = Kind::Alert;
        std::string message;      // the prompt text for Prompt
        std::string defaultText;  // Prompt only
        bool answered = false;
        bool confirmed = false;                 // Confirm: the answer
        std::optional<std::string> promptText;  // Prompt: the answer (nullopt: null)
    };

    RecordingWebView() = default;

    // ---- WebView ----
    void loadRequest(const plat::WebRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override { return history_.size() > 1; }
    void goBack() override;
    std::string url() const override { return history_.empty() ? std::string() : history_.back(); }
    bool isLoading() const override { return loading_; }
    void evaluateJavaScript(const std::string& script, plat::ScriptCompletion completion) override;

    // ---- What the product did ----
    const std::vector<Load>& loads() const { return loads_; }
    // The most recent load, or nullptr.
    const Load* lastLoad() const { return loads_.empty() ? nullptr : &loads_.back(); }
    std::vector<std::string> evaluatedScripts() const;
    std::deque<Evaluation>& evaluations() { return evaluations_; }
    int reloadCount() const { return reloadCount_; }
    int goBackCount() const { return goBackCount_; }
    int stopCount() const { return stopCount_; }
    // Script-message names registered now (sorted).
    std::vector<std::string> scriptMessageNames() const;

    // ---- Playing the page ----
    // Posts `body` to window.webkit.messageHandlers[name]; false when no live handler has that name.
    bool postMessage(const std::string& name, plat::Json body);
    // Answers evaluation `index` (the completion runs now, if any); false when out of range or done.
    bool answerEvaluation(std::size_t index, plat::Result<plat::Json> result);
    // Answers every evaluation not answered yet with `result`; returns how many.
    int answerPendingEvaluations(const plat::Result<plat::Json>& result);

    // ---- Playing the engine: navigations ----
    // Asks the navigation delegate about `action` and applies its decision as the engine does
    // (CancelAndLoad records the replacement as a new load). Returns the decision if it was made
    // before this call returned; a later one is in lastDecision().
    std::optional<plat::NavigationDecision> decide(const plat::NavigationAction& action);
    std::optional<plat::NavigationDecision> decide(const std::string& url,
                                                   plat::NavigationType type = plat::NavigationType::LinkActivated);
    const std::optional<plat::NavigationDecision>& lastDecision() const { return lastDecision_; }
    int decisionCount() const { return decisionCount_; }

    // Navigation events for the main frame. commit() makes the last load's address the current one.
    void start();
    void redirect();
    void commit();
    void finish();
    void failProvisional(const plat::WebError& error);
    void fail(const plat::WebError& error);
    // start, commit and finish in a row: a page that loaded.
    void completeLoad();

    // ---- Playing the engine: pictures ----
    // What takePicture gets, at once: none unless a test sets one.
    void setPictureToAnswer(std::shared_ptr<const plat::WebPicture> picture) { pictureToAnswer_ = std::move(picture); }

    // ---- Playing the engine: page dialogs ----
    // Raise a dialog through the UI delegate; the returned record fills in when it is answered.
    std::shared_ptr<const Dialog> alert(const std::string& message);
    std::shared_ptr<const Dialog> confirm(const std::string& message);
    std::shared_ptr<const Dialog> prompt(const std::string& prompt, const std::string& defaultText = {});

protected:
    plat::Status registerScriptMessageName(const std::string& name) override;
    void unregisterScriptMessageName(const std::string& name) override;
    void capturePicture(plat::PictureCompletion completion) override { completion(pictureToAnswer_); }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // async decisions check it
    std::set<std::string> registeredNames_;
    std::vector<Load> loads_;
    std::deque<Evaluation> evaluations_;
    std::vector<std::string> history_;
    std::string pendingURL_;
    std::optional<plat::NavigationDecision> lastDecision_;
    int decisionCount_ = 0;
    int reloadCount_ = 0;
    int goBackCount_ = 0;
    int stopCount_ = 0;
    bool loading_ = false;
    std::shared_ptr<const plat::WebPicture> pictureToAnswer_;
};

// Installs itself as the web view factory for its lifetime (the previous factory comes back
// afterwards) and keeps track of every view it made.
class RecordingWebViewFactory {
public:
    RecordingWebViewFactory();
    ~RecordingWebViewFactory();
    RecordingWebViewFactory(const RecordingWebViewFactory&) = delete;
    RecordingWebViewFactory& operator=(const RecordingWebViewFactory&) = delete;

    std::size_t createdCount() const { return views_.size(); }
    // The view made `index`-th (from 0), or nullptr when it is gone.
    std::shared_ptr<RecordingWebView> view(std::size_t index) const;
    std::shared_ptr<RecordingWebView> lastView() const;
    const plat::WebViewConfiguration& configuration(std::size_t index) const { return configurations_.at(index); }

private:
    std::vector<std::weak_ptr<RecordingWebView>> views_;
    std::vector<plat::WebViewConfiguration> configurations_;
    plat::WebViewFactory previous_;
};

}  // namespace test
