// The game page's bridge with the recording web view: page messages to the channel core, core
// reports to the page, the reload rule and the page dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/page/page_dialogs.h"
#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "platform/web/script_literal.h"
#include "support/channel_world.h"
#include "support/recording_web_view.h"
#include "support/test_env.h"

namespace {

// The page actions as they reach the channel core (past its re-entry guards), with their texts.
struct RecordingFlows {
    // Pairs of action name and JSON text in the order the core received them, so tests can check
    // sequence as well as content.
    std::vector<std::pair<std::string, std::string>> calls;
};

// Stands in for the dialog presenter by storing the completion instead of calling it. A page's
// confirm or prompt therefore stays open until the test invokes the stored function, which lets a
// test look at the state in between. Each kind has one slot, so presenting a second dialog of the
// same kind replaces the earlier completion.
class RecordingDialogs final : public KXJHPageDialogs {
public:
    void presentConfirm(const std::string& title, const std::string& message, std::function<void(bool)> done) override {
        // Kind, title and message are joined with single blanks, so a confirm titled 提示 asking 确定吗
        // is recorded as "confirm 提示 确定吗".
        shown.push_back("confirm " + title + " " + message);
        confirm = std::move(done);
    }
    void presentTextInput(const std::string& title, const std::string& defaultText,
                          std::function<void(std::string)> done) override {
        shown.push_back("input " + title + " " + defaultText);
        input = std::move(done);
    }
    std::vector<std::string> shown;
    std::function<void(bool)> confirm;
    std::function<void(std::string)> input;
};

constexpr const char* kStartPage = "https://game.test/zone/kexo.php";

// Gives each test a controller whose view has loaded and whose start page is requested but not
// finished, because no test web view completes a load by itself. Tests play the page through
// `page`, the core through the controller's callback methods, and read the results from `flows`,
// `dialogs` and the scripts the page was asked to evaluate. Queued work and timers run only when a
// test drives `env`.
class ViewControllerTest : public test::EnvTest {
protected:
    void SetUp() override {
        // The settings have to be in place before view() below, since loading the view already
        // requests the start page named here.
        SKXJHChannelSettings::setForTesting({"http://channel.test", kStartPage, "k"});
        // The observer captures its own shared reference to the log rather than the fixture, so it
        // never holds a dangling pointer to a finished test.
        ZIRCoreEntity::setActionObserverForTesting([log = flows](const std::string& action, const std::string& text) {
            log->calls.push_back({action, text});
        });
        KXJHPageDialogs::install(dialogs);
        controller = ViewController::make();
        controller->view();  // loads: viewDidLoad
        page = factory.lastView();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use page
        // without checking it again.
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        controller.reset();
        KXJHPageDialogs::install(nullptr);
    }
    // Sends the message as JSON text, the form the bridge accepts; an object posted directly is
    // ignored. The handler only queues the core call, so the queue is drained before the clock
    // moves. Tests that need to see the queued state call page->postMessage themselves.
    void post(const plat::Json& message) {
        ASSERT_TRUE(page->postMessage("eventComplete", plat::writeJsonCompact(message)));
        env.runUntilIdle();
        env.advance(std::chrono::seconds(4));  // past every re-entry guard
    }
    // The JSON text each evaluated script passed to CallbackFromIOS.
    std::vector<plat::Json> pageCallbacks() const {
        // Undoes callbackScript in reverse: cut away the call, remove the string literal's
        // escapes, then parse the JSON inside. Results keep evaluation order, so a comparison with
        // an expected list also checks the sequence.
        std::vector<plat::Json> out;
        for (const auto& script : page->evaluatedScripts()) {
            const std::string prefix = "CallbackFromIOS('";
            EXPECT_EQ(script.rfind(prefix, 0), 0u) << script;
            // The 2 is the closing quote and parenthesis. A script of 17 prefix characters, N
            // characters of text and these two yields exactly the N characters.
            std::string text = script.substr(prefix.size(), script.size() - prefix.size() - 2);
            // The literal's escapes as the tests' messages use them.
            std::string unescaped;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    // The increment consumes the escaped character together with its backslash, so
                    // the second half of a doubled backslash is not taken for the start of another
                    // escape.
                    const char n = text[++i];
                    if (n == 'n')
                        unescaped += '\n';
                    else
                        unescaped += n;
                } else {
                    unescaped += text[i];
                }
            }
            auto parsed = plat::parseJson(unescaped);
            EXPECT_TRUE(parsed.ok()) << unescaped;
            // Unparsable text is left out after the failed expectation above, so the returned list
            // is then also shorter than the number of scripts.
            if (parsed) out.push_back(*parsed);
        }
        return out;
    }

    // Declared before the page and the controller, and so destroyed after both of them.
    test::RecordingWebViewFactory factory;
    std::shared_ptr<RecordingFlows> flows = std::make_shared<RecordingFlows>();
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<ViewController> controller;
    // Shared ownership keeps the first view readable after a test has released the controller or
    // made a second one.
    std::shared_ptr<test::RecordingWebView> page;
    test::ChannelWorld world_;
};

