// plat::WebView on the real engine (WebKitGTK under Xvfb). One web view serves most tests; pages
// come from loadHTMLString or the loopback server.
#include "platform/shell/webkit_web_view.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/web/script_literal.h"
#include "support/webkit_fixture.h"

namespace plat::shell {
namespace webkit_web_view_test {

using testing::Engine;
using namespace std::chrono_literals;

class MessageLog : public ScriptMessageHandler {
public:
    void didReceiveScriptMessage(WebView& view, const ScriptMessage& message) override {
        messages.push_back(message);
        if (onMessage) onMessage(view, message);
    }
    std::vector<ScriptMessage> messages;
    std::function<void(WebView&, const ScriptMessage&)> onMessage;
};

class NavigationLog : public WebNavigationDelegate {
public:
    void decidePolicyForNavigationAction(WebView& view, const NavigationAction& action,
                                         NavigationDecisionHandler handler) override {
        actions.push_back(action);
        if (decide) {
            decide(view, action, std::move(handler));
        } else {
            handler(NavigationDecision::allow());
        }
    }
    void didStartProvisionalNavigation(WebView&) override { events.push_back("start"); }
    void didCommitNavigation(WebView&) override { events.push_back("commit"); }
    void didFinishNavigation(WebView&) override {
        events.push_back("finish");
        ++finished;
    }
    void didFailProvisionalNavigation(WebView&, const WebError& error) override {
        events.push_back("failProvisional");
        errors.push_back(error);
    }
    void didFailNavigation(WebView&, const WebError& error) override {
        events.push_back("fail");
        errors.push_back(error);
    }

    std::function<void(WebView&, const NavigationAction&, NavigationDecisionHandler)> decide;
    std::vector<NavigationAction> actions;
    std::vector<std::string> events;
    std::vector<WebError> errors;
    int finished = 0;
};

// Page dialogs answered from the main queue after the delegate returned, as a product alert would.
class DialogAnswers : public WebUIDelegate {
public:
    void runJavaScriptAlertPanel(WebView&, const std::string& message, AlertCompletion done) override {
        seen.push_back("alert:" + message);
        DispatchQueue::main().async([done] { done(); });
    }
    void runJavaScriptConfirmPanel(WebView&, const std::string& message, ConfirmCompletion done) override {
        seen.push_back("confirm:" + message);
        DispatchQueue::main().async([done, answer = confirmAnswer] { done(answer); });
    }
    void runJavaScriptTextInputPanel(WebView&, const std::string& prompt, const std::string& defaultText,
                                     PromptCompletion done) override {
        seen.push_back("prompt:" + prompt + "|" + defaultText);
        DispatchQueue::main().async([done, answer = promptAnswer] { done(answer); });
    }
    bool confirmAnswer = true;
    std::optional<std::string> promptAnswer;
    std::vector<std::string> seen;
};

class WebKitWebViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Engine::shared();
        view_ = makeWebView();
    }
    static void TearDownTestSuite() { view_.reset(); }

    void SetUp() override {
        ASSERT_NE(dynamic_cast<WebKitWebViewImpl*>(view_.get()), nullptr);
        // Whatever the last test left loading ends here, unheard. The blank page is waited for by
        // its own finish: the engine is not loading yet when a stopped load's late cancellation
        // arrives first, and the blank page's news would then reach the next test's delegate.
        const auto blank = std::make_shared<NavigationLog>();
        view_->setNavigationDelegate(blank);
        view_->setUIDelegate({});
        view_->loadHTMLString("", "about:blank");
        ASSERT_TRUE(engine().runUntil([&] { return blank->finished > 0; }, "a blank page"));
        view_->removeScriptMessageHandler("eventComplete");
        view_->removeScriptMessageHandler("echo");
        ASSERT_TRUE(view_->addScriptMessageHandler(bridge_, "eventComplete").ok());
        ASSERT_TRUE(view_->addScriptMessageHandler(echo_, "echo").ok());
        view_->setNavigationDelegate(navigation_);
    }

    Engine& engine() { return Engine::shared(); }

