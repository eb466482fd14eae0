// The engine-independent rules of web views (handlers, delegates, decisions, dialogs, factory),
// exercised through the recording double, which adds nothing to them.
#include "platform/web/web_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recording_web_view.h"

namespace plat {
namespace web_view_test {

using ::test::RecordingWebView;
using ::test::RecordingWebViewFactory;

// Copies each message it receives, so a test can read names and bodies after the delivering call
// has returned. Tests must hold it in a shared_ptr of their own, because a view does not keep it
// alive.
class MessageLog : public ScriptMessageHandler {
public:
    void didReceiveScriptMessage(WebView&, const ScriptMessage& message) override { messages.push_back(message); }
    std::vector<ScriptMessage> messages;
};

TEST(WebViewFactory, RecordingFactoryIsUsedWhileInstalledAndRegistersConfiguredHandlers) {
    auto handler = std::make_shared<MessageLog>();
    {
        // The block bounds the factory's life: when it is destroyed, makeWebView goes back to what
        // it returns with no factory installed, which the second half of the test examines.
        RecordingWebViewFactory factory;
        WebViewConfiguration configuration;
        configuration.scriptMessageHandlers.emplace_back("eventComplete", handler);
        auto view = makeWebView(configuration);
        ASSERT_EQ(factory.createdCount(), 1u);
        ASSERT_EQ(factory.lastView(), view);
        EXPECT_EQ(factory.lastView()->scriptMessageNames(), std::vector<std::string>{"eventComplete"});
        EXPECT_TRUE(factory.lastView()->postMessage("eventComplete", Json::parse(R"({"action":"login"})")));
        ASSERT_EQ(handler->messages.size(), 1u);
        EXPECT_EQ(handler->messages[0].name, "eventComplete");
        EXPECT_EQ(handler->messages[0].body["action"], "login");
    }
    // With no factory a view still comes back; it loads nothing and fails evaluations.
    auto detached = makeWebView();
    ASSERT_NE(detached, nullptr);
    std::optional<Result<Json>> result;
    // The callback has to run before evaluateJavaScript returns, since nothing is pumped between
    // this call and the check of result.
    detached->evaluateJavaScript("1", [&](Result<Json> r) { result = std::move(r); });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->error().code, WebErrorCode::WebViewInvalidated);
}

// The inner factory's destruction must hand makeWebView back to the outer one. The outer count of
// 1 proves two things: the second view reached it, and the view made while the inner one was
// installed did not.
TEST(WebViewFactory, NestedFactoriesRestoreTheOuterOne) {
    RecordingWebViewFactory outer;
    {
        RecordingWebViewFactory inner;
        makeWebView();
        EXPECT_EQ(inner.createdCount(), 1u);
    }
    makeWebView();
    EXPECT_EQ(outer.createdCount(), 1u);
}

TEST(ScriptMessageHandlers, ByNameOnlyAndHeldWeakly) {
    RecordingWebView view;
    auto handler = std::make_shared<MessageLog>();
    ASSERT_TRUE(view.addScriptMessageHandler(handler, "eventComplete").ok());

    // A second handler under a taken name is refused and the first stays.
    auto other = std::make_shared<MessageLog>();
    EXPECT_FALSE(view.addScriptMessageHandler(other, "eventComplete").ok());
    EXPECT_FALSE(view.addScriptMessageHandler(other, "").ok());

    // postMessage reports whether a live handler took the message, so an unregistered name gives
    // false.
    EXPECT_FALSE(view.postMessage("otherHandler", "x"));
    EXPECT_TRUE(view.postMessage("eventComplete", "text body"));
    ASSERT_EQ(handler->messages.size(), 1u);
    EXPECT_EQ(handler->messages[0].body, Json("text body"));
    EXPECT_TRUE(other->messages.empty());

    // The view does not keep its handler alive: a message after the handler is gone is dropped.
    handler.reset();
    // The test held the only owning reference, so the reset destroyed the log. From here on only
    // the return value can be checked.
    EXPECT_FALSE(view.postMessage("eventComplete", "late"));

    // Removal frees the name, so the handler that was refused above can now register under it.
    view.removeScriptMessageHandler("eventComplete");
    EXPECT_TRUE(view.scriptMessageNames().empty());
    EXPECT_TRUE(view.addScriptMessageHandler(other, "eventComplete").ok());
    EXPECT_TRUE(view.postMessage("eventComplete", 1));
    EXPECT_EQ(other->messages.size(), 1u);
}

// The releaser owns the view while the view refers to it weakly, so the two do not form an owning
// cycle. Dropping that reference inside the callback leaves only what postMessage itself holds to
// keep the view alive until the callback returns.
TEST(ScriptMessageHandlers, HandlerMayReleaseTheViewWhileHandlingAMessage) {
    RecordingWebViewFactory factory;
    struct Releaser : ScriptMessageHandler {
        std::shared_ptr<WebView> owned;
        void didReceiveScriptMessage(WebView& view, const ScriptMessage&) override {
            owned.reset();
            view.setHidden(true);  // the view must still be alive here
        }
    };
    auto releaser = std::make_shared<Releaser>();
    releaser->owned = makeWebView();
    ASSERT_TRUE(releaser->owned->addScriptMessageHandler(releaser, "eventComplete").ok());
    // A raw pointer, because another shared_ptr here would keep the view alive and defeat the
    // test. It must not be used after the postMessage call below, which ends with the view
    // destroyed.
    auto* raw = static_cast<RecordingWebView*>(releaser->owned.get());
    EXPECT_TRUE(raw->postMessage("eventComplete", nullptr));
    // Null shows that the view really went away once the message was handled, and that the factory
    // does not own the views it makes.
    EXPECT_EQ(factory.lastView(), nullptr);
}

// Passes each policy question to a replaceable function and logs the load events as text, so that
// one comparison covers both their order and their error codes.
class Decider : public WebNavigationDelegate {
public:
    // Must be set before a test asks for a decision: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(const NavigationAction&, NavigationDecisionHandler)> decide;
    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                         NavigationDecisionHandler handler) override {
        decide(action, std::move(handler));
    }
    void didStartProvisionalNavigation(WebView&) override { events.push_back("start"); }
    void didCommitNavigation(WebView&) override { events.push_back("commit"); }
    void didFinishNavigation(WebView&) override { events.push_back("finish"); }
    void didFailProvisionalNavigation(WebView&, const WebError& e) override {
        events.push_back("failProvisional " + std::to_string(e.code));
    }
    void didFailNavigation(WebView&, const WebError& e) override { events.push_back("fail " + std::to_string(e.code)); }
    std::vector<std::string> events;
};

