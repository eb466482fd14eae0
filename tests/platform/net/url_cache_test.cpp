// The URL cache: HTTP caching rules against the simulator, ages on the virtual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/dispatch.h"
#include "platform/net/url_cache.h"
#include "platform/net/url_session.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace url_cache_test {

using namespace std::chrono_literals;
using plat::URLCache;
using plat::URLRequest;

namespace fs = std::filesystem;

// Formats a time the way HTTP date fields need it. gmtime_r breaks the seconds down in UTC, which
// is what makes the literal "GMT" at the end true; localtime would shift every Expires and
// Last-Modified by the machine's zone. 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

// HTTP dates have whole seconds, so the milliseconds are cut off: 1999 ms gives 1.
std::int64_t nowSeconds() { return plat::Clock::unixMilliseconds() / 1000; }

// Owns a fresh directory for the length of a scope. A cache declared after it in the same scope is
// destroyed first, while its folder still exists.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/net-cache-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        // With an error_code, remove_all reports an ordinary file error here instead of throwing;
        // an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The tests steer one resource, /props/res, through the simulator's JSON state: "version" decides
// its ETag and body, "headers" its caching fields. They then call get() and compare the body,
// fromCache and serverGets() to tell a stored answer from one that took a request.
class URLCacheTest : public test::EnvTest {
protected:
    void SetUp() override {
        // A resource with a version: answers 304 to a matching If-None-Match.
        server->withState([](plat::Json& state) { state["version"] = 1; });
        // The default for tests that set nothing else: fresh for a minute, so a step of 61 s makes
        // the entry stale.
        setAnswerHeaders({{"Cache-Control", "max-age=60"}});
        server->route("props", "GET", "/res", [](const opsim::SimRequest& request, plat::Json& state) {
            // The double quotes belong to the ETag: version 1 gives "v1" with the quotes, and the
            // client has to send them back unchanged for the comparison below to match.
            const std::string etag = "\"v" + std::to_string(state["version"].get<int>()) + "\"";
            opsim::SimReply reply;
            reply.headers = {{"ETag", etag}};
            for (const auto& field : state["headers"]) {
                reply.headers.emplace_back(field[0].get<std::string>(), field[1].get<std::string>());
            }
            // A request without If-None-Match gives an empty optional, which never equals the
            // ETag, so a first load falls through to the full answer.
            if (request.header("If-None-Match") == etag) {
                // No body goes with the 304; the text a caller then sees can only come from its
                // stored entry.
                reply.status = 304;
                return reply;
            }
            // The language sent is echoed, so that the Vary test can see which request an answer
            // was made for.
            reply.body = "{\"version\":" + std::to_string(state["version"].get<int>()) + ",\"lang\":\"" +
                         request.header("Accept-Language").value_or("") + "\"}";
            return reply;
        });
        server->route("props", "POST", "/res", [](const opsim::SimRequest&, plat::Json& state) {
            // A POST changes the resource, so a GET answered with the old version afterwards must
            // have come from an entry that should have gone.
            state["version"] = state["version"].get<int>() + 1;
            return opsim::SimReply::json({{"code", 200}});
        });
        // 1 MiB of memory and a disk capacity of 0; the tests that need the disk tier install
        // their own cache. Each test starts with a new one, so no entry is carried over.
        useCache(std::make_shared<URLCache>(1024 * 1024, 0, ""));
    }

    void TearDown() override {
        // Runs before the members are destroyed, so whatever the cancelled tasks still deliver is
        // handled while server and cache exist.
        session->invalidateAndCancel();
        env.runUntilIdle();
    }

    // The header fields every answer of /props/res carries (besides its ETag).
    void setAnswerHeaders(const plat::HTTPHeaders& fields) {
        server->withState([&](plat::Json& state) {
            // Starts from an empty list, so a call replaces the earlier fields; calling it with {}
            // leaves the ETag alone on the answer.
            state["headers"] = plat::Json::array();
            for (const auto& [k, v] : fields)
                state["headers"].push_back({k, v});
        });
    }

