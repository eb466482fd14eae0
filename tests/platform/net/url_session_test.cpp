// URL loading against the operator simulator on loopback: real sockets, real HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/net/url_session.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace url_session_test {

using namespace std::chrono_literals;
using opsim::Fault;
using plat::URLDelivery;
using plat::URLErrorCode;
using plat::URLRequest;
using test::kAnswerPatience;

// One completion as the test sees it: what arrived, where it ran and how often.
struct Outcome {
    // Guards all the fields below: the completion writes them on the delivery queue while the
    // test's thread polls.
    std::mutex mutex;
    std::optional<plat::URLResult> result;
    bool onDeliveryQueue = false;
    bool onMainThread = false;
    // A count and not a flag, so a completion that runs twice shows up.
    int calls = 0;

    bool done() {
        std::lock_guard lock(mutex);
        return calls > 0;
    }
    // Only to be called once done() is true, as the result is empty before. The copy can be read
    // without the lock.
    plat::URLResult get() {
        std::lock_guard lock(mutex);
        return *result;
    }
};

// Echoes the request's decoded parameters as a props-style reply.
opsim::SimReply echo(const opsim::SimRequest& request, plat::Json&) {
    plat::Json params = plat::Json::object();
    // A name that comes twice keeps its last value.
    for (const auto& [k, v] : request.params)
        params[k] = v;
    // The parameters sit under "data", hence paths such as "data.value" and "data.i" in the tests.
    return opsim::SimReply::json({{"code", 200}, {"msg", "ok"}, {"data", params}});
}

// "/channel/silent": routed, but the server never answers it.
void routeSilent(test::OperatorSimServer& server) {
    server->route("channel", "POST", "/silent", echo);
    // A request to it still enters the server's count, which lets tests use waitForRequests() to
    // know that it is in flight.
    server->addFault(Fault::noAnswer("/channel/silent"));
}

// Each TEST_P runs once per delivery mode, with completions on the session's delegate queue and on
// the main queue.
class URLSessionTest : public test::EnvTest, public testing::WithParamInterface<URLDelivery> {
protected:
    void SetUp() override {
        plat::URLSessionConfiguration configuration;
        configuration.delivery = GetParam();
        session = plat::URLSession::create(configuration, "test");
        // One handler under both parts and methods; which of them a request used is read from the
        // server's log.
        for (const char* method : {"GET", "POST"}) {
            server->route("channel", method, "/echo", echo);
            server->route("props", method, "/echo", echo);
        }
    }

    void TearDown() override {
        // Every task ends before the test's objects go.
        session->invalidateAndCancel();
        // Lets the completions of the cancelled tasks run now, while server and session still
        // exist.
        env.runUntilIdle();
    }

    // Sends without waiting and hands back the outcome that the completion fills in. The
    // completion shares ownership, so a late one still has somewhere to write when the test has
    // let go of it.
    std::shared_ptr<Outcome> send(URLRequest request, std::shared_ptr<plat::URLSession> via = nullptr) {
        if (!via) via = session;
        auto outcome = std::make_shared<Outcome>();
        // The queue comes from the session in use, which may be `via` and not the fixture's;
        // comparing with another session's queue would make onDeliveryQueue false.
        via->send(std::move(request), [outcome, queue = via->deliveryQueue()](plat::URLResult result) {
            std::lock_guard lock(outcome->mutex);
            outcome->onDeliveryQueue = queue.isCurrent();
            outcome->onMainThread = plat::MainRunLoop::isMainThread();
            outcome->result = std::move(result);
            ++outcome->calls;
        });
        return outcome;
    }

    // Returns after the first completion and does not look for a second; tests that care about
    // repeats use expectDeliveredOnce().
    plat::URLResult sendAndWait(URLRequest request) {
        auto outcome = send(std::move(request));
        EXPECT_TRUE(env.runUntil([&] { return outcome->done(); }, 1h, "completion"));
        return outcome->get();
    }

    // Locks the outcome and reads its fields directly: done() or get() in here would lock the same
    // non-recursive mutex again. The count covers completions up to now, so a repeat that could
    // come later needs env.runUntilIdle() before this.
    void expectDeliveredOnce(Outcome& outcome, const std::string& what) {
        std::lock_guard lock(outcome.mutex);
        EXPECT_EQ(outcome.calls, 1) << what;
        EXPECT_TRUE(outcome.onDeliveryQueue) << what << ": not on the session's delivery queue";
        EXPECT_EQ(outcome.onMainThread, GetParam() == URLDelivery::MainQueue) << what;
    }

    // Declared before the session and therefore destroyed after it.
    test::OperatorSimServer server;
    std::shared_ptr<plat::URLSession> session;
};

