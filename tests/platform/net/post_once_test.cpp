// A request that must not run twice reaches the server at most once, also after a redirect: real
// HTTP on loopback against the operator simulator, with connections kept open so curl could send
// the followed request again on a fresh one after the reused one dies.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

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

    auto session = plat::URLSession::create({}, "post-once");
    std::mutex mutex;
    std::optional<plat::URLResult> result;
    int calls = 0;
    session->send(URLRequest::formPost(server.url("/channel/pay"), {{"order", "O1"}}, 10s), [&](plat::URLResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
        ++calls;
    });
    ASSERT_TRUE(env.runUntil(
        [&] {
            std::lock_guard lock(mutex);
            return calls > 0;
        },
        1h, "completion"));
    env.runUntilIdle();

    int postsAtOrigin = 0, postsAtTarget = 0;
    for (const auto& request : server->requests()) {
        if (request.method != "POST") continue;
        postsAtOrigin += request.path == "/channel/pay";
        postsAtTarget += request.path == "/channel/pay2";
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(postsAtOrigin, 1);
    EXPECT_EQ(postsAtTarget, c.postsAtTarget);
    if (c.error) {
        ASSERT_FALSE(result->ok()) << "answered by a second copy of the POST";
        EXPECT_EQ(result->error->code, *c.error);
    } else {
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

}  // namespace