    // The session gets its cache through the configuration it is created with, so a new cache
    // needs a new session too. The server and its request log stay, and serverGets() goes on
    // counting across the change.
    void useCache(std::shared_ptr<URLCache> c) {
        cache = std::move(c);
        plat::URLSessionConfiguration configuration;
        configuration.cache = cache;
        session = plat::URLSession::create(configuration, "cache-test");
    }

    // Turns the asynchronous send into a plain call: it drives the environment until the
    // completion has stored a result, then returns a copy.
    plat::URLResult get(URLRequest request) {
        struct Box {
            std::mutex mutex;
            std::optional<plat::URLResult> result;
        };
        // Shared with the completion, which keeps the box alive even if it runs after this
        // function has given up waiting and returned.
        auto box = std::make_shared<Box>();
        session->send(std::move(request), [box](plat::URLResult r) {
            std::lock_guard lock(box->mutex);
            box->result = std::move(r);
        });
        EXPECT_TRUE(env.runUntil([&] {
            std::lock_guard lock(box->mutex);
            return box->result.has_value();
        }));
        std::lock_guard lock(box->mutex);
        return *box->result;
    }
    plat::URLResult get() { return get(URLRequest(server.url("/props/res"))); }

    // Counts the GETs that reached the server, those answered with a 304 included, so a
    // revalidation costs one just as a full load does. POSTs are left out. The const_cast is
    // needed to get at the log from a const method.
    std::size_t serverGets() const {
        std::size_t n = 0;
        for (const auto& r : const_cast<test::OperatorSimServer&>(server)->requests())
            n += r.method == "GET";
        return n;
    }

    // Declared first and so destroyed last, after the session that talks to it.
    test::OperatorSimServer server;
    std::shared_ptr<URLCache> cache;
    std::shared_ptr<plat::URLSession> session;
};

TEST_F(URLCacheTest, FreshEntryIsAnsweredWithoutTheNetwork) {
    const auto first = get();
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first.response->fromCache);
    const auto second = get();
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.response->fromCache);
    EXPECT_EQ(second.response->statusCode, 200);
    EXPECT_EQ(second.response->body, first.response->body);
    // Two answers but one GET: the second never left the client.
    EXPECT_EQ(serverGets(), 1u);
}

TEST_F(URLCacheTest, StaleEntryIsRevalidatedAndRefreshed) {
    ASSERT_TRUE(get().ok());
    // One second beyond max-age=60.
    env.advance(61s);
    const auto revalidated = get();
    ASSERT_TRUE(revalidated.ok());
    // The server answered 304, but the caller sees the stored 200 and its body; the revalidation
    // stays hidden.
    EXPECT_EQ(revalidated.response->statusCode, 200);
    EXPECT_EQ(revalidated.response->body, "{\"version\":1,\"lang\":\"\"}");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"v1\"");
    // The 304 made the entry fresh for another minute.
    ASSERT_TRUE(get().ok());
    // Still two: had the 304 not renewed the entry, the get() above would have been a third
    // request.
    EXPECT_EQ(serverGets(), 2u);
}

TEST_F(URLCacheTest, ChangedResourceReplacesTheEntry) {
    ASSERT_TRUE(get().ok());
    // The ETag becomes "v2", so the "v1" the client offers after 61 s no longer matches and a full
    // answer comes back.
    server->withState([](plat::Json& state) { state["version"] = 2; });
    env.advance(61s);
    const auto changed = get();
    ASSERT_TRUE(changed.ok());
    EXPECT_FALSE(changed.response->fromCache);
    EXPECT_EQ(changed.response->body, "{\"version\":2,\"lang\":\"\"}");
    // This one is served from the replaced entry, which the count of two GETs below confirms.
    EXPECT_EQ(get().response->body, "{\"version\":2,\"lang\":\"\"}");
    EXPECT_EQ(serverGets(), 2u);
}