INSTANTIATE_TEST_SUITE_P(Delivery, URLSessionTest, testing::Values(URLDelivery::DelegateQueue, URLDelivery::MainQueue),
                         [](const auto& testInfo) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must differ from each other.
                             return testInfo.param == URLDelivery::MainQueue ? std::string("MainQueue")
                                                                             : std::string("DelegateQueue");
                         });

// Keeps a queue busy with a task of its own until released, so that what is queued meanwhile waits
// behind it; `then` runs in that task once released.
class HeldQueue {
public:
    // Returns true once the blocking task is really running, so whatever is queued after that is
    // behind it. False means that the queue did not get to it in time.
    bool hold(const plat::DispatchQueue& queue, std::function<void()> then = {}) {
        // The task uses this object's members, so the HeldQueue must live until the task has
        // ended.
        queue.async([this, then = std::move(then)] {
            {
                std::unique_lock lock(mutex_);
                started_ = true;
                gate_.notify_all();
                // Bounded, so a test that stops before release() does not block the queue for
                // good.
                gate_.wait_for(lock, kAnswerPatience, [&] { return released_; });
            }
            // Called after the lock is given up, so it may take its time or take other locks
            // without holding up release().
            if (then) then();
        });
        std::unique_lock lock(mutex_);
        // The task may have started before this line is reached; the predicate sees started_ and
        // returns without waiting for a notification that has already gone by.
        return gate_.wait_for(lock, kAnswerPatience, [&] { return started_; });
    }
    void release() {
        {
            // Set under the mutex, so the change cannot fall between the waiting task's check of
            // released_ and its going to sleep, where the notification would be lost.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        gate_.notify_all();
    }

private:
    std::mutex mutex_;
    // Serves both directions, "started" to hold() and "released" to the task, so each side waits
    // with its own predicate.
    std::condition_variable gate_;
    bool started_ = false, released_ = false;
};

// A row names only what differs from an ordinary exchange. It must expect a status, an error or
// both: with neither, the check of the failure code below would read an empty optional.
struct TransportCase {
    const char* name;
    // Takes the path because a row's route is only made in the loop. An empty function, like a
    // nullopt from it, adds no fault.
    std::function<std::optional<Fault>(const std::string& path)> fault = {};
    plat::Duration timeout = kAnswerPatience;
    // Goes before `address` if a row should set both.
    bool refused = false;
    std::string address = {};  // instead of the simulator's
    bool requireSuccessStatus = false;
    // Left empty, the content type is not checked.
    std::vector<std::string> acceptableTypes = {};
    // 0 sets no limit; the rows that leave it so still get their whole body.
    std::size_t maxBodyBytes = 0;
    // Expected
    std::optional<URLErrorCode> error = {};
    // 0 also says that there must be no response at all.
    int status = 0;  // of the response, when one is delivered
    bool jsonBody = false;
    bool answered = false;  // a failure after a status line came: the server was done with it
};

TEST_P(URLSessionTest, TransportCasesReachTheRightQueueWithTheRightCodeWithoutBlockingEachOther) {
    // Two kinds of failure are told apart. Where the exchange itself breaks, as with a close in
    // mid-body or a bad status line, only an error is expected, even though the server had
    // answered. Where a complete reply is turned down, for its status or its content type, the
    // error comes together with that response.
    const std::vector<TransportCase> cases = {
        {.name = "success", .fault = [](auto&) { return std::nullopt; }, .status = 200, .jsonBody = true},
        {.name = "slow answer past the time-out",
         .fault = [](auto& p) { return Fault::delayed(p, 3s); },
         .timeout = 200ms,
         .error = URLErrorCode::TimedOut},
        {.name = "no answer",
         .fault = [](auto& p) { return Fault::noAnswer(p); },
         .timeout = 200ms,
         .error = URLErrorCode::TimedOut},
        {.name = "connection refused", .refused = true, .error = URLErrorCode::CannotConnectToHost},
        {.name = "closed mid-body",
         .fault = [](auto& p) { return Fault::closeMidBody(p); },
         .error = URLErrorCode::NetworkConnectionLost,
         .answered = true},
        {.name = "dropped before any answer",
         .fault = [](auto& p) { return Fault::dropConnection(p); },
         .error = URLErrorCode::NetworkConnectionLost},
        {.name = "malformed status line",
         .fault = [](auto& p) { return Fault::malformedStatus(p); },
         .error = URLErrorCode::CannotParseResponse,
         .answered = true},
        {.name = "malformed body is still a reply",
         .fault = [](auto& p) { return Fault::malformedBody(p); },
         .status = 200},
        {.name = "500 is a reply", .fault = [](auto& p) { return Fault::httpStatus(p, 500); }, .status = 500},
        {.name = "500 fails where success is required",
         .fault = [](auto& p) { return Fault::httpStatus(p, 500); },
         .requireSuccessStatus = true,
         .error = URLErrorCode::BadServerResponse,
         .status = 500,
         .answered = true},
        {.name = "wrong content type where checked",
         .fault = [](auto& p) { return Fault::wrongContentType(p, "text/plain"); },
         .acceptableTypes = {"application/json", "text/json", "text/javascript", "text/html"},
         .error = URLErrorCode::CannotDecodeContentData,
         .status = 200,
         .answered = true},
        {.name = "html content type accepted where checked",
         .fault = [](auto& p) { return Fault::wrongContentType(p, "text/html; charset=utf-8"); },
         .acceptableTypes = {"application/json", "text/json", "text/javascript", "text/html"},
         .status = 200,
         .jsonBody = true},
        {.name = "body over the limit",
         .maxBodyBytes = 16,
         .error = URLErrorCode::DataLengthExceedsMaximum,
         .answered = true},
        {.name = "unsupported scheme", .address = "ftp://127.0.0.1/file", .error = URLErrorCode::UnsupportedURL},
        {.name = "not an address", .address = "not a url", .error = URLErrorCode::UnsupportedURL},
    };

    // A request whose server never answers, with a long time-out, goes first and stays open
    // through the whole table: it must not hold anything up.
    routeSilent(server);
    auto silent = send(URLRequest::formPost(server.url("/channel/silent"), {{"k", "v"}}, 60s));

    test::RefusedPort refused;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // A route per row keeps one row's fault away from the others, as all the requests are open
        // at the same time.
        const std::string route = "/case" + std::to_string(i);
        const std::string path = "/channel" + route;
        server->route("channel", "POST", route, echo);
        if (c.fault) {
            if (auto fault = c.fault(path)) server->addFault(*fault);
        }
        std::string address = c.refused ? refused.url(path) : c.address.empty() ? server.url(path) : c.address;
        // The value holds characters with a meaning in form encoding and one outside ASCII; the
        // JSON check further down expects it back unchanged.
        URLRequest request = URLRequest::formPost(address, {{"case", c.name}, {"value", "a&b=c+d 中"}}, c.timeout);
        request.requireSuccessStatus = c.requireSuccessStatus;
        request.acceptableContentTypes = c.acceptableTypes;
        request.maxBodyBytes = c.maxBodyBytes;
        // Nothing is waited for in this loop. outcomes[i] belongs to cases[i], which the second
        // loop relies on.
        outcomes.push_back(send(std::move(request)));
    }
    ASSERT_TRUE(
        env.runUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done(); }); },
                     1h, "every transport case"));
    // Every row has ended while this request is still open, so none of them had to wait for it.
    EXPECT_FALSE(silent->done()) << "the silent request ended early";

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        expectDeliveredOnce(*outcomes[i], c.name);
        const plat::URLResult result = outcomes[i]->get();
        if (c.error) {
            ASSERT_TRUE(result.error.has_value()) << c.name;
            EXPECT_EQ(result.error->code, *c.error) << c.name << ": " << result.error->message;
            EXPECT_FALSE(result.error->message.empty()) << c.name;
            EXPECT_EQ(result.error->answered, c.answered) << c.name;
        } else {
            EXPECT_FALSE(result.error.has_value()) << c.name << ": " << result.error->message;
        }
        if (c.status != 0) {
            ASSERT_TRUE(result.response.has_value()) << c.name;
            EXPECT_EQ(result.response->statusCode, c.status) << c.name;
            // Once there is a response, a failure is coded by its HTTP status: 500 for the refused
            // status, and 200 for the wrong content type, although that is a failure too. Success
            // gives 0.
            EXPECT_EQ(result.failureCode(), c.error ? c.status : 0) << c.name;
        } else {
            EXPECT_FALSE(result.response.has_value()) << c.name << ": transport failures carry no response";
            // Without a response the code is the transport error's own.
            EXPECT_EQ(result.failureCode(), static_cast<int>(*c.error)) << c.name;
        }
        if (c.jsonBody) {
            // Reads the response without a check, so jsonBody belongs only in rows that also
            // expect a status.
            const auto reply = plat::parseJson(result.response->body);
            ASSERT_TRUE(reply.ok()) << c.name << ": " << result.response->body;
            EXPECT_EQ(plat::stringAt(*reply, "data.value"), "a&b=c+d 中") << c.name;
        }
    }

    // The silent one ends when it is cancelled, on the same queue.
    session->invalidateAndCancel();
    ASSERT_TRUE(env.runUntil([&] { return silent->done(); }, 1h, "cancelled request"));
    expectDeliveredOnce(*silent, "silent");
    // Its own time-out is 60 s, so Cancelled shows that it was the invalidation that ended it.
    EXPECT_EQ(silent->get().error->code, URLErrorCode::Cancelled);
}

