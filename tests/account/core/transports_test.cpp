// The two account transports on their own: what goes on the wire, what reaches which block, on
// which queue, and the local failures that send nothing.
#include <gtest/gtest.h>

#include "account/core/decode_gzip_base64.h"
#include "account_sim_fixture.h"
#include "platform/crypto/gzip.h"
#include "platform/dispatch/queue.h"

namespace transports_test {

using plat::Json;

// What one call reported. The blocks write here by reference, so a Reply must stay in scope until
// done is set.
struct Reply {
    bool done = false;
    bool succeeded = false;
    bool onMain = false;
    // No value means the success block ran without a decoded object. That is not the same as a
    // JSON null.
    std::optional<Json> object;
    // Has a meaning only when done is set and succeeded is not.
    plat::URLError error;
};

class AccountTransportTest : public test::AccountSimTest {
protected:
    bool usesKeyring() const override { return false; }

    // The queue is noted inside the block, the one place where it can be seen; after the wait it
    // would say nothing about the delivery.
    NetWorkManager::Success success(Reply& r) {
        return [&r](std::optional<Json> object) {
            r.done = r.succeeded = true;
            r.onMain = plat::DispatchQueue::main().isCurrent();
            r.object = std::move(object);
        };
    }
    // Leaves succeeded false, so done without succeeded means failure.
    NetWorkManager::Failure failure(Reply& r) {
        return [&r](plat::URLError error) {
            r.done = true;
            r.onMain = plat::DispatchQueue::main().isCurrent();
            r.error = std::move(error);
        };
    }
    // Takes a path relative to the account base path, and POST only. The table tests register one
    // path again and again and rely on the latest reply taking effect.
    void route(const std::string& path, opsim::SimReply reply) {
        // The reply is copied into the handler, so it may outlive the table entry it came from.
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + path,
                    [reply](const opsim::SimRequest&, Json&) { return reply; });
    }
};

TEST_F(AccountTransportTest, ScrambledPostSendsTheCodedBodyAndDeliversOnTheMainQueue) {
    route("echo", opsim::SimReply::text(opsim::encodeAccountReply({{"z", 1}}), "text/html"));
    Reply r;
    NetWorkManager::sharedInstance()->PostCouponURL("echo", Json::object(), success(r), failure(r));
    waitFor(r.done);
    ASSERT_TRUE(r.succeeded);
    EXPECT_TRUE(r.onMain);
    // The block gets the decoded object, not the coded text that was on the wire.
    EXPECT_EQ(r.object, (Json{{"z", 1}}));
    ASSERT_FALSE(sim_->requests().empty());
    const auto request = sim_->requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "text/html");
    EXPECT_EQ(opsim::decodeAccountRequest(request.body), Json::object());  // "{}"
    // The check above shows that the server can read the body; this one pins the exact bytes to
    // codingJSON.
    EXPECT_EQ(request.body, DecodeGzipBase64::codingJSON(Json::object()).value());
}