    // Loads `html` from the loopback server's origin and waits until it has finished.
    void loadPage(const std::string& html) {
        const int before = navigation_->finished;
        view_->loadHTMLString(html, engine().server().url("/"));
        ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished > before; }, "page load"));
    }

    // Waits for `count` messages to "echo" in total.
    bool waitForEchoes(std::size_t count) {
        return engine().runUntil([&] { return echo_->messages.size() >= count; },
                                 "echo message " + std::to_string(count));
    }

    Result<Json> evaluate(const std::string& script) { return engine().evaluate(*view_, script); }

    static inline std::shared_ptr<WebView> view_;
    std::shared_ptr<MessageLog> bridge_ = std::make_shared<MessageLog>();
    std::shared_ptr<MessageLog> echo_ = std::make_shared<MessageLog>();
    std::shared_ptr<NavigationLog> navigation_ = std::make_shared<NavigationLog>();
};

// The page posts JSON through "eventComplete"; the native side answers through the page function
// with a text the page must receive exactly, and the page posts what it received back.
TEST_F(WebKitWebViewTest, BridgeDeliversPageJsonAndAnswersWithExactText) {
    const std::string tricky = "it's \\ a\nline 金币 \u2028 \u2029 </script> \r end";
    bridge_->onMessage = [&](WebView& view, const ScriptMessage& message) {
        // As the product's host does: the body's text parsed as JSON, then a reply by action.
        ASSERT_TRUE(message.body.is_string());
        Result<Json> body = parseJson(message.body.get_ref<const std::string&>());
        ASSERT_TRUE(body.ok());
        const Json reply = {{"action", "loginNotify"}, {"data", {{"token", tricky}, {"got", (*body)["action"]}}}};
        const std::string text = writeJsonCompact(reply);
        DispatchQueue::main().async([&view, text, tricky] {
            view.evaluateJavaScript("CallbackFromIOS('" + escapeJavaScriptSingleQuoted(text) + "')");
            view.evaluateJavaScript(javaScriptCallWithText("CallbackFromIOS", tricky));
        });
    };
    loadPage(R"(<!doctype html><meta charset="utf-8"><script>
        function CallbackFromIOS(text) { window.webkit.messageHandlers.echo.postMessage(text); }
        window.webkit.messageHandlers.eventComplete.postMessage(
            JSON.stringify({action: "login", data: {role_name: "选择小号"}}));
    </script>)");
    ASSERT_TRUE(waitForEchoes(2));
    ASSERT_EQ(bridge_->messages.size(), 1u);
    EXPECT_EQ(bridge_->messages[0].body, Json(R"({"action":"login","data":{"role_name":"选择小号"}})"));

    const Json expectedReply = {{"action", "loginNotify"}, {"data", {{"token", tricky}, {"got", "login"}}}};
    EXPECT_EQ(echo_->messages[0].body, Json(writeJsonCompact(expectedReply)));
    EXPECT_EQ(parseJson(echo_->messages[0].body.get<std::string>()).value(), expectedReply);
    EXPECT_EQ(echo_->messages[1].body, Json(tricky));
}

// Texts the JSON writer would never produce raw (NUL, CR, controls, bytes that are not UTF-8) also
// arrive exactly, through the engine's own script parser and message channel.
TEST_F(WebKitWebViewTest, PageFunctionReceivesEveryTextExactly) {
    loadPage(R"(<script>function CallbackFromIOS(t) { window.webkit.messageHandlers.echo.postMessage(t); }</script>)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string("nul\0"
                     "1",
                     5),
         std::string("nul\0"
                     "1",
                     5)},
        {"\x01\x1F\x7F tab\t", "\x01\x1F\x7F tab\t"},
        {"<!-- --> <script>", "<!-- --> <script>"},
        {"😀 \u0085 \\' \\\\", "😀 \u0085 \\' \\\\"},
        {"bad \xFF byte", "bad \uFFFD byte"},
    };
    for (const auto& [text, expected] : cases)
        view_->evaluateJavaScript(javaScriptCallWithText("CallbackFromIOS", text));
    ASSERT_TRUE(waitForEchoes(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(echo_->messages[i].body, Json(cases[i].second)) << i;
}

TEST_F(WebKitWebViewTest, MessageBodiesArriveAsJsonValues) {
    loadPage(R"(<script>
        const post = (v) => window.webkit.messageHandlers.echo.postMessage(v);
        post("text"); post(42); post(1.5); post(true); post(null); post(undefined);
        post([1, "two", {three: 3}]); post({b: 1, a: [false]});
        post(typeof window.webkit.messageHandlers.unregistered);
        // Lone surrogates are replaced, not allowed to cut the text short.
        post("lone \ud800 surrogate"); post({k: "\udc00"}); post("😀 last \udbff");
    </script>)");
    ASSERT_TRUE(waitForEchoes(12));
    const std::vector<Json> expected = {"text",
                                        42,
                                        1.5,
                                        true,
                                        nullptr,
                                        nullptr,
                                        Json::parse(R"([1,"two",{"three":3}])"),
                                        Json::parse(R"({"b":1,"a":[false]})"),
                                        "undefined",
                                        "lone \uFFFD surrogate",
                                        Json::parse(R"({"k":"\uFFFD"})"),
                                        "😀 last \uFFFD"};
    // (The engine does not keep the order of object members; nor did the platform's dictionaries.)
    const auto unordered = [](const Json& value) { return nlohmann::json::parse(value.dump()); };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(unordered(echo_->messages[i].body), unordered(expected[i])) << i;
    }
}