TEST_P(URLSessionTest, FormPostArrivesAsSent) {
    // The fields cover what form encoding can get wrong: separators inside values, a plus sign
    // next to a space, text outside ASCII and an empty value.
    URLRequest request = URLRequest::formPost(server.url("/channel/echo"),
                                              {{"z_last", "1"},
                                               {"amp", "a&b"},
                                               {"eq", "x=y"},
                                               {"plus", "1+1"},
                                               {"space", "a b"},
                                               {"zh", "中文"},
                                               {"empty", ""}},
                                              kAnswerPatience);
    request.addValue("1001", "gameId");
    request.addValue("256", "platformId");
    request.addValue("2", "osType");
    request.addValue("2.3.0", "sdkVersion");
    request.setValue("999", "Content-Length");  // a wrong length is not sent
    const plat::URLResult result = sendAndWait(request);
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->mimeType(), "application/json");

    const auto logged = server->requests();
    // Exactly one request, so the form did not cost a second exchange.
    ASSERT_EQ(logged.size(), 1u);
    const auto& seen = logged[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.part, "channel");
    EXPECT_EQ(seen.route, "/echo");
    EXPECT_EQ(seen.body, request.body);
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    // The real size of the body replaces the 999 set above; with 999 the server would wait for
    // bytes that never come.
    EXPECT_EQ(seen.header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(seen.header("gameId"), "1001");
    EXPECT_EQ(seen.header("platformId"), "256");
    EXPECT_EQ(seen.header("osType"), "2");
    EXPECT_EQ(seen.header("sdkVersion"), "2.3.0");
    // libcurl can add "Expect: 100-continue" to a POST by itself, which makes it pause for the
    // server's go-ahead before it sends the body.
    EXPECT_FALSE(seen.header("Expect").has_value());
    const opsim::Fields expected{{"z_last", "1"},  {"amp", "a&b"}, {"eq", "x=y"}, {"plus", "1+1"},
                                 {"space", "a b"}, {"zh", "中文"}, {"empty", ""}};
    // Compared after decoding, so "1+1" must still have its plus and "a b" its space.
    EXPECT_EQ(seen.params, expected);
}