TEST_F(AccountTransportTest, ScrambledRepliesReachSuccessWhateverTheirStatusOrContent) {
    struct Case {
        const char* name;
        opsim::SimReply reply;
        // No value: the call succeeds but hands over no object, so callers have to check for it. A
        // plain {"z":1} ends this way because it lacks the coding, though it is valid JSON.
        std::optional<Json> object;
    };
    const std::vector<Case> cases = {
        {"error status with a coded body",
         opsim::SimReply::text(opsim::encodeAccountReply({{"z", 0}}), "text/html", 500), Json{{"z", 0}}},
        {"empty body", opsim::SimReply::text("", "text/html"), std::nullopt},
        {"plain JSON, not coded", opsim::SimReply::json({{"z", 1}}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        route("case", c.reply);
        Reply r;
        NetWorkManager::sharedInstance()->PostCouponURL("case", {{"a", "1"}}, success(r), failure(r));
        waitFor(r.done);
        // Here success means that a reply arrived. Even status 500 counts, and its decoded body is
        // passed on.
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.object, c.object);
    }
}

TEST_F(AccountTransportTest, LocalFailuresSendNothing) {
    struct Case {
        const char* name;
        std::string address;
        Json parameters;
    };
    // "\xc3" opens a two-byte UTF-8 sequence that is never finished, so the text cannot be written
    // as JSON. Plain http does work for the simulator's loopback address, so it is the remote host
    // that makes the second case fail.
    const std::vector<Case> cases = {
        {"parameters without a JSON form", sim_->baseURL("account") + "/sdkapicoupon2/x", Json{{"p", "\xc3"}}},
        {"plain http to a remote host", "http://account.example/sdkapicoupon2/x", Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r;
        NetWorkManager::sharedInstance()->POST(c.address, c.parameters, success(r), failure(r));
        EXPECT_FALSE(r.done);  // never inside the call
        // The failure comes later through the queue, which spares callers a block that runs before
        // their own call has returned.
        waitFor(r.done);
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.onMain);
    }
    // The plain tool must turn down the same kind of remote address.
    Reply plain;
    DWOHlmNetTool::sharedTool()->requestWithURLString("http://account.example/x", Json::object(), 0, success(plain),
                                                      failure(plain));
    waitFor(plain.done);
    EXPECT_FALSE(plain.succeeded);
    // Checked once at the end, so it covers the calls of both tools.
    EXPECT_EQ(sim_->requestCount(), 0u);
}

TEST_F(AccountTransportTest, PlainPostParsesJsonAndChecksStatusAndContentType) {
    struct Case {
        const char* name;
        opsim::SimReply reply;
        bool succeeded;
        std::optional<Json> object;
    };
    // Stricter than the scrambled post: status 500, a body that is not JSON and the type
    // text/plain all fail here. JSON sent as text/html or text/javascript is still accepted, and
    // an empty body succeeds without an object.
    const std::vector<Case> cases = {
        {"json", opsim::SimReply::json({{"a", 1}, {"b", "ok"}}), true, Json{{"a", 1}, {"b", "ok"}}},
        {"json sent as text/html", opsim::SimReply::text(R"({"a":"1"})", "text/html"), true, Json{{"a", "1"}}},
        {"bare list", opsim::SimReply::text(R"([1,2])", "text/javascript"), true, Json::array({1, 2})},
        {"empty body", opsim::SimReply::text("", "application/json"), true, std::nullopt},
        {"not JSON", opsim::SimReply::text("<html>", "text/html"), false, std::nullopt},
        {"error status", opsim::SimReply::json({{"a", 1}}, 500), false, std::nullopt},
        {"other content type", opsim::SimReply::text(R"({"a":1})", "text/plain"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        route("plain", c.reply);
        Reply r;
        DWOHlmNetTool::sharedTool()->PostWithURLString("plain", {{"username", "玩家 1"}, {"n", 2}}, success(r),
                                                       failure(r));
        waitFor(r.done);
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_TRUE(r.onMain);
        // The failure block sets no object, so there is nothing to compare after a failure.
        if (c.succeeded) {
            EXPECT_EQ(r.object, c.object);
        }
    }
    ASSERT_FALSE(sim_->requests().empty());
    // All cases send the same parameters, so the last request can stand for the others.
    const auto request = sim_->requests().back();
    // The space and the Chinese characters must survive the encoding of the form.
    EXPECT_EQ(request.param("username"), "玩家 1");
    // The number 2 arrives as text, since form fields have no types.
    EXPECT_EQ(request.param("n"), "2");
}

TEST_F(AccountTransportTest, PlainToolFailsAMethodItDoesNotKnowAndSendsGetAsQuery) {
    Reply unknown;
    DWOHlmNetTool::sharedTool()->requestWithURLString(sim_->baseURL("account") + "/sdkapicoupon2/plain", Json::object(),
                                                      2, success(unknown), failure(unknown));
    waitFor(unknown.done);
    EXPECT_FALSE(unknown.succeeded);
    // An unknown method is turned down locally, before anything goes out.
    EXPECT_EQ(sim_->requestCount(), 0u);

    // Registered directly because the route helper above handles POST only.
    sim_->route("account", "GET", "/sdkapicoupon2/plain", [](const opsim::SimRequest&, Json&) {
        return opsim::SimReply::json({{"a", 1}});
    });
    Reply get;
    DWOHlmNetTool::sharedTool()->requestWithURLString(sim_->baseURL("account") + "/sdkapicoupon2/plain", {{"k", "v w"}},
                                                      DWOHlmNetTool::kMethodGet, success(get), failure(get));
    waitFor(get.done);
    EXPECT_TRUE(get.succeeded);
    ASSERT_FALSE(sim_->requests().empty());
    // The space in "v w" must come back intact from the query string.
    EXPECT_EQ(sim_->requests().back().param("k"), "v w");
}

TEST(AccountParameterSetters, AbsentValuesGetTheirDefault) {
    struct Case {
        // The four setters share this signature, so one table can run them all.
        void (*set)(Json&, const std::optional<Json>&, const std::string&);
        // What must be stored for an absent value: an empty text, null, 0, or no entry at all.
        Json absent;  // discarded: nothing stored
    };
    const std::vector<Case> cases = {{&setObjectForField, ""},
                                     {&setObjectForFKField, nullptr},
                                     {&setObjectForTMField, 0},
                                     {&setObjectForOPField, Json(Json::value_t::discarded)}};
    for (const auto& c : cases) {
        Json params = Json::object();
        c.set(params, std::nullopt, "k");
        if (c.absent.is_discarded()) {
            // Asked with contains, because operator[] would itself create the key.
            EXPECT_FALSE(params.contains("k"));
        } else {
            EXPECT_EQ(params["k"], c.absent);
        }
        // The same object is used again on purpose: a present value must replace the default
        // stored a moment ago, or create the key where none was stored.
        c.set(params, Json("v"), "k");
        EXPECT_EQ(params["k"], "v");
    }
}

// The older scrambled POST: same coded request, replies only gunzipped and parsed.
TEST_F(AccountTransportTest, OlderScrambledPostGunzipsTheWholeReply) {
    // The result is raw binary held in a string. Building it from iterators keeps zero bytes,
    // which a C string would cut off.
    auto gzipped = [](const Json& value) {
        const auto zipped = plat::gzipCompress(value.dump());
        return std::string(zipped->begin(), zipped->end());
    };
    // Large enough to arrive in many pieces: it decodes only as a whole.
    std::string filler;
    // A fixed seed gives the same body on each run. Nearly random letters compress badly, so the
    // 200000 of them still take over 100 KB as gzip.
    std::uint32_t seed = 17;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned overflow wraps modulo 2^32, as the generator needs. From 17 the first step
        // gives 1579902326.
        seed = seed * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat quickly and would
        // compress well. 1579902326 >> 16 is 24107, and 24107 % 26 is 5, so the first letter is
        // 'f'.
        filler += static_cast<char>('a' + (seed >> 16) % 26);
    }
    const Json large{{"z", 1}, {"filler", filler}};
    struct Case {
        const char* name;
        opsim::SimReply reply;
        std::optional<Json> object;
    };
    // Success again means only that a reply came. The two codings are not interchangeable: a reply
    // in the newer one yields no object here.
    const std::vector<Case> cases = {
        {"gzip JSON", opsim::SimReply::text(gzipped({{"z", 1}, {"b", "好"}}), "text/html"),
         Json{{"z", 1}, {"b", "好"}}},
        {"many pieces", opsim::SimReply::text(gzipped(large), "application/octet-stream"), large},
        {"error status with a body", opsim::SimReply::text(gzipped({{"z", 0}}), "text/html", 500), Json{{"z", 0}}},
        {"empty body", opsim::SimReply::text("", "text/html"), std::nullopt},
        {"plain JSON, not gzip", opsim::SimReply::json({{"z", 1}}), std::nullopt},
        {"the newer coding", opsim::SimReply::text(opsim::encodeAccountReply({{"z", 1}}), "text/html"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        route("older", c.reply);
        Reply r;
        DWONetTool::sharedInstance()->POST(sim_->baseURL("account") + "/sdkapicoupon2/older", {{"a", "1"}}, success(r),
                                           failure(r));
        EXPECT_FALSE(r.done);  // never inside the call
        waitFor(r.done);
        EXPECT_TRUE(r.succeeded);
        EXPECT_TRUE(r.onMain);
        EXPECT_EQ(r.object, c.object);
    }
    ASSERT_FALSE(sim_->requests().empty());
    const auto request = sim_->requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "text/html");
    // The request coding is the one PostCouponURL uses; the two tools differ in how they read the
    // reply.
    EXPECT_EQ(request.body, DecodeGzipBase64::codingJSON({{"a", "1"}}).value());
}

TEST_F(AccountTransportTest, OlderScrambledPostFailuresAndItsSharedInstance) {
    const auto first = DWONetTool::sharedInstance();
    // Repeated calls give the same instance until it is destroyed; the next call then makes a new
    // one.
    EXPECT_EQ(DWONetTool::sharedInstance(), first);
    DWONetTool::distroyInstance();
    const auto second = DWONetTool::sharedInstance();
    EXPECT_NE(second, first);

    Reply refused;
    second->POST(refused_.url(opsim::kAccountBasePath) + "x", Json::object(), success(refused), failure(refused));
    // The request must therefore keep alive whatever it needs to reach its block, without leaning
    // on the shared instance.
    DWONetTool::distroyInstance();  // a request under way still completes
    waitFor(refused.done);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_TRUE(refused.onMain);
    // A refused connection is a real transport error, unlike an undecodable reply, so it goes to
    // the failure block with its own code.
    EXPECT_EQ(refused.error.code, plat::URLErrorCode::CannotConnectToHost);

    const struct {
        const char* name;
        std::string address;
        Json parameters;
    } local[] = {
        {"plain http to a remote host", "http://account.example/sdkapicoupon2/x", Json::object()},
        {"parameters without a JSON form", sim_->baseURL("account") + "/sdkapicoupon2/x", Json{{"p", "\xc3"}}},
    };
    for (const auto& c : local) {
        SCOPED_TRACE(c.name);
        Reply r;
        // The instance was destroyed above, so the first pass also shows that a fresh one works.
        DWONetTool::sharedInstance()->POST(c.address, c.parameters, success(r), failure(r));
        EXPECT_FALSE(r.done);
        waitFor(r.done);
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.onMain);
    }
    // The refused request went to a different port, so the simulator's count stays at zero for the
    // whole test.
    EXPECT_EQ(sim_->requestCount(), 0u);
}

}  // namespace transports_test
