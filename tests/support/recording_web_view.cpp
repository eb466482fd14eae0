/*
 * Keeps a web view's state by hand, so a test decides when each step of a load, script or dialog
 * happens. Loads and allowed navigations only set a pending address; commit() moves it into the
 * history, whose last entry is the current address. Scripts wait in a queue with their completions
 * until the test answers them. Navigation events update the view's state before telling the
 * delegate, so the delegate reads the new values.
 */
#include "support/recording_web_view.h"

namespace test {

// ---- WebView ----

void RecordingWebView::loadRequest(const plat::WebRequest& request) {
    loads_.push_back(Load{Load::Kind::Request, request, {}});
    pendingURL_ = request.url;
}

void RecordingWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    loads_.push_back(Load{Load::Kind::HTMLString, plat::WebRequest(baseURL), html});
    pendingURL_ = baseURL;
}

// Uses the committed address, not the pending one: with A committed and B merely requested, a
// reload records A and makes A pending again. Before the first commit the address is empty.
void RecordingWebView::reload() {
    ++reloadCount_;
    loads_.push_back(Load{Load::Kind::Reload, plat::WebRequest(url()), {}});
    pendingURL_ = url();
}

// Registration succeeds for any name, and the set keeps a repeated name once.
plat::Status RecordingWebView::registerScriptMessageName(const std::string& name) {
    registeredNames_.insert(name);
    return {};
}

void RecordingWebView::unregisterScriptMessageName(const std::string& name) { registeredNames_.erase(name); }

void RecordingWebView::stopLoading() { ++stopCount_; }

// The call is counted even when there is nowhere to go. With history A, B the B is dropped and
// url() is A at once, without a commit(); no load is recorded.
void RecordingWebView::goBack() {
    ++goBackCount_;
    if (history_.size() > 1) {
        history_.pop_back();
        pendingURL_ = history_.back();
    }
}

// No script is run; the completion is held until answerEvaluation() or answerPendingEvaluations()
// calls it.
void RecordingWebView::evaluateJavaScript(const std::string& script, plat::ScriptCompletion completion) {
    evaluations_.push_back(Evaluation{script, std::move(completion), false});
}

// ---- What the product did ----

std::vector<std::string> RecordingWebView::evaluatedScripts() const {
    std::vector<std::string> scripts;
    scripts.reserve(evaluations_.size());
    for (const auto& evaluation : evaluations_)
        scripts.push_back(evaluation.script);
    return scripts;
}

std::vector<std::string> RecordingWebView::scriptMessageNames() const {
    return {registeredNames_.begin(), registeredNames_.end()};
}

// ---- Playing the page ----

bool RecordingWebView::postMessage(const std::string& name, plat::Json body) {
    return deliverScriptMessage(name, std::move(body));
}

// The entry is marked answered before its completion runs, so a nested call for the same index
// returns false instead of answering twice. An evaluation without a completion still counts as
// answered.
bool RecordingWebView::answerEvaluation(std::size_t index, plat::Result<plat::Json> result) {
    if (index >= evaluations_.size() || evaluations_[index].answered) return false;
    evaluations_[index].answered = true;
    // Move the completion out first: it may evaluate again and grow the deque.
    plat::ScriptCompletion completion = std::move(evaluations_[index].completion);
    if (completion) completion(std::move(result));
    return true;
}

int RecordingWebView::answerPendingEvaluations(const plat::Result<plat::Json>& result) {
    int answered = 0;
    // The size is read again on each pass, so evaluations added by a completion are answered in
    // this same call. With two waiting and the first one's completion adding a third, the result
    // is 3.
    for (std::size_t i = 0; i < evaluations_.size(); ++i) {
        if (answerEvaluation(i, result)) ++answered;
    }
    return answered;
}

// ---- Playing the engine: navigations ----

std::optional<plat::NavigationDecision> RecordingWebView::decide(const plat::NavigationAction& action) {
    // Clearing the last decision keeps an earlier answer from passing for this one while the
    // delegate has yet to decide.
    ++decisionCount_;
    lastDecision_.reset();
    // `synchronous` is written only while this call runs; a later answer goes to lastDecision_.
    auto decidedNow = std::make_shared<bool>(true);
    std::optional<plat::NavigationDecision> synchronous;
    decideNavigation(action, [self = this, alive = std::weak_ptr<bool>(alive_), decidedNow, &synchronous,
                              url = action.request.url](plat::NavigationDecision decision) {
        // Done before the `alive` check because `synchronous` belongs to the running decide()
        // call, not to the view: the decision is returned even if the delegate released the view
        // while deciding. Past this point `self` is used, which needs the view alive.
        if (*decidedNow) synchronous = decision;
        if (alive.expired()) return;
        self->lastDecision_ = decision;
        // Allow adds nothing to loads_ and leaves url() as it was until commit(). Cancel keeps the
        // earlier pending address. CancelAndLoad goes through loadRequest(), so the replacement
        // becomes both a recorded load and the pending address.
        switch (decision.kind()) {
            case plat::NavigationDecision::Kind::Allow:
                self->pendingURL_ = url;
                break;
            case plat::NavigationDecision::Kind::Cancel:
                break;
            case plat::NavigationDecision::Kind::CancelAndLoad:
                self->loadRequest(decision.replacement());
                break;
        }
    });
    *decidedNow = false;
    return synchronous;
}