TEST_P(URLSessionTest, EmptyFormPostSendsAnEmptyBody) {
    const plat::URLResult result = sendAndWait(URLRequest::formPost(server.url("/channel/echo"), {}, 60s));
    ASSERT_TRUE(result.ok());
    const auto logged = server->requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].body, "");
    // The length has to be stated as 0 and not left out, so the server can tell an empty body from
    // a missing length.
    EXPECT_EQ(logged[0].header("Content-Length"), "0");
}

TEST_P(URLSessionTest, GetQueryArrivesUnchangedAfterDecoding) {
    // The address already carries a query with an escape. "x%20y" must not be escaped a second
    // time, and the new fields have to join it with "&". In a field value, however, "%26" is plain
    // text and its percent sign is escaped: "%2526" on the wire, "%26" again after one decoding.
    const std::string address =
        plat::appendQuery(plat::encodeURLForQuery(server.url("/props/echo?pre=x%20y")),
                          plat::formText(plat::FormFields{
                              {"amp", "a&b"}, {"eq", "x=y"}, {"plus", "1+1"}, {"zh", "中 文"}, {"pct", "%26"}}));
    const plat::URLResult result = sendAndWait(URLRequest(address));
    ASSERT_TRUE(result.ok()) << result.error->message;
    const auto logged = server->requests();
    ASSERT_EQ(logged.size(), 1u);
    const opsim::Fields expected{{"pre", "x y"},  {"amp", "a&b"},  {"eq", "x=y"},
                                 {"plus", "1+1"}, {"zh", "中 文"}, {"pct", "%26"}};
    EXPECT_EQ(logged[0].params, expected);
}

TEST_P(URLSessionTest, HeadersWithLineBreaksAreNeverSent) {
    URLRequest request(server.url("/props/echo"));
    request.addValue("ok", "X-Good");
    // Sent as it is, this value would end its line and start a header of its own.
    request.addValue("a\r\nX-Injected: 1", "X-Bad");
    ASSERT_TRUE(sendAndWait(request).ok());
    const auto logged = server->requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].header("X-Good"), "ok");
    // The whole field is left out, not just the part after the line break, and the request itself
    // still succeeds.
    EXPECT_FALSE(logged[0].header("X-Bad").has_value());
    EXPECT_FALSE(logged[0].header("X-Injected").has_value());
}

TEST_P(URLSessionTest, SessionHeadersAndUserAgentFillWhatTheRequestLeavesOut) {
    plat::URLSessionConfiguration configuration;
    configuration.delivery = GetParam();
    configuration.additionalHeaders = {{"X-Session", "s"}, {"X-Both", "session"}};
    configuration.userAgent = "tester/1";
    // A session of its own, since headers and user agent are part of the configuration a session
    // is created with.
    auto own = plat::URLSession::create(configuration);
    URLRequest request(server.url("/props/echo"));
    request.addValue("request", "X-Both");
    auto outcome = send(request, own);
    ASSERT_TRUE(env.runUntil([&] { return outcome->done(); }));
    const auto seen = server->requests().at(0);
    EXPECT_EQ(seen.header("X-Session"), "s");
    // The session's headers only fill gaps: X-Both is in both places and the request's value wins.
    EXPECT_EQ(seen.header("X-Both"), "request");
    EXPECT_EQ(seen.header("User-Agent"), "tester/1");
}