TEST_F(WebKitWebViewTest, RemovedHandlerIsGoneForThePage) {
    view_->removeScriptMessageHandler("eventComplete");
    loadPage(R"(<script>
        window.webkit.messageHandlers.echo.postMessage(typeof window.webkit.messageHandlers.eventComplete);
    </script>)");
    ASSERT_TRUE(waitForEchoes(1));
    EXPECT_EQ(echo_->messages[0].body, Json("undefined"));
}

TEST_F(WebKitWebViewTest, EvaluationResultsAndErrors) {
    loadPage("<p>evaluation</p>");
    EXPECT_EQ(evaluate("1 + 1").value(), Json(2));
    EXPECT_EQ(evaluate("'金币\\u0000x'").value(), Json(std::string("金币\0x", 8)));
    // (The engine does not keep the order of object members.)
    EXPECT_EQ(nlohmann::json::parse(evaluate("({a: [1, 'x'], b: null})").value().dump()),
              nlohmann::json::parse(R"({"a":[1,"x"],"b":null})"));
    EXPECT_EQ(evaluate("undefined").value(), Json(nullptr));

    Result<Json> thrown = evaluate("throw new Error('boom')");
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error().code, WebErrorCode::JavaScriptExceptionOccurred);
    EXPECT_NE(thrown.error().message.find("boom"), std::string::npos) << thrown.error().message;

    Result<Json> function = evaluate("(function () {})");
    ASSERT_FALSE(function.ok());
    EXPECT_EQ(function.error().code, WebErrorCode::JavaScriptResultTypeIsUnsupported);

    Result<Json> syntax = evaluate("this is not a script");
    EXPECT_FALSE(syntax.ok());
}

// The pay sheet's rule: a page navigation to the checkout is cancelled and loaded again with the
// return marker and a "Referer" header, which the server must see.
TEST_F(WebKitWebViewTest, NavigationDecisionRewritesTheRequestWithAHeader) {
    auto& server = engine().server();
    server.setPage("/pay/index",
                   "<script>location.href = '/checkout?order=7&redirect_url=https%3A%2F%2Fold';</script>");
    server.setPage("/checkout", "<p>checkout</p>");
    const std::string marker = "redirect_url=channel.test";
    navigation_->decide = [&](WebView&, const NavigationAction& action, NavigationDecisionHandler handler) {
        const std::string& url = action.request.url;
        if (url.find("/checkout") == std::string::npos || url.ends_with(marker)) {
            handler(NavigationDecision::allow());
            return;
        }
        WebRequest rewritten = action.request;
        rewritten.url = url.substr(0, url.find("redirect_url")) + marker;
        rewritten.timeoutInterval = 30;
        rewritten.setHeader("Referer", "https://channel.test/");
        handler(NavigationDecision::cancelAndLoad(rewritten));
    };

    view_->loadRequest(WebRequest(server.url("/pay/index")));
    ASSERT_TRUE(engine().runUntil([&] { return view_->url().ends_with(marker) && !view_->isLoading(); },
                                  "the rewritten checkout page"));

    const auto checkouts = server.requestsTo("/checkout");
    ASSERT_EQ(checkouts.size(), 1u) << "the original checkout request must never reach the server";
    EXPECT_EQ(checkouts[0].target, "/checkout?order=7&" + marker);
    const auto referer = checkouts[0].headers.find("Referer");
    ASSERT_NE(referer, checkouts[0].headers.end());
    EXPECT_EQ(referer->second, "https://channel.test/");

    // The page's navigation was offered with its type; the rewritten load passed the rules.
    ASSERT_GE(navigation_->actions.size(), 3u);
    EXPECT_TRUE(navigation_->actions[1].request.url.ends_with("redirect_url=https%3A%2F%2Fold"));
    EXPECT_TRUE(navigation_->actions.back().request.url.ends_with(marker));
    EXPECT_EQ(navigation_->actions.back().request.header("Referer"), "https://channel.test/");
}