std::optional<plat::NavigationDecision> RecordingWebView::decide(const std::string& url, plat::NavigationType type) {
    plat::NavigationAction action;
    action.request = plat::WebRequest(url);
    action.navigationType = type;
    return decide(action);
}

void RecordingWebView::start() {
    loading_ = true;
    if (auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this);
}

void RecordingWebView::redirect() {
    if (auto delegate = navigationDelegate()) delegate->didReceiveServerRedirectForProvisionalNavigation(*this);
}

// The address enters the history first, so url() already gives the new page inside the delegate's
// callback.
void RecordingWebView::commit() {
    history_.push_back(pendingURL_);
    if (auto delegate = navigationDelegate()) delegate->didCommitNavigation(*this);
}

void RecordingWebView::finish() {
    loading_ = false;
    if (auto delegate = navigationDelegate()) delegate->didFinishNavigation(*this);
}

// The history is untouched, so url() still gives the page that was current before the failed load.
void RecordingWebView::failProvisional(const plat::WebError& error) {
    loading_ = false;
    if (auto delegate = navigationDelegate()) delegate->didFailProvisionalNavigation(*this, error);
}

void RecordingWebView::fail(const plat::WebError& error) {
    loading_ = false;
    if (auto delegate = navigationDelegate()) delegate->didFailNavigation(*this, error);
}

// Skips decide(), so the navigation policy is not asked; a test that needs it calls decide()
// first.
void RecordingWebView::completeLoad() {
    start();
    commit();
    finish();
}

// ---- Playing the engine: page dialogs ----

std::shared_ptr<const RecordingWebView::Dialog> RecordingWebView::alert(const std::string& message) {
    auto record = std::make_shared<Dialog>();
    record->kind = Dialog::Kind::Alert;
    record->message = message;
    runAlert(message, [record] { record->answered = true; });
    return record;
}

std::shared_ptr<const RecordingWebView::Dialog> RecordingWebView::confirm(const std::string& message) {
    auto record = std::make_shared<Dialog>();
    record->kind = Dialog::Kind::Confirm;
    record->message = message;
    // `confirmed` is false both before an answer and after a refusal; `answered` tells the two
    // apart.
    runConfirm(message, [record](bool confirmed) {
        record->answered = true;
        record->confirmed = confirmed;
    });
    return record;
}

std::shared_ptr<const RecordingWebView::Dialog> RecordingWebView::prompt(const std::string& prompt,
                                                                         const std::string& defaultText) {
    auto record = std::make_shared<Dialog>();
    record->kind = Dialog::Kind::Prompt;
    record->message = prompt;
    record->defaultText = defaultText;
    runPrompt(prompt, defaultText, [record](std::optional<std::string> text) {
        record->answered = true;
        record->promptText = std::move(text);
    });
    return record;
}

// ---- Factory ----

RecordingWebViewFactory::RecordingWebViewFactory() {
    // The installed function captures `this`, so the factory object has to outlive its
    // installation; the destructor ends it. Views are held weakly, leaving their lifetime to the
    // product, while configurations are copied and stay readable at the same index after a view is
    // gone.
    previous_ = plat::setWebViewFactory(
        [this](const plat::WebViewConfiguration& configuration) -> std::shared_ptr<plat::WebView> {
            auto view = std::make_shared<RecordingWebView>();
            views_.push_back(view);
            configurations_.push_back(configuration);
            return view;
        });
}

// Nested factories must go in reverse order of creation, or an older one's function is put back
// after its object has ended.
RecordingWebViewFactory::~RecordingWebViewFactory() { plat::setWebViewFactory(std::move(previous_)); }

std::shared_ptr<RecordingWebView> RecordingWebViewFactory::view(std::size_t index) const {
    return index < views_.size() ? views_[index].lock() : nullptr;
}

// Looks at the newest view alone: if that one is gone the result is nullptr, even while earlier
// views live.
std::shared_ptr<RecordingWebView> RecordingWebViewFactory::lastView() const {
    return views_.empty() ? nullptr : views_.back().lock();
}

}  // namespace test