TEST_P(URLSessionTest, RedirectsAreFollowedAndTheFinalAddressReported) {
    server->route("props", "GET", "/moved", [](const opsim::SimRequest&, plat::Json&) {
        opsim::SimReply reply = opsim::SimReply::text("", "text/plain", 302);
        // A path without a host, to be resolved against the address that was asked for.
        reply.headers = {{"Location", "/props/echo?after=1"}};
        return reply;
    });
    const plat::URLResult result = sendAndWait(URLRequest(server.url("/props/moved")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.response->statusCode, 200);
    // The address reported is absolute and is that of the last hop, query included.
    EXPECT_EQ(result.response->url, server.url("/props/echo?after=1"));
}

TEST_P(URLSessionTest, CookiesSetByAReplyGoWithLaterRequests) {
    // Cookies are kept for the process, so each run sets its own.
    const std::string cookie = GetParam() == URLDelivery::MainQueue ? "main=1" : "delegate=1";
    server->route("props", "GET", "/login", [cookie](const opsim::SimRequest&, plat::Json&) {
        opsim::SimReply reply = opsim::SimReply::text("ok", "text/plain");
        // Path=/ makes the cookie count for /props/echo as well as for the login address.
        reply.headers = {{"Set-Cookie", cookie + "; Path=/"}};
        return reply;
    });
    ASSERT_TRUE(sendAndWait(URLRequest(server.url("/props/login"))).ok());
    // Several requests, so handles kept from earlier ones are reused too.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sendAndWait(URLRequest(server.url("/props/echo"))).ok());
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 4u);
    // Looks for this run's cookie and not for a missing header, because the other delivery mode's
    // run may have left one of its own.
    EXPECT_EQ(seen[0].header("Cookie").value_or("").find(cookie), std::string::npos);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i].header("Cookie").value_or("").find(cookie), std::string::npos) << i;
}

TEST_P(URLSessionTest, DroppedPostOnAReusedConnectionIsSentOnceAndFails) {
    // Connections stay open, so the POST could go on the one the GET left; the server reads the
    // POST, acts on it and closes the connection without a byte of answer (once: a second copy
    // would be answered).
    opsim::OperatorSim::Options options;
    options.keepAlive = true;
    test::OperatorSimServer keepAlive(options);
    keepAlive->route("channel", "GET", "/echo", echo);
    keepAlive->route("channel", "POST", "/order", echo);
    opsim::Fault drop = Fault::dropConnection("/channel/order");
    drop.times = 1;
    // Only /order is affected, so the GET below is answered normally and can leave its connection
    // open.
    keepAlive->addFault(drop);

    ASSERT_TRUE(sendAndWait(URLRequest(keepAlive.url("/channel/echo"))).ok());
    // Goes through the same session as the GET, which is what gives the POST a connection to
    // reuse.
    auto outcome = send(
        URLRequest::formPost(keepAlive.url("/channel/order"), {{"order", "O1"}, {"nonce", "n1"}}, kAnswerPatience));
    ASSERT_TRUE(env.runUntil([&] { return outcome->done(); }, 1h, "completion"));
    expectDeliveredOnce(*outcome, "dropped POST");
    const plat::URLResult result = outcome->get();
    ASSERT_FALSE(result.ok()) << "answered by a second copy of the request";
    EXPECT_EQ(result.error->code, URLErrorCode::NetworkConnectionLost);
    // Counted at the server, which logs a request even if its connection is then dropped; the
    // client's result alone could not show a second copy.
    int posts = 0;
    for (const auto& request : keepAlive->requests())
        posts += request.path == "/channel/order";
    EXPECT_EQ(posts, 1);
}

TEST_P(URLSessionTest, TimeOutIsPerRequest) {
    // Applies to both requests. The 300 ms lie between the two time-outs, so on the same address
    // and session one must fail and the other succeed.
    server->addFault(Fault::delayed("/props/echo", 300ms));
    URLRequest quick(server.url("/props/echo"));
    quick.timeout = 50ms;
    URLRequest patient(server.url("/props/echo"));
    patient.timeout = kAnswerPatience;
    auto a = send(quick);
    auto b = send(patient);
    ASSERT_TRUE(env.runUntil([&] { return a->done() && b->done(); }));
    EXPECT_EQ(a->get().error->code, URLErrorCode::TimedOut);
    EXPECT_TRUE(b->get().ok());
}