TEST_F(WebKitWebViewTest, CancelledNavigationLeavesThePageAndReachesNoServer) {
    engine().server().setPage("/elsewhere", "<p>elsewhere</p>");
    navigation_->decide = [](WebView&, const NavigationAction& action, NavigationDecisionHandler handler) {
        handler(action.request.url.find("/elsewhere") != std::string::npos ? NavigationDecision::cancel()
                                                                           : NavigationDecision::allow());
    };
    loadPage(R"(<script>
        setTimeout(() => { location.href = '/elsewhere';
                           setTimeout(() => window.webkit.messageHandlers.echo.postMessage(location.pathname), 100); }, 0);
    </script>)");
    ASSERT_TRUE(waitForEchoes(1));
    EXPECT_EQ(echo_->messages[0].body, Json("/"));
    EXPECT_TRUE(engine().server().requestsTo("/elsewhere").empty());
    EXPECT_EQ(navigation_->actions.back().navigationType, NavigationType::Other);
}

TEST_F(WebKitWebViewTest, DecisionAnsweredLaterHoldsTheNavigation) {
    engine().server().setPage("/later", "<p>later</p>");
    NavigationDecisionHandler kept;
    navigation_->decide = [&](WebView&, const NavigationAction& action, NavigationDecisionHandler handler) {
        if (action.request.url.ends_with("/later")) {
            kept = std::move(handler);
        } else {
            handler(NavigationDecision::allow());
        }
    };
    view_->loadRequest(WebRequest(engine().server().url("/later")));
    ASSERT_TRUE(engine().runUntil([&] { return static_cast<bool>(kept); }, "the decision request"));
    engine().drain();
    EXPECT_TRUE(engine().server().requestsTo("/later").empty());
    const int before = navigation_->finished;
    kept(NavigationDecision::allow());
    ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished > before; }, "the held page"));
    EXPECT_EQ(engine().server().requestsTo("/later").size(), 1u);
}

TEST_F(WebKitWebViewTest, NavigationEventsInOrderAndFailuresWithoutFinish) {
    engine().server().setPage("/plain", "<p>plain</p>");
    navigation_->events.clear();
    view_->loadRequest(WebRequest(engine().server().url("/plain")));
    ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished > 0; }, "plain page"));
    EXPECT_EQ(navigation_->events, (std::vector<std::string>{"start", "commit", "finish"}));
    EXPECT_EQ(view_->url(), engine().server().url("/plain"));

    // A loopback port nothing listens on: the connection is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testing::unusedLoopbackPort()) + "/";
    navigation_->events.clear();
    view_->loadRequest(WebRequest(refused));
    ASSERT_TRUE(engine().runUntil([&] { return !navigation_->errors.empty(); }, "refused load"));
    engine().drain();
    EXPECT_EQ(navigation_->events, (std::vector<std::string>{"start", "failProvisional"}));
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::CannotConnectToHost);
    EXPECT_EQ(navigation_->errors[0].failingURL, refused);
    // The failed page replaces nothing: the view still shows the last page.
    EXPECT_EQ(evaluate("document.body.textContent").value(), Json("plain"));

    // A response the engine cannot show fails the load; nothing is downloaded.
    engine().server().setPage("/file.bin", std::string("\0\1\2", 3), "application/octet-stream");
    navigation_->events.clear();
    navigation_->errors.clear();
    view_->loadRequest(WebRequest(engine().server().url("/file.bin")));
    ASSERT_TRUE(engine().runUntil([&] { return !navigation_->errors.empty(); }, "unshowable response"));
    engine().drain();
    EXPECT_EQ(navigation_->events, (std::vector<std::string>{"start", "failProvisional"}));
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::FrameLoadInterrupted) << navigation_->errors[0].message;
    EXPECT_EQ(evaluate("document.body.textContent").value(), Json("plain"));

    // An address the engine cannot use.
    navigation_->errors.clear();
    view_->loadRequest(WebRequest("not an address"));
    ASSERT_TRUE(engine().runUntil([&] { return !navigation_->errors.empty(); }, "unusable address"));
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::CannotShowURL);

    // The engine loads pages with GET only; anything else fails rather than going out as a GET.
    navigation_->errors.clear();
    WebRequest post(engine().server().url("/plain"));
    post.method = "POST";
    view_->loadRequest(post);
    ASSERT_TRUE(engine().runUntil([&] { return !navigation_->errors.empty(); }, "refused POST"));
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::UnsupportedURL);
    EXPECT_EQ(engine().server().requestsTo("/plain").size(), 1u);
}

