// A request that must not run twice reaches the server at most once, also after a redirect: real
// HTTP on loopback against the operator simulator, with connections kept open so curl could send
// the followed request again on a fresh one after the reused one dies.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/url_session.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace {

using namespace std::chrono_literals;
using plat::URLErrorCode;
using plat::URLRequest;

struct RedirectCase {
    int status;
    int postsAtTarget;                  // the method survives only a 307 or 308
    std::optional<URLErrorCode> error;  // the GET a 301-303 turns into may be repeated, so it succeeds
};

// Sends one request and waits for its completion, counting how often it came.
struct Completion {
    int calls = 0;
    std::optional<plat::URLResult> result;
};

Completion sendAndWait(test::TestEnv& env, const URLRequest& request) {
    auto session = plat::URLSession::create({}, "post-once");
    std::mutex mutex;
    Completion done;
    session->send(request, [&](plat::URLResult r) {
        std::lock_guard lock(mutex);
        done.result = std::move(r);
        ++done.calls;
    });
    EXPECT_TRUE(env.runUntil(
        [&] {
            std::lock_guard lock(mutex);
            return done.calls > 0;
        },
        1h, "completion"));
    env.runUntilIdle();
    std::lock_guard lock(mutex);
    return done;
}

class PostOnceTest : public test::EnvTest, public testing::WithParamInterface<RedirectCase> {};

TEST_P(PostOnceTest, DroppedConnectionAfterARedirectNeverSendsThePostAgain) {
    const RedirectCase c = GetParam();
    opsim::OperatorSim::Options options;
    options.keepAlive = true;
    test::OperatorSimServer server(options);
    server->route("channel", "POST", "/pay", [status = c.status](const opsim::SimRequest&, plat::Json&) {
        opsim::SimReply reply = opsim::SimReply::text("", "text/plain", status);
        reply.headers = {{"Location", "/channel/pay2"}};
        return reply;
    });
    const auto echo = [](const opsim::SimRequest&, plat::Json&) {
        return opsim::SimReply::json({{"code", 200}, {"msg", "ok"}});
    };
    server->route("channel", "POST", "/pay2", echo);
    server->route("channel", "GET", "/pay2", echo);
    // The followed request is read, acted on and its connection closed without a byte of answer;
    // only the first copy is dropped, so a repeat would be answered.
    opsim::Fault drop = opsim::Fault::dropConnection("/channel/pay2");
    drop.times = 1;
    server->addFault(drop);

    const Completion done =
        sendAndWait(env, URLRequest::formPost(server.url("/channel/pay"), {{"order", "O1"}}, test::kAnswerPatience));
    const auto& result = done.result;

    int postsAtOrigin = 0, postsAtTarget = 0;
    for (const auto& request : server->requests()) {
        if (request.method != "POST") continue;
        postsAtOrigin += request.path == "/channel/pay";
        postsAtTarget += request.path == "/channel/pay2";
    }
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(postsAtOrigin, 1);
    EXPECT_EQ(postsAtTarget, c.postsAtTarget);
    if (c.error) {
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->ok()) << "answered by a second copy of the POST";
        EXPECT_EQ(result->error->code, *c.error);
    } else {
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->ok()) << result->error->message;
        EXPECT_EQ(result->response->url, server.url("/channel/pay2"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostOnceTest,
                         testing::Values(RedirectCase{307, 1, URLErrorCode::NetworkConnectionLost},
                                         RedirectCase{308, 1, URLErrorCode::NetworkConnectionLost},
                                         RedirectCase{301, 0, std::nullopt}, RedirectCase{302, 0, std::nullopt},
                                         RedirectCase{303, 0, std::nullopt}),
                         [](const auto& testInfo) { return std::to_string(testInfo.param.status); });

// Redirect chains: each hop answers a redirect to `next(hop)`, forever. A chain never comes back to
// an address it has been to, and follows at most 2 redirects for a POST (5 for a GET): the server
// sees that many requests and the caller one "too many redirects".
struct ChainCase {
    const char* name;
    const char* method;
    int status;
    int cycle;  // hop n leads to hop (n + 1) % cycle; 0: to a new hop every time
    int requests;
};

class RedirectChainTest : public test::EnvTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(RedirectChainTest, ALoopOrALongChainEndsInOneErrorAfterABoundedNumberOfRequests) {
    const ChainCase c = GetParam();
    test::OperatorSimServer server;
    constexpr int kHops = 12;
    for (int hop = 0; hop < kHops; ++hop) {
        const int next = c.cycle > 0 ? (hop + 1) % c.cycle : hop + 1;
        server->route("channel", c.method, "/hop" + std::to_string(hop),
                      [next, status = c.status](const opsim::SimRequest&, plat::Json&) {
                          opsim::SimReply reply = opsim::SimReply::text("", "text/plain", status);
                          reply.headers = {{"Location", "/channel/hop" + std::to_string(next)}};
                          return reply;
                      });
    }
    const URLRequest request =
        std::string_view(c.method) == "POST"
            ? URLRequest::formPost(server.url("/channel/hop0"), {{"order", "O1"}}, test::kAnswerPatience)
            : URLRequest(server.url("/channel/hop0"));
    const Completion done = sendAndWait(env, request);

    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(static_cast<int>(server->requests().size()), c.requests);
    for (const auto& seen : server->requests())
        EXPECT_EQ(seen.method, c.method) << seen.path;
    ASSERT_TRUE(done.result.has_value());
    ASSERT_FALSE(done.result->ok());
    EXPECT_EQ(done.result->error->code, URLErrorCode::TooManyRedirects) << done.result->error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RedirectChainTest,
    testing::Values(ChainCase{"PostToItself", "POST", 307, 1, 1}, ChainCase{"PostBetweenTwo", "POST", 307, 2, 2},
                    ChainCase{"PostOnwardForever", "POST", 308, 0, 3}, ChainCase{"GetToItself", "GET", 307, 1, 1},
                    ChainCase{"GetRoundThree", "GET", 302, 3, 3}, ChainCase{"GetOnwardForever", "GET", 302, 0, 6}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