TEST_P(URLSessionTest, CancelEndsARunningTaskOnceWithCancelled) {
    server->addFault(Fault::noAnswer("/props/echo"));
    auto outcome = std::make_shared<Outcome>();
    // Built with dataTask() and not the fixture's send(), because the test needs the task itself
    // to resume, cancel and ask for its state.
    auto task = session->dataTask(URLRequest(server.url("/props/echo")), [outcome](plat::URLResult result) {
        std::lock_guard lock(outcome->mutex);
        outcome->result = std::move(result);
        ++outcome->calls;
    });
    EXPECT_EQ(task->state(), plat::URLSessionDataTask::State::Suspended);
    task->resume();
    task->resume();  // a second resume sends nothing more
    // Cancelling only after the server has the request makes this a running task; the case of one
    // not yet sent has a test of its own below.
    ASSERT_TRUE(server->waitForRequests(1, 60s));
    task->cancel();
    task->cancel();
    ASSERT_TRUE(env.runUntil([&] { return outcome->done(); }));
    // Gives a second completion, from the repeated cancel() for example, the chance to arrive
    // before the calls are counted.
    env.runUntilIdle();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->get().error->code, URLErrorCode::Cancelled);
    EXPECT_EQ(task->state(), plat::URLSessionDataTask::State::Completed);
    EXPECT_EQ(server->requestCount(), 1u);
}

TEST_P(URLSessionTest, CancelledBeforeResumeIsNeverSent) {
    auto outcome = std::make_shared<Outcome>();
    auto task = session->dataTask(URLRequest(server.url("/props/echo")), [outcome](plat::URLResult result) {
        std::lock_guard lock(outcome->mutex);
        outcome->result = std::move(result);
        ++outcome->calls;
    });
    task->cancel();
    // Resuming a cancelled task must not revive it: the completion comes once with Cancelled, and
    // the server's count below stays at 0.
    task->resume();
    ASSERT_TRUE(env.runUntil([&] { return outcome->done(); }));
    env.runUntilIdle();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->get().error->code, URLErrorCode::Cancelled);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_P(URLSessionTest, InvalidatedSessionCancelsRunningAndLaterTasks) {
    server->addFault(Fault::noAnswer("/props/echo"));
    auto first = send(URLRequest(server.url("/props/echo")));
    auto second = send(URLRequest(server.url("/props/echo")));
    // Both requests are at the server before the session is closed, so these two are cancelled
    // while running and only `later` starts on a closed session.
    ASSERT_TRUE(server->waitForRequests(2, 60s));
    session->invalidateAndCancel();
    // Sending on a closed session still ends in a completion, so a caller does not wait for ever.
    auto later = send(URLRequest(server.url("/props/echo")));
    ASSERT_TRUE(env.runUntil([&] { return first->done() && second->done() && later->done(); }));
    for (auto* o : {first.get(), second.get(), later.get()}) {
        expectDeliveredOnce(*o, "invalidated");
        EXPECT_EQ(o->get().error->code, URLErrorCode::Cancelled);
    }
    // The later request never reached the server.
    EXPECT_EQ(server->requestCount(), 2u);
}

TEST_P(URLSessionTest, ManyRequestsAtOnceAllComplete) {
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 64; ++i) {
        outcomes.push_back(
            send(URLRequest::formPost(server.url("/channel/echo"), {{"i", std::to_string(i)}}, kAnswerPatience)));
    }
    ASSERT_TRUE(
        env.runUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done(); }); }));
    for (int i = 0; i < 64; ++i) {
        expectDeliveredOnce(*outcomes[static_cast<std::size_t>(i)], "request " + std::to_string(i));
        const auto result = outcomes[static_cast<std::size_t>(i)]->get();
        ASSERT_TRUE(result.ok()) << result.error->message;
        // Each reply has to carry its own number, so this also catches replies handed to the wrong
        // completion.
        EXPECT_EQ(plat::stringAt(*plat::parseJson(result.response->body), "data.i"), std::to_string(i));
    }
}