TEST_F(ViewControllerTest, SetUpLoadsTheStartPageInAClearFixedViewWithTheHandler) {
    // Comparing the whole list shows that eventComplete is the only name the page can post under.
    EXPECT_EQ(page->scriptMessageNames(), std::vector<std::string>{"eventComplete"});
    ASSERT_EQ(page->loads().size(), 1u);
    EXPECT_EQ(page->loads()[0].request.url, kStartPage);
    EXPECT_EQ(page->loads()[0].request.timeoutInterval, 60.0);  // a silent server fails the load
    EXPECT_FALSE(page->isScrollEnabled());
    EXPECT_EQ(page->backgroundColor(), plat::WebColor::clear());
    // The indicator runs from the moment the view loads until the page has finished, not merely
    // until the request is sent.
    EXPECT_TRUE(controller->activityIndicator()->isAnimating());
    EXPECT_TRUE(controller->prefersStatusBarHidden());
    page->completeLoad();
    EXPECT_FALSE(controller->activityIndicator()->isAnimating());
}

// Covers an order sent without a login and one sent after it. The first is still passed on, but
// without a super_user_id key; the second carries the id the login report left in the controller.
TEST_F(ViewControllerTest, PayBeforeSignInLeavesTheUserOutAndIsHandedOverLater) {
    ASSERT_TRUE(page->postMessage("eventComplete", R"({"action":"pay","data":{"money":"6","good_name":"钻石",
        "good_id":"g1","game_order_sn":"cp1","role_id":"r1","role_name":"侠客","service_id":"s1","service_name":"一区"}})"));
    EXPECT_TRUE(flows->calls.empty());  // queued, not called inside the message
    env.runUntilIdle();
    ASSERT_EQ(flows->calls.size(), 1u);
    EXPECT_EQ(flows->calls[0].first, "order");
    const auto order = plat::parseJson(flows->calls[0].second);
    ASSERT_TRUE(order.ok());
    // The comparison covers the complete object, so it also proves that super_user_id is absent.
    // Fields the page did not send, here role_level and remark, go out as the text "(null)"
    // instead of being dropped.
    EXPECT_EQ(*order, (plat::Json{{"good_id", "g1"},
                                  {"good_name", "钻石"},
                                  {"game_order_sn", "cp1"},
                                  {"role_level", "(null)"},
                                  {"money", "6"},
                                  {"service_id", "s1"},
                                  {"service_name", "一区"},
                                  {"role_id", "r1"},
                                  {"role_name", "侠客"},
                                  {"remark", "(null)"}}));
    EXPECT_NE(flows->calls[0].second.find('\n'), std::string::npos);  // pretty-printed

    // The first pay did not go through post(), so the clock is moved by hand to keep the second
    // one clear of the re-entry guard.
    env.advance(std::chrono::seconds(2));
    // The id arrives as a number here and as a string in other tests. Both forms must be accepted,
    // and 42 has to read back as "42" in the next order.
    controller->kxjh_LightGetChannelLoginCallBack(plat::Json{{"super_user_id", 42}, {"token", "t"}, {"auth", "1"}});
    post({{"action", "pay"}, {"data", {{"money", 6}}}});
    const auto second = plat::parseJson(flows->calls.back().second);
    EXPECT_EQ(plat::describeAt(*second, "super_user_id"), "42");
    EXPECT_EQ(plat::describeAt(*second, "money"), "6");
}

