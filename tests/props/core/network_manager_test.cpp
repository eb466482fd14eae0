// The props transport against the simulator on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/net/url_session.h"
#include "props/core/network_manager.h"
#include "props_server.h"
#include "support/operator_sim_fixture.h"
#include "support/props_world.h"
#include "support/test_env.h"

namespace network_manager_test {

// Records the overlay calls; every call must come on the main queue.
class RecordingOverlay final : public KXJHOverlay {
public:
    void showProgress() override { record("show"); }
    void dismissProgress() override { record("hide"); }
    void showErrorToast(const std::string& text) override { record("toast " + text); }
    // Returns a copy made under the lock, so a test can compare the list while another thread may
    // still be recording.
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Latches to false on the first call from another queue and is never set back, so a single
    // check at the end of a test covers all the overlay calls before it.
    bool allOnMain = true;

private:
    // Reduces each overlay call to one string, so a whole sequence compares as a plain list. A
    // toast keeps its text after the word, as in "toast 次数不足".
    void record(std::string e) {
        if (!plat::DispatchQueue::main().isCurrent()) allOnMain = false;
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

class PropsTransportTest : public test::EnvTest {
protected:
    void SetUp() override {
        KXJHOverlay::install(overlay_);
        KXJHNetworkManager::setIdentity("p9", "DEVICE-CODE");
        KXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "props-test"));
        // The simulator takes the service name and the path apart: this route is what the tests
        // request as /props/getprop/daymenu.
        sim_->route("props", "POST", "/getprop/daymenu", [](const opsim::SimRequest&, opsim::Json&) {
            return opsim::SimReply::json({{"code", 200}, {"msg", "ok"}, {"data", {{"n", 1}}}});
        });
        sim_->route("props", "POST", "/getprop/bug", [](const opsim::SimRequest&, opsim::Json&) {
            // The 400 is a code inside the JSON body, not an HTTP status, so the transport has to
            // read the body to notice it.
            return opsim::SimReply::json({{"code", 400}, {"msg", "次数不足"}, {"data", nullptr}});
        });
        // Fails to be a normal reply in two ways, an HTTP status of 500 and a body that does not
        // parse as JSON.
        sim_->route("props", "GET", "/echo", [](const opsim::SimRequest&, opsim::Json&) {
            return opsim::SimReply::text("not json", "text/html", 500);
        });
    }

    // Collects the end of one request. The callbacks hold a reference to it, so it must outlive
    // the request, and they may run on another thread than the test. The atomic done is therefore
    // stored last: once the test reads it as true, the plain members written before it are visible
    // too.
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<bool> onMain{false};
        plat::Json reply;
        std::optional<std::string> failure;
        bool failed = false;
    };
    KXJHNetworkManager::Success succeed(Outcome& o) {
        return [&o](const plat::Json& reply) {
            o.reply = reply;
            o.onMain = plat::DispatchQueue::main().isCurrent();
            o.done = true;
        };
    }
    // Sets failed apart from failure, because a failure may come without a text: status 401, for
    // one, maps to none.
    KXJHNetworkManager::Failure fail(Outcome& o) {
        return [&o](const std::optional<std::string>& text) {
            o.failure = text;
            o.failed = true;
            o.onMain = plat::DispatchQueue::main().isCurrent();
            o.done = true;
        };
    }
    // Waits for the completion first and then drains what is left, so overlay calls that are
    // queued behind the completion are recorded before a test looks at events(). ASSERT_TRUE
    // leaves only this helper on a timeout, not the calling test.
    void wait(Outcome& o) {
        ASSERT_TRUE(env.runUntil([&] { return o.done.load(); }, std::chrono::seconds(30), "transport completion"));
        env.runUntilIdle();
    }

    test::OperatorSimServer sim_;
    std::shared_ptr<RecordingOverlay> overlay_ = std::make_shared<RecordingOverlay>();
    test::PropsWorld world_;
};

TEST_F(PropsTransportTest, IdentityHeadersOnGetAndPost) {
    // The requests run one after the other, each waited for, so the simulator's list has the GET
    // at index 0 and the POST at index 1.
    Outcome get, post;
    KXJHNetworkManager::getWithURL(sim_.url("/props/boot/redlist"), {{"game_id", "1"}}, succeed(get), fail(get));
    wait(get);
    KXJHNetworkManager::PostWithURL(sim_.url("/props/getprop/daymenu"), {{"menu_id", "3"}}, succeed(post), fail(post));
    wait(post);
    const auto requests = sim_->requests();
    // Must stop the test on a mismatch: the loop below would check nothing on an empty list, and
    // requests[1] needs two entries.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(r.header("gameId"), KXJHDataFormat::KXJHGetGameID());
        EXPECT_EQ(r.header("platformId"), "p9");
        EXPECT_EQ(r.header("osType"), "2");
        EXPECT_EQ(r.header("deviceName"), KXJHDataFormat::getCurrentDeviceModel());
        EXPECT_EQ(r.header("sdkVersion"), "2.3.0");
        EXPECT_EQ(r.header("devicesInfo"), "DEVICE-CODE");
        // Empty values are not sent: the bundle identifier comes from the main bundle's Info.plist.
        const auto info = plat::Bundle::mainBundle().plistResource("Info");
        const auto package = info ? plat::stringAt(*info, "CFBundleIdentifier") : std::nullopt;
        if (package && !package->empty()) {
            EXPECT_EQ(r.header("packageName"), package);
        }
    }
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(get.onMain);    // GET completions on the main queue
    EXPECT_FALSE(post.onMain);  // POST completions on the loader's delegate queue
    EXPECT_EQ(post.reply["data"]["n"], 1);
    EXPECT_TRUE(overlay_->allOnMain);
}