// The network thread runs a completion itself when the session's delegate queue is idle: it is
// still that queue's task, one at a time behind the queue's own work, never inside the completion
// or the resume() that led to it.
TEST(URLSessionDelegateQueue, CompletionsRunAsTheQueuesTasksInOrderAndNeverNested) {
    // Declared first and so destroyed last, after the server and the sessions made below.
    test::TestEnv env;
    test::OperatorSimServer server;
    server->route("channel", "POST", "/echo", echo);
    auto session = plat::URLSession::create({}, "handed");
    // Closed before use, so that sends on it lead straight to a cancellation.
    auto closed = plat::URLSession::create({}, "closed");
    closed->invalidateAndCancel();
    const auto queue = session->delegateQueue();
    // True on a thread while it is inside a reply's completion, which reveals a completion called
    // from within another on the same thread. `inside` covers the other case, two of them at once
    // on different threads.
    static thread_local bool inCompletion = false;
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> inside{0};
    std::atomic<int> faults{0};
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
    };
    auto post = [&](int i) {
        return URLRequest::formPost(server.url("/channel/echo"), {{"i", std::to_string(i)}}, kAnswerPatience);
    };
    // Each completion checks it is alone on the queue and not inside another completion.
    std::function<void(int)> sendChain = [&](int i) {
        // The completions refer to locals of this test, sendChain among them, so all of them must
        // have run before it returns; the invalidation and idle run at the end see to that.
        session->send(post(i), [&, i](plat::URLResult result) {
            // fetch_add returns the count before this completion, so anything but 0 means that
            // another one has not finished.
            if (inside.fetch_add(1) != 0 || inCompletion || !queue.isCurrent() || !result.ok()) ++faults;
            inCompletion = true;
            note("reply " + std::to_string(i));
            // Starting at 10, replies 10 to 13 each send the next one and 14 ends the chain.
            // Requests 0 to 2 of the first part send nothing.
            if (i >= 10 && i < 14) {
                sendChain(i + 1);
                // Sent while inCompletion is still true, so a cancellation delivered from inside
                // send() would see the flag and count as a fault.
                closed->send(post(-1), [&](plat::URLResult cancelled) {
                    if (inCompletion || cancelled.error->code != URLErrorCode::Cancelled) ++faults;
                    note("cancelled");
                });
            }
            inCompletion = false;
            inside.fetch_sub(1);
        });
    };

    // Replies that come while the queue runs a task of its own wait behind it.
    HeldQueue held;
    // The note is written by the holding task after its release and before it ends, so it has to
    // come before every reply.
    ASSERT_TRUE(held.hold(queue, [&] { note("queue task"); }));
    for (int i = 0; i < 3; ++i)
        sendChain(i);
    // The server has all three requests while the queue is still held, so their replies can come
    // in behind its task.
    ASSERT_TRUE(server->waitForRequests(3, 60s));
    held.release();
    auto count = [&](const std::string& prefix) {
        std::lock_guard lock(mutex);
        return std::count_if(order.begin(), order.end(), [&](auto& e) { return e.starts_with(prefix); });
    };
    ASSERT_TRUE(env.runUntil([&] { return count("reply") == 3; }, 1h, "three replies"));
    EXPECT_EQ(order.front(), "queue task");

    // A chain: each completion sends the next request, and one on a closed session that is
    // cancelled at once; that cancellation is delivered later, not inside the sending completion.
    sendChain(10);
    // Three replies from the first part and five from the chain make 8; the four that sent a next
    // request each add one cancellation.
    ASSERT_TRUE(env.runUntil([&] { return count("reply") == 8 && count("cancelled") == 4; }, 1h, "the chain"));
    env.runUntilIdle();
    EXPECT_EQ(faults, 0);
    std::vector<std::string> chain;
    // The size check leaves out "reply 1" of the first part, which has 7 characters; "reply 10"
    // has 8.
    for (const auto& e : order)
        if (e.starts_with("reply 1") && e.size() == 8) chain.push_back(e);
    EXPECT_EQ(chain, (std::vector<std::string>{"reply 10", "reply 11", "reply 12", "reply 13", "reply 14"}));
    session->invalidateAndCancel();
    env.runUntilIdle();
}