TEST_F(WebKitWebViewTest, NewLoadCancelsTheOneInProgress) {
    auto& server = engine().server();
    server.holdPath("/never");
    server.setPage("/instead", "<p>instead</p>");
    view_->loadRequest(WebRequest(server.url("/never")));
    ASSERT_TRUE(engine().runUntil([&] { return !server.requestsTo("/never").empty(); }, "request at the server"));
    view_->loadRequest(WebRequest(server.url("/instead")));
    ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished > 0; }, "second page"));
    ASSERT_EQ(navigation_->errors.size(), 1u);
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::Cancelled);
    EXPECT_EQ(navigation_->errors[0].failingURL, server.url("/never"));
    EXPECT_EQ(navigation_->events, (std::vector<std::string>{"start", "failProvisional", "start", "commit", "finish"}));
}

// The time-out runs on the project clock: a virtual clock moved past it fails the held load, and
// a load that has committed is not failed when its time-out passes.
TEST_F(WebKitWebViewTest, RequestTimeOutFailsAHeldLoadOnly) {
    auto& server = engine().server();
    server.holdPath("/held");
    server.setPage("/quick", "<p>quick</p>");
    Clock::installVirtual(Clock::now(), Clock::wallNow());

    WebRequest quick(server.url("/quick"));
    quick.timeoutInterval = 30;
    view_->loadRequest(quick);
    ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished == 1; }, "quick page"));
    Clock::advanceVirtual(seconds(31));
    engine().drain();
    EXPECT_TRUE(navigation_->errors.empty());

    WebRequest held(server.url("/held"));
    held.timeoutInterval = 30;
    view_->loadRequest(held);
    ASSERT_TRUE(engine().runUntil([&] { return !server.requestsTo("/held").empty(); }, "held request at the server"));
    Clock::advanceVirtual(seconds(29));
    engine().drain();
    EXPECT_TRUE(navigation_->errors.empty());
    Clock::advanceVirtual(seconds(2));
    ASSERT_TRUE(engine().runUntil([&] { return !navigation_->errors.empty(); }, "time-out"));
    Clock::uninstallVirtual();
    EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::TimedOut);
    EXPECT_EQ(navigation_->events.back(), "failProvisional");
    EXPECT_EQ(navigation_->finished, 1);
}

// Sends `signal` to this process's web content processes (started by the engine, through its
// sandbox: descendants, not children); how many there were.
int signalWebProcesses(int signal) {
    int signalled = 0;
    std::map<std::string, std::pair<std::string, std::string>> processes;  // pid: parent, name
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state, parent;
        if (stat >> pid >> comm >> state >> parent) processes[pid] = {parent, comm};
    }
    const std::string self = std::to_string(getpid());
    for (const auto& [pid, process] : processes) {
        if (process.second.find("WebProces") == std::string::npos) continue;
        for (std::string up = process.first; processes.count(up); up = processes[up].first) {
            if (up == self) {
                kill(std::stoi(pid), signal);
                ++signalled;
                break;
            }
            if (up == "0" || up == "1") break;
        }
    }
    return signalled;
}