// A report is forwarded only if role_id, role_name, service_id and service_name all hold real
// text; a missing, empty or "(null)" value drops the whole report. The level is different: the
// same three kinds of blank turn into "1" and the report goes on.
TEST_F(ViewControllerTest, RoleReportNeedsFourFieldsAndDefaultsItsLevel) {
    struct Case {
        const char* name;
        plat::Json data;
        bool forwarded;
        const char* level;
    };
    const plat::Json full = {{"role_id", "r1"}, {"role_name", "侠客"}, {"service_id", "s1"}, {"service_name", "一区"}};
    // Builds a variation from a fresh copy of the full report, so the cases can't affect each
    // other. A null value removes the key, which is how the "no ..." cases are made; any other
    // value replaces it, as with the numeric level 30.
    auto with = [&](const char* key, plat::Json value) {
        plat::Json d = full;
        if (value.is_null())
            d.erase(key);
        else
            d[key] = std::move(value);
        return d;
    };
    const Case cases[] = {
        {"no level", full, true, "1"},
        {"empty level", with("role_level", ""), true, "1"},
        {"(null) level", with("role_level", "(null)"), true, "1"},
        {"level 30", with("role_level", 30), true, "30"},
        {"role name (null)", with("role_name", "(null)"), false, nullptr},
        {"no role id", with("role_id", nullptr), false, nullptr},
        {"empty server id", with("service_id", ""), false, nullptr},
        {"no server name", with("service_name", nullptr), false, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one below means this report alone and not the
        // earlier ones.
        flows->calls.clear();
        post({{"action", "uploadGameRoleInfo"}, {"data", c.data}});
        if (!c.forwarded) {
            EXPECT_TRUE(flows->calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(flows->calls.size(), 1u) << c.name;
        const auto role = plat::parseJson(flows->calls[0].second);
        ASSERT_TRUE(role.ok()) << c.name;
        EXPECT_EQ(plat::describeAt(*role, "role_level"), c.level) << c.name;
        // The page sent none of these three fields. The controller fills money with the word 金币
        // and power_value with "(null)"; SKXDetectParam::kx_handleRoleParam is what turns such
        // values into "1" in a role model.
        EXPECT_EQ(plat::describeAt(*role, "money"), "金币");
        EXPECT_EQ(plat::describeAt(*role, "power_value"), "(null)");
        EXPECT_EQ(plat::describeAt(*role, "describe"), "");
        // Nobody has signed in during this test, and the key is then left out rather than sent
        // blank.
        EXPECT_EQ(plat::findKey(*role, "super_user_id"), nullptr);
    }
    EXPECT_TRUE(page->evaluatedScripts().empty());  // dropped reports get no answer
}

// Action names match exactly, including case and the spelling openResourseStore. The names change
// on the way: openStore becomes gift, openResourseStore becomes hall and onOpenSuperDiscount
// becomes discount. Nine posts give five calls.
TEST_F(ViewControllerTest, ActionTableReachesTheCoreAndIgnoresEverythingElse) {
    post({{"action", "login"}});
    post({{"action", "logout"}});
    post({{"action", "openStore"}});
    post({{"action", "openResourseStore"}});
    post({{"action", "onOpenSuperDiscount"}});
    post({{"action", "openResourceStore"}});  // not the page's spelling
    post({{"action", "LOGIN"}});
    // The web view still delivers malformed posts, so the assertion holds; that they were ignored
    // shows only in the list compared at the end.
    ASSERT_TRUE(page->postMessage("eventComplete", "not json"));
    ASSERT_TRUE(page->postMessage("eventComplete", plat::Json{{"action", "login"}}));  // an object, not a text
    env.runUntilIdle();
    std::vector<std::string> names;
    for (const auto& call : flows->calls)
        names.push_back(call.first);
    EXPECT_EQ(names, (std::vector<std::string>{"login", "logout", "gift", "hall", "discount"}));
}

TEST_F(ViewControllerTest, LoneSurrogateEscapesDoNotLoseTheMessage) {
    ASSERT_TRUE(page->postMessage(
        "eventComplete",
        R"({"action":"uploadGameRoleInfo","data":{"role_id":"r1","role_name":"a\ud800b","service_id":"s","service_name":"n"}})"));
    env.runUntilIdle();
    ASSERT_EQ(flows->calls.size(), 1u);
    // The lone half becomes U+FFFD, which is EF BF BD in UTF-8. The expected text is split into
    // two literals because a hex escape takes every hex digit that follows, and the final b would
    // otherwise be read as part of \xBD.
    EXPECT_EQ(plat::describeAt(*plat::parseJson(flows->calls[0].second), "role_name"),
              "a\xEF\xBF\xBD"
              "b");
    // Here the JSON holds an escaped backslash followed by the plain letters ud800, not a
    // surrogate escape. The repair must tell the two apart and leave this text unchanged.
    EXPECT_EQ(KXJHParseBridgeText(R"({"a":"\\ud800"})"), (plat::Json{{"a", "\\ud800"}}));
}

// Six reports give five messages, since getUpdateRoleCallBack and canEnterListenCallBack together
// account for a single uploadGameRoleInfo. The scripts are evaluated in the order the reports came
// in.
TEST_F(ViewControllerTest, EveryCoreReportReachesThePageAsItsBridgeMessage) {
    controller->kxjh_LightGetChannelLoginCallBack(
        plat::Json{{"channel_id", "256"}, {"super_user_id", "u1"}, {"token", "tok"}, {"auth", "1"}, {"birthday", ""}});
    controller->getUpdateRoleCallBack(plat::Json{{"code", "200"}});
    controller->canEnterListenCallBack("1");
    controller->getPaySuccessCallBack(plat::Json{{"order_id", "O1"}, {"cpOrder", "CP1"}});
    controller->getPayFailCallBack(plat::Json{{"order_id", "O2"}, {"cpOrder", "CP2"}});
    controller->rechargeCallBack("openChargeView");
    EXPECT_TRUE(page->evaluatedScripts().empty());  // queued on the main queue
    env.runUntilIdle();
    // Only selected fields reach the page. The login message keeps the id and token and drops
    // channel_id, auth and birthday. Both payment results share payNotify and differ in status,
    // "1" for success and "2" for failure; order_id is repeated as channel_order, and cpOrder is
    // renamed cp_order. The goPay message has no data key at all.
    const std::vector<plat::Json> expected = {
        {{"action", "loginNotify"}, {"data", {{"super_user_id", "u1"}, {"token", "tok"}}}},
        {{"action", "uploadGameRoleInfo"}, {"data", ""}},
        {{"action", "payNotify"},
         {"data", {{"status", "1"}, {"order_id", "O1"}, {"channel_order", "O1"}, {"cp_order", "CP1"}}}},
        {{"action", "payNotify"},
         {"data", {{"status", "2"}, {"order_id", "O2"}, {"channel_order", "O2"}, {"cp_order", "CP2"}}}},
        {{"action", "goPay"}},
    };
    EXPECT_EQ(pageCallbacks(), expected);
    // Nothing reads what the page function returns, so no answer is asked of the engine.
    for (const auto& evaluation : page->evaluations())
        EXPECT_FALSE(evaluation.completion) << evaluation.script;
    // The login report is also stored in the controller, which is where later orders get their
    // user id.
    EXPECT_EQ(controller->super_user_id(), "u1");
    EXPECT_EQ(controller->serviceToken(), "tok");
}

// logOutCallBack requests the reload at once but queues the answer on the main queue, so the order
// is fixed: second load first, clientlogout script afterwards. The indicator is running again by
// then because the reload starts over.
TEST_F(ViewControllerTest, SignOutAnswersThePageAndReloadsTheStartPageFirst) {
    controller->logOutCallBack("success");
    ASSERT_EQ(page->loads().size(), 2u);  // reload requested before the evaluation runs
    EXPECT_TRUE(page->evaluatedScripts().empty());
    EXPECT_TRUE(controller->activityIndicator()->isAnimating());
    env.runUntilIdle();
    EXPECT_EQ(pageCallbacks(), (std::vector<plat::Json>{{{"action", "clientlogout"}, {"data", ""}}}));
}

// The token holds a single quote, a backslash, a real line break and a closing script tag, which
// are the characters most likely to break a text placed inside a script.
TEST_F(ViewControllerTest, CallbackScriptPassesAwkwardTextsExactly) {
    const plat::Json message = {{"action", "loginNotify"}, {"data", {{"token", "it's a \\ back\nslash </script>"}}}};
    const std::string script = ViewController::callbackScript(message);
    // Two layers in a fixed order: the message is written as JSON first, then that text is escaped
    // for a single-quoted literal. The script engine removes the outer layer and leaves valid JSON
    // for the page function.
    EXPECT_EQ(script, "CallbackFromIOS('" + plat::escapeJavaScriptSingleQuoted(plat::writeJsonCompact(message)) + "')");
    // A raw line break inside a single-quoted JavaScript string is a syntax error, and the whole
    // call would be lost.
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_NE(script.find("it\\'s"), std::string::npos);
}

// A cancelled load is no failure: five minutes pass without a second request. Other errors retry
// after a pause that doubles each time up to one minute, and a finished load sets the pause back
// to one second.
TEST_F(ViewControllerTest, FailedStartPageLoadsRetryWithGrowingPausesAndCancelsAreIgnored) {
    page->failProvisional({plat::WebErrorCode::Cancelled, "cancelled", kStartPage});
    env.advance(std::chrono::minutes(5));
    EXPECT_EQ(page->loads().size(), 1u);

    // Pauses in seconds. The last two entries show that the pause stays at 60 instead of growing
    // to 64 and 128.
    const std::vector<int> pauses = {1, 2, 4, 8, 16, 32, 60, 60};
    for (std::size_t i = 0; i < pauses.size(); ++i) {
        page->failProvisional({plat::WebErrorCode::NotConnectedToInternet, "offline", kStartPage});
        const auto before = env.now();
        // The first load came from SetUp and each round adds one, so round 0 waits for a total of
        // 2 and round 7 for 9.
        ASSERT_TRUE(env.runUntil([&] { return page->loads().size() == i + 2; }, std::chrono::minutes(5), "reload"));
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(env.now() - before).count(), pauses[i]) << i;
        EXPECT_EQ(page->loads().back().request.url, kStartPage);
        EXPECT_EQ(page->loads().back().request.timeoutInterval, 60.0);
    }
    page->completeLoad();
    page->failProvisional({plat::WebErrorCode::TimedOut, "slow", kStartPage});
    const auto before = env.now();
    // Nine loads exist by now, so the next retry is the tenth, which is eight pauses plus 2.
    ASSERT_TRUE(env.runUntil([&] { return page->loads().size() == pauses.size() + 2; }, std::chrono::minutes(5)));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(env.now() - before).count(), 1);  // reset by success
}

// Cut off or stalled after the first bytes, the page fails like one that never came: one log
// line, the reload rule, and a stale stall timer does nothing.
TEST_F(ViewControllerTest, StartPageThatBreaksOffOrStallsAfterItsFirstBytesReloads) {
    page->start();
    page->commit();
    ::testing::internal::CaptureStderr();
    // After commit the engine reports a failure through fail, not failProvisional. Both paths have
    // to lead to the same reload rule.
    page->fail({plat::WebErrorCode::NetworkConnectionLost, "cut", kStartPage});
    ASSERT_TRUE(
        env.runUntil([&] { return page->loads().size() == 2u; }, std::chrono::minutes(5), "reload after a cut"));
    const std::string cutLog = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(cutLog.find("broke off"), std::string::npos) << cutLog;
    EXPECT_TRUE(controller->activityIndicator()->isAnimating());

    page->start();
    page->commit();
    ::testing::internal::CaptureStderr();
    // No time passes between start() and this point, so the stall limit can be checked to the
    // second: one second short nothing is stopped, and at the limit the load is stopped once.
    env.advance(ViewController::startPageTimeout() - std::chrono::seconds(1));
    EXPECT_EQ(page->stopCount(), 0);
    env.advance(std::chrono::seconds(1));
    EXPECT_EQ(page->stopCount(), 1);
    // Stopping a load makes the engine report a cancel, and cancels are normally ignored. The
    // stall must still bring a reload, and this late report must not add a second one.
    page->fail({plat::WebErrorCode::Cancelled, "stopped", kStartPage});  // the stop's own report
    ASSERT_TRUE(
        env.runUntil([&] { return page->loads().size() == 3u; }, std::chrono::minutes(5), "reload after a stall"));
    const std::string stallLog = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(stallLog.find("did not finish"), std::string::npos) << stallLog;
    // The inner search finds the first "reloading" and the outer one starts just behind it, so a
    // hit would mean a second log line.
    EXPECT_EQ(stallLog.find("reloading", stallLog.find("reloading") + 1), std::string::npos) << "logged once";

    // A finished page must not be stopped later. Ten minutes on, the stop count is still the 1
    // from the stall and no further load was made.
    page->completeLoad();
    env.advance(std::chrono::minutes(10));
    EXPECT_EQ(page->stopCount(), 1);
    EXPECT_EQ(page->loads().size(), 3u);
}

// Each case is the current page, the target and the verdict; an empty current page means nothing
// is loaded yet. Leaving https for http is refused even on the same host, and schemes compare
// without regard to case. Another host is fine over https, and plain http works on the loopback
// address with or without a port.
TEST_F(ViewControllerTest, GamePageStaysOnHttpsAndWebSchemes) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"", "https://game.test/a", true},
        {"", "http://127.0.0.1:8080/zone/kexo.php", true},
        {"https://game.test/a", "https://other.test/b", true},
        {"https://game.test/a", "http://game.test/a", false},
        {"HTTPS://game.test/a", "HTTP://evil.test/", false},
        {"http://127.0.0.1/a", "http://127.0.0.1/b", true},
        {"https://game.test/a", "about:blank", true},
        {"https://game.test/a", "javascript:alert(1)", false},
        {"", "file:///etc/passwd", false},
        {"", "data:text/html,hi", false},
        {"", "weixin://wap/pay", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewController::isAllowedNavigation(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    // Whatever got there, a page off those addresses neither posts to the core nor hears from it.
    EXPECT_FALSE(ViewController::isBridgePage("http://game.test/zone/kexo.php"));
    // about:blank may be navigated to, as the table shows, but it gets no access to the bridge.
    // The two rules are separate.
    EXPECT_FALSE(ViewController::isBridgePage("about:blank"));
    EXPECT_TRUE(ViewController::isBridgePage("http://127.0.0.1:8470/zone/kexo.php"));
    EXPECT_TRUE(ViewController::isBridgePage(kStartPage));

    // An https page redirected to http is refused (and logged); the page never commits there.
    EXPECT_EQ(page->decide(kStartPage, plat::NavigationType::Other)->kind(), plat::NavigationDecision::Kind::Allow);
    ::testing::internal::CaptureStderr();
    // The host and path are those of the start page and only the scheme differs, so the downgrade
    // alone is what gets this refused.
    EXPECT_EQ(page->decide("http://game.test/zone/kexo.php", plat::NavigationType::Other)->kind(),
              plat::NavigationDecision::Kind::Cancel);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

// The https rule applies to the configured start page too. An http address off loopback gives a
// view that exists but has requested nothing, and a log line that says why.
TEST_F(ViewControllerTest, HttpStartPageOffThisMachineIsNeverLoaded) {
    // The fixture's controller was built with the valid address, so it is released and a second
    // one made after the settings change. TearDown may reset the empty pointer again without
    // effect.
    controller.reset();
    SKXJHChannelSettings::setForTesting({"https://channel.test", "http://game.test/zone/kexo.php", "k"});
    ::testing::internal::CaptureStderr();
    auto other = ViewController::make();
    other->view();
    const std::string log = ::testing::internal::GetCapturedStderr();
    auto view = factory.lastView();
    // Makes sure the checks below look at the new view, since the first one already has a load on
    // record.
    ASSERT_NE(view, page);
    EXPECT_TRUE(view->loads().empty());
    EXPECT_NE(log.find("start page refused"), std::string::npos) << log;
    // A later reload (sign-out) keeps to the rule.
    other->logOutCallBack("success");
    EXPECT_TRUE(view->loads().empty());
}

// An alert is answered at once and never reaches the presenter. Confirm and prompt do reach it,
// and their page calls stay unanswered until the stored completion runs.
TEST_F(ViewControllerTest, PageDialogs) {
    auto alert = page->alert("hi");
    EXPECT_TRUE(alert->answered);
    EXPECT_TRUE(dialogs->shown.empty());

    auto confirm = page->confirm("确定吗");
    // The start page never finished here, so the indicator was still running; showing the dialog
    // is what stops it.
    EXPECT_FALSE(controller->activityIndicator()->isAnimating());
    ASSERT_EQ(dialogs->shown, std::vector<std::string>{"confirm 提示 确定吗"});
    EXPECT_FALSE(confirm->answered);
    dialogs->confirm(true);
    EXPECT_TRUE(confirm->answered);
    EXPECT_TRUE(confirm->confirmed);

    auto prompt = page->prompt("名字", "侠客");
    EXPECT_EQ(dialogs->shown.back(), "input 名字 侠客");
    // An empty entry is a valid answer and must reach the page as such, not be replaced by the
    // default text 侠客.
    dialogs->input("");
    EXPECT_TRUE(prompt->answered);
    EXPECT_EQ(prompt->promptText, "");
}

}  // namespace