// Replies that arrive while the delegate queue is busy wait behind it and then run one after the
// other on the thread that holds the queue: each once, never nested, and a task cancelled among
// them (from the test, or from one of those completions) ends once with Cancelled.
TEST(URLSessionDelegateQueue, RepliesWaitingBehindABusyQueueRunOnceEachWithCancelsAmongThem) {
    test::TestEnv env;
    test::OperatorSimServer server;
    server->route("channel", "POST", "/echo", echo);
    // Gives the test requests that stay open until they are cancelled, next to the ones that are
    // answered.
    routeSilent(server);
    auto session = plat::URLSession::create({}, "backlog");
    const auto queue = session->delegateQueue();
    auto post = [&](const char* path, int i) {
        return URLRequest::formPost(server.url(path), {{"i", std::to_string(i)}}, 60s);
    };
    std::mutex mutex;
    std::map<int, std::vector<std::string>> ends;  // request → what each call of its completion saw
    std::atomic<int> inside{0};
    std::atomic<int> faults{0};
    // Makes the completion for request i. `i` and `then` are copied, as the completion outlives
    // this call; the rest refers to the test's locals.
    auto completion = [&](int i, std::function<void()> then = {}) {
        return [&, i, then](plat::URLResult result) {
            if (inside.fetch_add(1) != 0 || !queue.isCurrent()) ++faults;
            {
                std::lock_guard lock(mutex);
                // Added to a list and not assigned, so a completion called twice leaves two
                // entries and fails the comparison at the end.
                ends[i].push_back(result.ok()
                                      ? plat::stringAt(*plat::parseJson(result.response->body), "data.i").value_or("")
                                      : std::string(describeURLErrorCode(result.error->code)));
            }
            // Runs with the mutex free but `inside` still raised: if the cancel() it makes called
            // the other completion on the spot, that one would find `inside` at 1 and count a
            // fault.
            if (then) then();
            inside.fetch_sub(1);
        };
    };

    HeldQueue held;
    ASSERT_TRUE(held.hold(queue));
    // 100 and 101 keep clear of the numbers 0 to 7 used for the replies.
    auto silentFromTest = session->dataTask(post("/channel/silent", 100), completion(100));
    auto silentFromCompletion = session->dataTask(post("/channel/silent", 101), completion(101));
    silentFromTest->resume();
    silentFromCompletion->resume();
    // Both silent requests must be in flight, so that the cancels below meet running tasks.
    ASSERT_TRUE(server->waitForRequests(2, 60s));
    constexpr int kReplies = 8;
    for (int i = 0; i < kReplies; ++i) {
        session->send(post("/channel/echo", i), completion(i, [&, i] {
                          // The cancel comes from the middle of the backlog, with later replies
                          // possibly still waiting behind it.
                          if (i == 3) silentFromCompletion->cancel();
                      }));
    }
    // All ten requests have reached the server before anything is released, so replies gather
    // behind the held queue.
    ASSERT_TRUE(server->waitForRequests(2 + kReplies, 60s));
    // Cancelled while the queue is still held, so this end has to wait its turn as well.
    silentFromTest->cancel();
    held.release();
    ASSERT_TRUE(env.runUntil(
        [&] {
            std::lock_guard lock(mutex);
            // Counts requests that have ended, 8 + 2, and not calls; a repeated call is found by
            // the idle run and the exact lists below.
            return ends.size() == static_cast<std::size_t>(kReplies) + 2;
        },
        1h, "every completion"));
    env.runUntilIdle();
    EXPECT_EQ(faults, 0);
    const std::string cancelled(describeURLErrorCode(URLErrorCode::Cancelled));
    EXPECT_EQ(ends[100], std::vector<std::string>{cancelled});
    EXPECT_EQ(ends[101], std::vector<std::string>{cancelled});
    for (int i = 0; i < kReplies; ++i)
        EXPECT_EQ(ends[i], std::vector<std::string>{std::to_string(i)}) << "request " << i;
    session->invalidateAndCancel();
    env.runUntilIdle();
}

// A completion the network thread could run itself goes to the delegate queue's thread instead
// while another transfer is in flight: a slow completion must not hold up other replies.
TEST(URLSessionDelegateQueue, ASlowCompletionHoldsUpNoOtherTransfer) {
    test::TestEnv env;
    test::OperatorSimServer server;
    server->route("channel", "POST", "/echo", echo);
    routeSilent(server);
    auto slow = plat::URLSession::create({}, "slow");
    auto other = plat::URLSession::create({}, "other");
    auto post = [&](const char* path) { return URLRequest::formPost(server.url(path), {{"k", "v"}}, 60s); };
    std::mutex mutex;
    std::condition_variable changed;
    // All three are guarded by the mutex; the completions set them and the test's thread reads
    // them.
    bool slowRunning = false, otherDone = false, otherSeenInTime = false;

    other->send(post("/channel/silent"), [](plat::URLResult) {});  // in flight throughout
    // The silent transfer has to be in flight before the slow request is sent, as that is the
    // situation in which its completion must leave the network thread.
    ASSERT_TRUE(server->waitForRequests(1, 60s));
    slow->send(post("/channel/echo"), [&](plat::URLResult) {
        std::unique_lock lock(mutex);
        slowRunning = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the other completion can take it and set otherDone. The
        // result stays false if the other reply came only after this wait had run out.
        otherSeenInTime = changed.wait_for(lock, kAnswerPatience, [&] { return otherDone; });
    });
    {
        std::unique_lock lock(mutex);
        // The second request is sent only when the slow completion is already running, otherwise
        // its reply could be delivered first and prove nothing.
        ASSERT_TRUE(changed.wait_for(lock, kAnswerPatience, [&] { return slowRunning; }));
    }
    other->send(post("/channel/echo"), [&](plat::URLResult result) {
        std::lock_guard lock(mutex);
        // A failed reply leaves this false, so neither wait takes an error for the answer.
        otherDone = result.ok();
        changed.notify_all();
    });
    // Satisfied by a late reply too, which is why the verdict rests on otherSeenInTime and not on
    // this wait.
    ASSERT_TRUE(env.runUntil([&] {
        std::lock_guard lock(mutex);
        return otherDone;
    }));
    other->invalidateAndCancel();
    slow->invalidateAndCancel();
    // Comes before the check because the slow completion may still be on its way to storing
    // otherSeenInTime when otherDone is seen here.
    env.runUntilIdle();
    EXPECT_TRUE(otherSeenInTime) << "the other reply waited for the slow completion";
}

}  // namespace url_session_test