// Web processes stopped until let go, at the latest when the case ends (a failed assertion must
// not leave them stopped for the next case).
class HeldWebProcesses {
public:
    HeldWebProcesses() = default;
    HeldWebProcesses(const HeldWebProcesses&) = delete;
    HeldWebProcesses& operator=(const HeldWebProcesses&) = delete;
    ~HeldWebProcesses() { letGo(); }
    void hold() { held_ = signalWebProcesses(SIGSTOP) > 0; }
    void letGo() {
        if (held_) signalWebProcesses(SIGCONT);
        held_ = false;
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// A time-out that passes before the engine has begun its load (a web process slow to start) is
// told as a time-out, once: the engine starts and cancels that load late, or never, and a
// cancellation alone would leave the caller waiting for ever. On a slow machine the stopped
// load's start and cancellation come only after the caller has asked for the next load: here the
// web processes are held from the moment the engine is let go on with the load until then.
TEST_F(WebKitWebViewTest, TimeOutBeforeTheEngineBeganTheLoadIsToldOnce) {
    auto& server = engine().server();
    server.holdPath("/held");
    server.setPage("/next", "<p>next</p>");
    for (const bool engineLate : {false, true}) {
        SCOPED_TRACE(engineLate ? "the stopped load wound up after the next was asked for" : "a quick engine");
        navigation_->events.clear();
        navigation_->errors.clear();
        navigation_->finished = 0;
        // Shared with the delegate, which outlives this case.
        const auto webProcesses = std::make_shared<HeldWebProcesses>();
        navigation_->decide = [engineLate, webProcesses](WebView&, const NavigationAction& action,
                                                         NavigationDecisionHandler handler) {
            if (engineLate && action.request.url.find("/held") != std::string::npos) webProcesses->hold();
            handler(NavigationDecision::allow());
        };
        Clock::installVirtual(Clock::now(), Clock::wallNow());
        WebRequest request(server.url("/held"));
        request.timeoutInterval = 30;
        view_->loadRequest(request);
        if (engineLate) {
            ASSERT_TRUE(engine().runUntil([&] { return webProcesses->held(); }, "the engine to ask for the held load"));
        }
        Clock::advanceVirtual(seconds(31));  // before the engine has said anything of the load
        engine().drain();
        Clock::uninstallVirtual();
        ASSERT_EQ(navigation_->errors.size(), 1u);
        EXPECT_EQ(navigation_->errors[0].code, WebErrorCode::TimedOut);
        // The view goes on: the next load is told as usual, and nothing more of the stopped one.
        view_->loadRequest(WebRequest(server.url("/next")));
        webProcesses->letGo();
        ASSERT_TRUE(engine().runUntil([&] { return navigation_->finished == 1; }, "the next page"));
        EXPECT_EQ(navigation_->errors.size(), 1u);
        EXPECT_EQ(navigation_->events, (std::vector<std::string>{"failProvisional", "start", "commit", "finish"}));
    }
}

TEST_F(WebKitWebViewTest, ConfirmAnsweredNatively) {
    auto dialogs = std::make_shared<DialogAnswers>();
    view_->setUIDelegate(dialogs);
    loadPage(R"(<script>
        const post = (v) => window.webkit.messageHandlers.echo.postMessage(v);
        post(confirm("您是否成功支付?"));
    </script>)");
    ASSERT_TRUE(waitForEchoes(1));
    EXPECT_EQ(echo_->messages[0].body, Json(true));

    dialogs->confirmAnswer = false;
    dialogs->promptAnswer = "typed 金币";
    view_->evaluateJavaScript(R"(
        post(confirm(""));
        post(prompt("name", "default"));
        alert("hello");
        post("after alert");)");
    ASSERT_TRUE(waitForEchoes(4));
    EXPECT_EQ(echo_->messages[1].body, Json(false));
    EXPECT_EQ(echo_->messages[2].body, Json("typed 金币"));
    EXPECT_EQ(echo_->messages[3].body, Json("after alert"));
    EXPECT_EQ(dialogs->seen,
              (std::vector<std::string>{"confirm:您是否成功支付?", "confirm:", "prompt:name|default", "alert:hello"}));

    dialogs->promptAnswer.reset();
    view_->evaluateJavaScript(R"(post(prompt("cancel me")))");
    ASSERT_TRUE(waitForEchoes(5));
    EXPECT_EQ(echo_->messages[4].body, Json(nullptr));
}

TEST_F(WebKitWebViewTest, DialogsWithoutAUIDelegateAnswerAtOnce) {
    loadPage(R"(<script>
        const post = (v) => window.webkit.messageHandlers.echo.postMessage(v);
        alert("unseen"); post(confirm("unseen")); post(prompt("unseen", "x"));
    </script>)");
    ASSERT_TRUE(waitForEchoes(2));
    EXPECT_EQ(echo_->messages[0].body, Json(false));
    EXPECT_EQ(echo_->messages[1].body, Json(nullptr));
}

TEST_F(WebKitWebViewTest, AppearanceReachesTheWidgetAndThePage) {
    auto* impl = dynamic_cast<WebKitWebViewImpl*>(view_.get());
    view_->setFrame({10, 20, 300, 200});
    view_->setHidden(false);
    EXPECT_EQ(gtk_widget_get_parent(impl->widget()), engine().stage()->widget());
    int width = 0, height = 0;
    gtk_widget_get_size_request(impl->widget(), &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);

    loadPage(R"(<body style="height: 5000px">tall</body>)");
    ASSERT_TRUE(engine().runUntil([&] { return evaluate("window.innerWidth").value() == Json(300); }, "page width"));

    view_->setScrollEnabled(false);
    view_->setBackgroundColor(WebColor::clear());
    loadPage(R"(<body style="height: 5000px">tall</body>)");
    EXPECT_EQ(evaluate("getComputedStyle(document.documentElement).overflow").value(), Json("hidden"));
    // Scripts can still scroll the page.
    EXPECT_EQ(evaluate("window.scrollTo(0, 400); window.scrollY").value(), Json(400));
    GdkRGBA background;
    webkit_web_view_get_background_color(impl->webKitView(), &background);
    EXPECT_EQ(background.alpha, 0.0f);

    view_->setScrollEnabled(true);
    view_->setBackgroundColor(WebColor::white());
    loadPage(R"(<body style="height: 5000px">tall</body>)");
    EXPECT_EQ(evaluate("getComputedStyle(document.documentElement).overflow").value(), Json("visible"));

    view_->setHidden(true);
    EXPECT_FALSE(gtk_widget_get_visible(impl->widget()));
    // A hidden view still loads and runs its page (the pay sheet's hidden view).
    loadPage(R"(<script>window.webkit.messageHandlers.echo.postMessage("hidden but running")</script>)");
    ASSERT_TRUE(waitForEchoes(1));
    view_->setHidden(false);
}

// The colour at a point (in frame points) of a picture, as 0xAARRGGBB.
std::uint32_t pictureColour(const WebPicture& picture, double scale, double x, double y) {
    std::uint32_t argb = 0;
    std::memcpy(&argb,
                picture.pixels.data() + static_cast<std::size_t>(y * scale) * picture.stride +
                    static_cast<std::size_t>(x * scale) * 4,
                4);
    return argb;
}

// A picture is the engine's drawing of the page at the view's frame, also when the frame has just
// changed (it waits for GTK to lay the view out); a hidden view has none, and a picture asked of a
// view that then goes is still answered.
TEST_F(WebKitWebViewTest, PictureShowsThePageAtTheFrame) {
    auto* impl = dynamic_cast<WebKitWebViewImpl*>(view_.get());
    view_->setFrame({0, 0, 200, 120});
    view_->setHidden(false);
    loadPage(R"html(<body style="margin: 0; background: rgb(200, 30, 40)">
        <div style="width: 100px; height: 60px; background: rgb(20, 40, 220)"></div></body>)html");
    const auto take = [&](WebView& view) {
        bool done = false;
        view.takePicture([&] { done = true; });
        return engine().runUntil([&] { return done; }, "a picture");
    };
    ASSERT_TRUE(take(*view_));
    const int scale = gtk_widget_get_scale_factor(impl->widget());
    auto picture = view_->picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 200 * scale);
    EXPECT_EQ(picture->height, 120 * scale);
    EXPECT_EQ(pictureColour(*picture, scale, 50, 30), 0xFF1428DCu) << "the box";
    EXPECT_EQ(pictureColour(*picture, scale, 150, 90), 0xFFC81E28u) << "the page";

    view_->setFrame({0, 0, 160, 300});
    ASSERT_TRUE(take(*view_));
    picture = view_->picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 160 * scale);
    EXPECT_EQ(picture->height, 300 * scale);
    EXPECT_EQ(pictureColour(*picture, scale, 50, 30), 0xFF1428DCu);
    EXPECT_EQ(pictureColour(*picture, scale, 80, 250), 0xFFC81E28u);