TEST(NavigationDecisions, AllowCancelRewriteAndTheUnansweredCase) {
    auto view = std::make_shared<RecordingWebView>();
    // No delegate: everything is allowed.
    EXPECT_EQ(view->decide("https://a.test/x")->kind(), NavigationDecision::Kind::Allow);

    auto delegate = std::make_shared<Decider>();
    view->setNavigationDelegate(delegate);

    delegate->decide = [](const NavigationAction& action, NavigationDecisionHandler handler) {
        if (action.request.url.find("checkout") == std::string::npos) {
            handler(NavigationDecision::allow());
            return;
        }
        // Starting from a copy keeps the original URL and headers, which is why X-Kept is still
        // present on the request that gets loaded.
        WebRequest rewritten = action.request;
        rewritten.url += "&redirect_url=game.test";
        rewritten.timeoutInterval = 30;
        rewritten.setHeader("Referer", "https://game.test");
        handler(NavigationDecision::cancelAndLoad(rewritten));
        handler(NavigationDecision::allow());  // a second answer is ignored
    };
    EXPECT_EQ(view->decide("https://a.test/page")->kind(), NavigationDecision::Kind::Allow);
    // Allowing a navigation issues no load of its own; only cancelAndLoad adds an entry here.
    EXPECT_TRUE(view->loads().empty());

    NavigationAction checkout;
    checkout.request = WebRequest("https://pay.test/checkout?id=1");
    checkout.request.setHeader("X-Kept", "1");
    auto decision = view->decide(checkout);
    ASSERT_TRUE(decision.has_value());
    EXPECT_EQ(decision->kind(), NavigationDecision::Kind::CancelAndLoad);
    // The single load and the CancelAndLoad kind together show that the first answer won: the
    // allow that followed neither replaced it nor caused anything else.
    ASSERT_EQ(view->loads().size(), 1u);
    const WebRequest& loaded = view->lastLoad()->request;
    EXPECT_EQ(loaded.url, "https://pay.test/checkout?id=1&redirect_url=game.test");
    // Set as "Referer" and read as "referer", so the lookup also has to ignore case.
    EXPECT_EQ(loaded.header("referer"), "https://game.test");
    EXPECT_EQ(loaded.header("X-Kept"), "1");
    EXPECT_EQ(loaded.timeoutInterval, 30);

    // Answered later.
    NavigationDecisionHandler kept;
    // Moving the handler out keeps it alive past the delegate call. decide then returns no value,
    // and the later answer shows up in lastDecision instead.
    delegate->decide = [&](const NavigationAction&, NavigationDecisionHandler handler) { kept = std::move(handler); };
    EXPECT_FALSE(view->decide("https://a.test/later").has_value());
    kept(NavigationDecision::cancel());
    ASSERT_TRUE(view->lastDecision().has_value());
    EXPECT_EQ(view->lastDecision()->kind(), NavigationDecision::Kind::Cancel);

    // Dropped without an answer: the navigation is cancelled rather than left hanging.
    delegate->decide = [](const NavigationAction&, NavigationDecisionHandler) {};
    // The handler is destroyed unanswered as the delegate call ends, so the fallback is already in
    // place when decide returns.
    auto dropped = view->decide("https://a.test/dropped");
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->kind(), NavigationDecision::Kind::Cancel);
}