TEST_F(PropsTransportTest, ValuesArriveUnchangedInBodyAndQuery) {
    // Each character here breaks if it is sent unescaped: "&" would start a new parameter, "+"
    // would decode to a space, and the lone "%" of "100%" has no hex digits after it.
    const plat::Json params = {{"a", "x&y=z+1 中文"}, {"b", "100%"}};
    Outcome get, post;
    KXJHNetworkManager::getWithURL(sim_.url("/props/boot/redlist"), params, succeed(get), fail(get));
    wait(get);
    KXJHNetworkManager::PostWithURL(sim_.url("/props/getprop/daymenu"), params, succeed(post), fail(post));
    wait(post);
    for (const auto& r : sim_->requests()) {
        EXPECT_EQ(r.param("a"), "x&y=z+1 中文");
        EXPECT_EQ(r.param("b"), "100%");
    }
    // Null and an empty object both mean no parameters and give an empty string.
    EXPECT_EQ(KXJHNetworkManager::dealWithParam(nullptr), "");
    EXPECT_EQ(KXJHNetworkManager::dealWithParam(plat::Json::object()), "");
}

TEST_F(PropsTransportTest, OverlayOnlyOutsideTheQuietPaths) {
    Outcome quiet;
    KXJHNetworkManager::getWithURL(sim_.url("/props/boot/redlist"), nullptr, succeed(quiet), fail(quiet));
    wait(quiet);
    // No "show" was recorded for /boot/redlist, yet "hide" was, so the two calls do not come in
    // pairs.
    EXPECT_EQ(overlay_->events(), std::vector<std::string>{"hide"});  // dismissal is unconditional

    Outcome loud;
    KXJHNetworkManager::PostWithURL(sim_.url("/props/getprop/daymenu"), {{"k", "v"}}, succeed(loud), fail(loud));
    wait(loud);
    // The recorder is not cleared between requests: the first "hide" is from the quiet one, and
    // the "show" and "hide" after it are from the POST.
    EXPECT_EQ(overlay_->events(), (std::vector<std::string>{"hide", "show", "hide"}));
    for (const char* path : {"/report/online", "/boot/level", "/crash/index", "/report/boot", "/newmenu/index",
                             "/shop/gift", "/shop/index", "/boot/redlist"}) {
        // The query after the path must not spoil the match.
        EXPECT_FALSE(KXJHNetworkManager::showsOverlay(std::string("https://h/x") + path + "?a=1")) << path;
    }
    // Ends in "online" like the quiet /report/online, so the last path segment alone does not make
    // a request quiet.
    EXPECT_TRUE(KXJHNetworkManager::showsOverlay("https://h/getprop/online"));
}

TEST_F(PropsTransportTest, Code400ShowsTheMessageAndStillSucceeds) {
    Outcome o;
    KXJHNetworkManager::PostWithURL(sim_.url("/props/getprop/bug"), {{"k", "v"}}, succeed(o), fail(o));
    wait(o);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.reply["code"], 400);
    const auto events = overlay_->events();
    // Searches for the toast instead of comparing the whole list, which leaves its place between
    // "show" and "hide" open.
    EXPECT_NE(std::find(events.begin(), events.end(), "toast 次数不足"), events.end());
}

TEST_F(PropsTransportTest, BodiesThatAreNotJsonReachSuccessAsNull) {
    Outcome o;
    KXJHNetworkManager::getWithURL(sim_.url("/props/echo"), nullptr, succeed(o), fail(o));
    wait(o);
    EXPECT_FALSE(o.failed);
    // Null is also what reply starts as. It is the finished wait together with failed being false
    // that shows the success callback ran.
    EXPECT_TRUE(o.reply.is_null());
}

TEST_F(PropsTransportTest, TransportFailuresGiveTheirTexts) {
    test::RefusedPort refused;
    Outcome get, post;
    KXJHNetworkManager::getWithURL(refused.url("/props/report/boot"), nullptr, succeed(get), fail(get));
    wait(get);
    KXJHNetworkManager::PostWithURL(refused.url("/props/getprop/daymenu"), {{"a", "1"}}, succeed(post), fail(post));
    wait(post);
    EXPECT_EQ(get.failure, "服务器连接失败！");
    EXPECT_EQ(post.failure, "服务器连接失败！");
    EXPECT_TRUE(get.onMain);

    // The function takes transport errors and HTTP statuses alike: -1001 is the URL loading
    // system's timeout. 500 has a text of its own, 401 has none, and 404 gets the general one.
    EXPECT_EQ(KXJHNetworkManager::showErrorInfoWithStatusCode(-1001), "网络请求超时，请稍后重试！");
    EXPECT_EQ(KXJHNetworkManager::showErrorInfoWithStatusCode(500), "服务器异常！");
    EXPECT_EQ(KXJHNetworkManager::showErrorInfoWithStatusCode(401), std::nullopt);
    EXPECT_EQ(KXJHNetworkManager::showErrorInfoWithStatusCode(404), "网络请求发生未知错误，请稍后再试！");
}

}  // namespace network_manager_test