    view_->setHidden(true);
    ASSERT_TRUE(take(*view_));
    EXPECT_FALSE(view_->picture());
    view_->setHidden(false);

    auto gone = makeWebView();
    gone->setFrame({0, 0, 120, 80});
    gone->setHidden(false);
    gone->loadHTMLString("<p>going</p>", engine().server().url("/"));
    bool answered = false;
    gone->takePicture([&] { answered = true; });
    gone.reset();
    ASSERT_TRUE(engine().runUntil([&] { return answered; }, "the picture of a view that went"));
}

// A view GTK never lays out at its frame gets no picture, told in the log, once the window has
// drawn its frames for it; put at its frame again it has one.
TEST_F(WebKitWebViewTest, PictureOfAViewNeverLaidOutAtItsFrameEnds) {
    auto* impl = dynamic_cast<WebKitWebViewImpl*>(view_.get());
    GtkWidget* widget = impl->widget();
    loadPage(R"html(<body style="margin: 0; background: rgb(200, 30, 40)"></body>)html");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"another size forced on its widget", [&] { gtk_widget_set_size_request(widget, 50, 40); }},
        {"its widget never mapped", [&] { gtk_widget_set_child_visible(widget, FALSE); }},
    };
    double width = 180;
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        view_->setHidden(false);
        view_->setFrame({0, 0, width, 100});
        spoil();
        bool done = false;
        ::testing::internal::CaptureStderr();
        view_->takePicture([&] { done = true; });
        const bool ended = engine().runUntil([&] { return done; }, "a picture that cannot be taken");
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(view_->picture());
        EXPECT_NE(log.find("no picture of the page: the view was not laid out at its frame in " +
                           std::to_string(WebKitWebViewImpl::kPictureFrames) + " frames"),
                  std::string::npos)
            << log;

        gtk_widget_set_child_visible(widget, TRUE);
        width += 10;  // a new frame places the widget again
        view_->setFrame({0, 0, width, 100});
        done = false;
        view_->takePicture([&] { done = true; });
        ASSERT_TRUE(engine().runUntil([&] { return done; }, "a picture at the frame"));
        ASSERT_TRUE(view_->picture());
        EXPECT_EQ(view_->picture()->width, static_cast<int>(width) * gtk_widget_get_scale_factor(widget));
    }
}