// Uses cancelAndLoad because that answer would need the view in order to load the new request.
// There is nothing left to inspect, so the test passes by getting through the call.
TEST(NavigationDecisions, AnswerAfterTheViewIsGoneIsHarmless) {
    auto view = std::make_shared<RecordingWebView>();
    auto delegate = std::make_shared<Decider>();
    NavigationDecisionHandler kept;
    delegate->decide = [&](const NavigationAction&, NavigationDecisionHandler handler) { kept = std::move(handler); };
    view->setNavigationDelegate(delegate);
    view->decide("https://a.test/");
    view.reset();
    kept(NavigationDecision::cancelAndLoad(WebRequest("https://b.test/")));
}

TEST(NavigationEvents, ReachTheDelegateOnlyWhileItLives) {
    auto view = std::make_shared<RecordingWebView>();
    auto delegate = std::make_shared<Decider>();
    view->setNavigationDelegate(delegate);
    view->loadRequest(WebRequest("https://a.test/zone/kexo.php"));
    // Completing a load reports start, commit and finish in turn. The second load below is driven
    // by hand instead, with start and then failProvisional, so it never commits.
    view->completeLoad();
    EXPECT_EQ(view->url(), "https://a.test/zone/kexo.php");
    view->loadRequest(WebRequest("https://a.test/other"));
    view->start();
    view->failProvisional(WebError{WebErrorCode::TimedOut, "The request timed out.", "https://a.test/other"});
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"start", "commit", "finish", "start", "failProvisional -1001"}));
    // The failed load never committed, so the URL is still that of the first page.
    EXPECT_EQ(view->url(), "https://a.test/zone/kexo.php");

    delegate.reset();  // held weakly: no call reaches a gone delegate
    // The log died with the delegate, so this only checks that the view copes with an expired
    // reference.
    view->completeLoad();
}

// Stores each completion instead of answering, so a test chooses when to call it or drop it. There
// is one slot per kind of dialog: a second confirm overwrites the first, and if that one was still
// unanswered, losing it counts as dropping it.
class Dialogs : public WebUIDelegate {
public:
    AlertCompletion alert;
    ConfirmCompletion confirm;
    PromptCompletion prompt;
    std::vector<std::string> seen;
    void runJavaScriptAlertPanel(WebView&, const std::string& message, AlertCompletion done) override {
        seen.push_back(message);
        alert = std::move(done);
    }
    void runJavaScriptConfirmPanel(WebView&, const std::string& message, ConfirmCompletion done) override {
        seen.push_back(message);
        confirm = std::move(done);
    }
    void runJavaScriptTextInputPanel(WebView&, const std::string& promptText, const std::string& defaultText,
                                     PromptCompletion done) override {
        seen.push_back(promptText + "|" + defaultText);
        this->prompt = std::move(done);
    }
};

// The defaults match a user who dismisses the dialog: confirm gives false, and prompt gives no
// text at all rather than the "x" it was offered.
TEST(PageDialogs, WithoutAUIDelegateAnswerAtOnceWithTheDefaults) {
    RecordingWebView view;
    EXPECT_TRUE(view.alert("a")->answered);
    auto confirmed = view.confirm("sure?");
    EXPECT_TRUE(confirmed->answered);
    EXPECT_FALSE(confirmed->confirmed);
    auto prompted = view.prompt("name", "x");
    EXPECT_TRUE(prompted->answered);
    EXPECT_FALSE(prompted->promptText.has_value());
}