TEST_F(URLCacheTest, CacheControlOfAnswerAndRequest) {
    struct Case {
        const char* name;
        plat::HTTPHeaders answer;
        plat::HTTPHeaders request;
        plat::URLCachePolicy policy;
        std::size_t expectedGets;  // of three requests in a row
    } cases[] = {
        {"max-age", {{"Cache-Control", "max-age=60"}}, {}, plat::URLCachePolicy::UseProtocolCachePolicy, 1},
        {"no-store", {{"Cache-Control", "no-store, max-age=60"}}, {}, plat::URLCachePolicy::UseProtocolCachePolicy, 3},
        {"no-cache revalidates each use",
         {{"Cache-Control", "no-cache"}},
         {},
         plat::URLCachePolicy::UseProtocolCachePolicy,
         3},
        {"request no-cache",
         {{"Cache-Control", "max-age=60"}},
         {{"Cache-Control", "no-cache"}},
         plat::URLCachePolicy::UseProtocolCachePolicy,
         3},
        {"request no-store",
         {{"Cache-Control", "max-age=60"}},
         {{"Cache-Control", "no-store"}},
         plat::URLCachePolicy::UseProtocolCachePolicy,
         3},
        {"reload ignoring the cache",
         {{"Cache-Control", "max-age=60"}},
         {},
         plat::URLCachePolicy::ReloadIgnoringLocalCacheData,
         3},
        {"no freshness at all", {}, {}, plat::URLCachePolicy::UseProtocolCachePolicy, 3},
        {"stale data allowed", {{"Cache-Control", "max-age=0"}}, {}, plat::URLCachePolicy::ReturnCacheDataElseLoad, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cache and log are emptied for each row, so its first request is a first load and the
        // count covers this row alone.
        cache->removeAllCachedResponses();
        server->clearRequests();
        setAnswerHeaders(c.answer);
        std::vector<std::string> bodies;
        for (int i = 0; i < 3; ++i) {
            URLRequest request(server.url("/props/res"));
            request.headers = c.request;
            request.cachePolicy = c.policy;
            const auto result = get(request);
            ASSERT_TRUE(result.ok());
            // Also holds for a request that was settled by a 304.
            EXPECT_EQ(result.response->statusCode, 200);
            bodies.push_back(result.response->body);
        }
        // Three GETs mean that each request reached the server, not that each was loaded in full:
        // "no-cache" and "no-store" both count 3, since a 304 is counted too.
        EXPECT_EQ(serverGets(), c.expectedGets);
        EXPECT_EQ(bodies[2], bodies[0]);
    }
}

TEST_F(URLCacheTest, UnsafeMethodDropsTheEntry) {
    ASSERT_TRUE(get().ok());
    URLRequest post(server.url("/props/res"), "POST");
    // Raises the version to 2 while the stored entry is still well within its minute, so the new
    // body below can only be explained by the entry having been dropped.
    ASSERT_TRUE(get(post).ok());
    const auto after = get();
    EXPECT_FALSE(after.response->fromCache);
    EXPECT_EQ(after.response->body, "{\"version\":2,\"lang\":\"\"}");
}

TEST_F(URLCacheTest, VaryKeepsAnswersApart) {
    setAnswerHeaders({{"Cache-Control", "max-age=60"}, {"Vary", "Accept-Language"}});
    URLRequest zh(server.url("/props/res"));
    zh.setValue("zh", "Accept-Language");
    URLRequest en(server.url("/props/res"));
    en.setValue("en", "Accept-Language");
    EXPECT_EQ(get(zh).response->body, "{\"version\":1,\"lang\":\"zh\"}");
    // Same address and still fresh, but stored for "zh", so it must not be used and a second GET
    // goes out.
    EXPECT_EQ(get(en).response->body, "{\"version\":1,\"lang\":\"en\"}");
    EXPECT_EQ(serverGets(), 2u);
    // The stored answer is for "en" now; "en" is answered from it.
    EXPECT_TRUE(get(en).response->fromCache);
    EXPECT_EQ(serverGets(), 2u);
}

TEST_F(URLCacheTest, DontLoadAnswersFromTheCacheOrFails) {
    URLRequest request(server.url("/props/res"));
    request.cachePolicy = plat::URLCachePolicy::ReturnCacheDataDontLoad;
    const auto missing = get(request);
    ASSERT_FALSE(missing.ok());
    // With nothing stored the policy ends in an error and not in a load; the one GET counted at
    // the end is the plain get() below.
    EXPECT_EQ(missing.error->code, plat::URLErrorCode::ResourceUnavailable);
    ASSERT_TRUE(get().ok());
    env.advance(1h);  // stale, but this policy takes it anyway
    const auto stored = get(request);
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(stored.response->fromCache);
    EXPECT_EQ(serverGets(), 1u);
}

// Each row stores an answer and looks it up around the end of its lifetime. Age is taken off
// max-age (60 - 20 = 40). Without an explicit lifetime it is a tenth of the time since
// Last-Modified, 1000 / 10 = 100 s, but at most a day: 10,000,000 / 10 would be 1,000,000 s and is
// held to 86,400.
TEST_F(URLCacheTest, LifetimeTable) {
    // Stored directly; the answer's own Date is "now" on the virtual clock.
    struct Case {
        const char* name;
        plat::HTTPHeaders answer;
        int freshUntil;  // seconds after storing; -1: never fresh
    } cases[] = {
        {"max-age", {{"Cache-Control", "max-age=60"}}, 60},
        {"Age counts", {{"Cache-Control", "max-age=60"}, {"Age", "20"}}, 40},
        {"max-age beats Expires", {{"Cache-Control", "public, max-age=10"}, {"Expires", "+3600"}}, 10},
        {"Expires", {{"Expires", "+120"}}, 120},
        {"Expires in the past", {{"Expires", "-10"}}, -1},
        {"unreadable Expires", {{"Expires", "0"}}, -1},
        {"a tenth since Last-Modified", {{"Last-Modified", "-1000"}}, 100},
        {"at most a day since Last-Modified", {{"Last-Modified", "-10000000"}}, 86400},
        {"no-cache", {{"Cache-Control", "max-age=60, no-cache"}}, -1},
        {"unreadable max-age", {{"Cache-Control", "max-age=soon"}}, -1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each row, because the rows before it have moved the clock on.
        const std::int64_t now = nowSeconds();
        plat::URLResponse response;
        response.statusCode = 200;
        response.body = "x";
        response.headers = {{"Date", httpDate(now)}};
        for (const auto& [k, v] : c.answer) {
            // A signed number in these two fields is an offset from now, so "+120" becomes the
            // date two minutes ahead. "0" is passed on as it stands, to remain a value that is no
            // date.
            const bool relative = (k == "Expires" || k == "Last-Modified") && v != "0";
            response.headers.emplace_back(k, relative ? httpDate(now + std::stoll(v)) : v);
        }
        // An address of its own for each row, so no lookup can find an earlier row's entry.
        URLRequest request("http://cache.test/" + std::to_string(i++));
        cache->storeCachedResponse(response, request);
        const auto freshnessAfter = [&](int seconds) {
            env.advanceTo(env.now() + std::chrono::seconds(seconds));
            return cache->lookup(request).freshness;
        };
        // Kept so that the second probe is measured from the time of storing; added to the first
        // it would land at 59 + 61 s.
        const plat::TimePoint start = env.now();
        if (c.freshUntil < 0) {
            EXPECT_EQ(cache->lookup(request).freshness, URLCache::Freshness::Stale);
        } else {
            // The probes are a second either side of the end, 59 s and 61 s for a lifetime of 60;
            // what happens at exactly 60 s is left open.
            EXPECT_EQ(freshnessAfter(c.freshUntil - 1), URLCache::Freshness::Fresh);
            env.advanceTo(start + std::chrono::seconds(c.freshUntil + 1));
            EXPECT_EQ(cache->lookup(request).freshness, URLCache::Freshness::Stale);
        }
    }
}

TEST_F(URLCacheTest, MemoryAndDiskStayWithinTheirCapacity) {
    TempDir dir;
    URLCache small(200 * 1024, 400 * 1024, dir.path.string());
    plat::URLResponse response;
    response.statusCode = 200;
    response.headers = {{"Cache-Control", "max-age=600"}};
    response.body.assign(9 * 1024, 'b');  // under 5% of the memory tier
    // 100 bodies of 9 KiB are 900 KiB, more than both tiers together hold, so entries have to be
    // evicted on the way. The limits are checked after every store, not just at the end.
    for (int i = 0; i < 100; ++i) {
        small.storeCachedResponse(response, URLRequest("http://cache.test/item/" + std::to_string(i)));
        EXPECT_LE(small.currentMemoryUsage(), small.memoryCapacity());
        EXPECT_LE(small.currentDiskUsage(), small.diskCapacity());
    }
    small.flush();
    EXPECT_TRUE(small.cachedResponse(URLRequest("http://cache.test/item/99")).has_value());
    // The oldest entry gave way to newer ones, while the newest above is still there.
    EXPECT_FALSE(small.cachedResponse(URLRequest("http://cache.test/item/0")).has_value());
    // Adds up the real files, so the limit does not rest on the cache's own account of its usage.
    std::uintmax_t onDisk = 0;
    for (const auto& f : fs::directory_iterator(dir.path))
        onDisk += f.file_size();
    EXPECT_LE(onDisk, small.diskCapacity());

    // Too large for either tier: not stored at all.
    response.body.assign(100 * 1024, 'L');
    // 100 KiB would fit into both capacities, 200 and 400 KiB, so what turns it away is a limit
    // per entry and not a full tier.
    small.storeCachedResponse(response, URLRequest("http://cache.test/large"));
    EXPECT_FALSE(small.cachedResponse(URLRequest("http://cache.test/large")).has_value());
}

TEST_F(URLCacheTest, DiskEntriesOutliveTheCacheAndDamagedOnesAreDropped) {
    TempDir dir;
    // A memory capacity of 0 leaves the disk as the tier to answer from.
    useCache(std::make_shared<URLCache>(0, 1024 * 1024, dir.path.string()));
    ASSERT_TRUE(get().ok());
    cache->flush();

    // A second cache on the same folder knows nothing but what the first one wrote there.
    useCache(std::make_shared<URLCache>(0, 1024 * 1024, dir.path.string()));
    const auto reopened = get();
    ASSERT_TRUE(reopened.ok());
    EXPECT_TRUE(reopened.response->fromCache);
    EXPECT_EQ(serverGets(), 1u);

    // Cut every entry short: they read as misses and go.
    for (const auto& f : fs::directory_iterator(dir.path))
        fs::resize_file(f.path(), fs::file_size(f.path()) - 3);
    // Opened again after the files were cut, so the damage is met by a cache that has not read
    // them before.
    useCache(std::make_shared<URLCache>(0, 1024 * 1024, dir.path.string()));
    const auto damaged = get();
    ASSERT_TRUE(damaged.ok());
    EXPECT_FALSE(damaged.response->fromCache);
    EXPECT_EQ(serverGets(), 2u);
}

TEST_F(URLCacheTest, RelativeDiskPathGoesUnderTheXdgCacheFolder) {
    TempDir dir;
    const char* old = getenv("XDG_CACHE_HOME");
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CACHE_HOME", dir.path.c_str(), 1);
    {
        // In a scope of its own, so the cache is gone before the variable is put back and the
        // folder removed.
        URLCache product(4194304, 33554432, "nsurlcache");
        EXPECT_EQ(product.diskPath(), dir.path / "gameclient" / "nsurlcache");
        EXPECT_TRUE(fs::is_directory(product.diskPath()));
        EXPECT_EQ(product.memoryCapacity(), 4194304u);
        EXPECT_EQ(product.diskCapacity(), 33554432u);
    }
    // The pointer is only compared with null here, which tells a variable that was not set from
    // one that was; the former is removed again.
    if (old != nullptr) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

TEST_F(URLCacheTest, SharedCacheCanBeReplaced) {
    auto installed = std::make_shared<URLCache>(4194304, 0, "");
    URLCache::setShared(installed);
    EXPECT_EQ(URLCache::shared(), installed);
    // Null does not leave the process without a shared cache: shared() then gives another one. It
    // also takes this test's cache out of use for the tests after it.
    URLCache::setShared(nullptr);
    EXPECT_NE(URLCache::shared(), nullptr);
    EXPECT_NE(URLCache::shared(), installed);
}

}  // namespace url_cache_test