TEST_F(WebKitWebViewTest, ViewGoneWithWorkPendingIsHarmless) {
    auto view = makeWebView();
    auto handler = std::make_shared<MessageLog>();
    ASSERT_TRUE(view->addScriptMessageHandler(handler, "eventComplete").ok());
    // The handler drops the last reference to the view while the engine is delivering.
    std::shared_ptr<WebView> owned = view;
    handler->onMessage = [&](WebView&, const ScriptMessage&) { owned.reset(); };
    view->loadHTMLString("<script>window.webkit.messageHandlers.eventComplete.postMessage('bye')</script>",
                         engine().server().url("/"));
    view.reset();
    ASSERT_TRUE(engine().runUntil([&] { return !owned; }, "message to a view that then goes"));

    // An evaluation still running when its view goes completes with an error.
    auto second = makeWebView();
    std::optional<Result<Json>> result;
    second->evaluateJavaScript("1", [&](Result<Json> r) { result = std::move(r); });
    second.reset();
    ASSERT_TRUE(engine().runUntil([&] { return result.has_value(); }, "completion of an abandoned evaluation"));
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().code, WebErrorCode::WebViewInvalidated);

    // The shared view is unaffected.
    loadPage("<p>still here</p>");
    EXPECT_EQ(evaluate("document.body.textContent").value(), Json("still here"));
}

}  // namespace webkit_web_view_test
}  // namespace plat::shell