TEST(PageDialogs, DelegateAnswersLaterOnceAndDroppedHandlersFallBack) {
    RecordingWebView view;
    auto delegate = std::make_shared<Dialogs>();
    view.setUIDelegate(delegate);

    // The returned records are filled in when the completions run, so the same objects are read
    // again after the delegate has answered.
    auto confirmed = view.confirm("pay?");
    auto prompted = view.prompt("name", "default");
    auto alerted = view.alert("hello");
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"pay?", "name|default", "hello"}));
    EXPECT_FALSE(confirmed->answered);
    EXPECT_FALSE(prompted->answered);

    delegate->confirm(true);
    delegate->confirm(false);  // ignored
    EXPECT_TRUE(confirmed->answered);
    EXPECT_TRUE(confirmed->confirmed);
    delegate->prompt(std::string("typed"));
    EXPECT_EQ(prompted->promptText, "typed");

    // A delegate that lets go of its handler without calling it must not leave the page waiting.
    EXPECT_FALSE(alerted->answered);
    // Clearing the slot destroys the stored handler, and that release is what answers the alert.
    delegate->alert = nullptr;
    EXPECT_TRUE(alerted->answered);
    auto dropped = view.confirm("again?");
    // A dropped confirm falls back to false, the same answer as with no delegate, so an unanswered
    // "pay?" can never count as agreement.
    delegate->confirm = nullptr;
    EXPECT_TRUE(dropped->answered);
    EXPECT_FALSE(dropped->confirmed);
}

TEST(RecordingWebView, RecordsLoadsEvaluationsAndAppearance) {
    RecordingWebView view;
    WebRequest request("https://a.test/pay/index?order_id=1");
    request.timeoutInterval = 60;
    request.setHeader("Referer", "a.test://");
    view.loadRequest(request);
    view.loadHTMLString("<p>notice</p>", "https://a.test/");
    // A reload is recorded in the same list as the other loads, told apart by its kind.
    view.reload();
    ASSERT_EQ(view.loads().size(), 3u);
    EXPECT_EQ(view.loads()[0].request.header("Referer"), "a.test://");
    EXPECT_EQ(view.loads()[0].request.timeoutInterval, 60);
    EXPECT_EQ(view.loads()[1].html, "<p>notice</p>");
    EXPECT_EQ(view.loads()[2].kind, RecordingWebView::Load::Kind::Reload);

    std::vector<Result<Json>> results;
    view.evaluateJavaScript("CallbackFromIOS('x')", [&](Result<Json> r) { results.push_back(std::move(r)); });
    // An evaluation without a callback still counts as pending, so answering gives 2 below while
    // only one result arrives.
    view.evaluateJavaScript("f()", {});
    EXPECT_EQ(view.evaluatedScripts(), (std::vector<std::string>{"CallbackFromIOS('x')", "f()"}));
    EXPECT_EQ(view.answerPendingEvaluations(Json(7)), 2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value(), Json(7));
    // Evaluation 0 was answered along with the rest, and it cannot be answered twice.
    EXPECT_FALSE(view.answerEvaluation(0, Json(1)));

    view.setFrame({20, 42, 320, 255});
    view.setHidden(true);
    view.setScrollEnabled(false);
    view.setBackgroundColor(WebColor::clear());
    EXPECT_EQ(view.frame(), (WebViewRect{20, 42, 320, 255}));
    EXPECT_TRUE(view.isHidden());
    EXPECT_FALSE(view.isScrollEnabled());
    EXPECT_EQ(view.backgroundColor().alpha, 0);
}

TEST(WebRequest, HeaderNamesIgnoreCaseAndSetReplacesEveryField) {
    WebRequest request("https://a.test/");
    // Assigning the list directly allows two spellings of one name to coexist. Lookup returns the
    // first, "one".
    request.headers = {{"referer", "one"}, {"Accept", "*/*"}, {"REFERER", "two"}};
    EXPECT_EQ(request.header("Referer"), "one");
    // Both old spellings are removed and the new field goes to the end, which leaves Accept first
    // and one Referer after it.
    request.setHeader("Referer", "three");
    EXPECT_EQ(request.headers,
              (std::vector<std::pair<std::string, std::string>>{{"Accept", "*/*"}, {"Referer", "three"}}));
    request.removeHeader("accept");
    EXPECT_FALSE(request.header("Accept").has_value());
}

}  // namespace web_view_test
}  // namespace plat
