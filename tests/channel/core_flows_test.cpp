// The channel core's flows with doubles for the transport, the account adapter, the props façade
// and the host: sign-in with its consent gate and answers, the role report, the order's checks,
// signature and routing with the pay results, sign-out, the mall openers and the age badge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "platform/crypto/md5.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/channel_doubles.h"
#include "support/channel_world.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
// Fixed so that the text copied from the sign-in alert can be compared exactly.
constexpr const char* kDeviceCode = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// The application asks its delegate for the window. `showWindow` replaces `mainWindow` each time,
// so the same delegate can serve several windows in one test.
struct HostDelegate final : plat::ApplicationDelegate {
    std::shared_ptr<plat::Window> window() const override { return mainWindow; }
    std::shared_ptr<plat::Window> mainWindow;
};

// Builds a server reply with a numeric code. A reply whose `data` is null is still a reply; an
// answer that is not JSON at all is written in these tests as a bare `nullptr`, and the core
// treats the two differently.
plat::Json reply(int code, plat::Json data, const std::string& msg = "success") {
    return plat::Json{{"code", code}, {"msg", msg}, {"data", std::move(data)}};
}

// Several values are there to be replaced in the report: "page-user" gives way to the signed-in
// user, and "(null)", "金币" and "" in the three number fields each become "1". The empty `describe`
// is sent as it is.
const char* kRoleText = R"json({"super_user_id":"page-user","service_id":"s1","service_name":"一区","role_id":"r1",
    "role_name":"侠客","role_level":"30","power_value":"(null)","describe":"","money":"金币","experience":""})json";

// The server and role fields name someone other than the reported role, so a test sees at once if
// the order takes them from the page's text. The "(null)" remark is sent as an empty string.
std::string orderText(const std::string& cp = "cp1", const std::string& good = "钻石") {
    return plat::writeJsonPretty(plat::Json{{"good_id", "g1"},
                                            {"good_name", good},
                                            {"game_order_sn", cp},
                                            {"money", "6"},
                                            {"service_id", "other-server"},
                                            {"service_name", "二区"},
                                            {"role_id", "other-role"},
                                            {"role_name", "别人"},
                                            {"remark", "(null)"}});
}

// Each test gets a core with a listener, a window and recording doubles, but no sign-in or role
// report. Tests add those with `signIn`, `reportRole` and `order`, in that order, because an order
// needs the reported role and a report needs the user.
class CoreFlowsTest : public test::EnvTest {
protected:
    void SetUp() override {
        KXJHUUID::setDeviceCodeForTesting(kDeviceCode);
        dir_ = tmp_.path();
        const char* old = std::getenv("GAME_RESOURCES_DIR");
        // Copied into a string before the variable is changed, since the pointer from `getenv` may
        // not survive the `setenv` that follows.
        savedResources_ = old ? old : "";
        ::setenv("GAME_RESOURCES_DIR", dir_.c_str(), 1);
        // Images still come from the test resources, while the property list comes from the
        // temporary directory, where a test can rewrite it.
        plat::Image::setResourceRoot(test::resourcesDir());
        writePlist("");
        // Stored defaults live in the temporary directory too, so consent given in one test is not
        // found by the next.
        plat::UserDefaults::resetForTesting(dir_ / "defaults.plist");

        SKXJHChannelSettings settings{"http://channel.test", "http://game.test/zone/kexo.php", kKey};
        settings.noticeBaseURL = "http://notice.test";
        settings.privacyBaseURL = "http://policy.test";
        SKXJHChannelSettings::setForTesting(settings);
        SKXJHTool::setTransport(transport);
        KXJHOverlay::install(overlay);
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(props);
        // The presenters keep the callbacks instead of showing anything, and a test plays the user
        // by calling them when it chooses.
        ZIRCoreEntity::setConsentPresenter(
            [this](const std::string& content, auto sure, auto cancel, auto privacy, auto user) {
                consents.push_back({content, sure, cancel, privacy, user});
            });
        ZIRCoreEntity::setPayPresenter([this](const std::string& name, const std::string& money, const std::string& id,
                                              std::function<void(const std::string&)> done) {
            sheets.push_back({name, money, id, std::move(done)});
        });
        ZIRCoreEntity::setAgeNoticePresenter([this](const plat::Json& data) { ageNotices.push_back(data); });
        ZIRCoreEntity::setEnterGamePresenter([this](const std::string& platformId, auto enter) {
            choosers.push_back({platformId, enter});
        });

        // A window with a root controller has to be in place before the tests, because alerts are
        // presented on that controller and the age badge is added to its view.
        showWindow();
        core = ZIRCoreEntity::sharedInstance();
        // Set by hand because the launch step, which fills it in otherwise, is not run here.
        core->platform_id = "256";
        // Besides registering the host, this makes the core the delegate of the adapter and the
        // props double. Without it, `reportSignIn` and `reportPay` on the adapter would not reach
        // the core.
        core->kxjh_setStartLoginListener(host);
    }
    void TearDown() override {
        core.reset();
        plat::Image::setResourceRoot("");
        plat::UserDefaults::resetForTesting();
        ::setenv("GAME_RESOURCES_DIR", savedResources_.c_str(), 1);
    }
    // Takes the bounds of the current screen, so a test that changes the interface profile calls
    // this again afterwards.
    void showWindow() {
        appDelegate->mainWindow = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        root = std::make_shared<plat::ViewController>();
        appDelegate->mainWindow->setRootViewController(root);
        plat::Application::shared().setDelegate(appDelegate);
        appDelegate->mainWindow->makeKeyAndVisible();
    }
    void writePlist(const std::string& extra) {
        // Rewrites the whole file, so keys from an earlier call are gone and `game_id` is back.
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the core reads it.
        std::ofstream(dir_ / "KXJHPLIST.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>game_id</key><string>1001</string>" << extra << "</dict></plist>";
    }
    // The account service reports a sign-in; the channel server answers `answer`.
    void signIn(const plat::Json& answer = reply(200, {{"super_user_id", "SU1"}, {"token", "channel-token-1"}})) {
        // The answer is sent only after the core has posted to "/login/index". A failed `ASSERT`
        // inside a helper leaves the helper, not the test, so the lines after the call still run.
        adapter->reportSignIn("account-sign", "player", "1717243200");
        env.runUntilIdle();
        ASSERT_EQ(transport->last().url, "http://channel.test/login/index");
        transport->answerLast(answer);
        env.runUntilIdle();
    }
    // Waits out the report's one-second guard at the end, so the caller can report again or go on
    // to an order at once.
    void reportRole(const plat::Json& answer = reply(200, {{"role_id", "CR7"}})) {
        const std::size_t before = transport->count();
        core->kxjh_superRoleUpdate(kRoleText);
        env.runUntilIdle();
        ASSERT_EQ(transport->count(), before + 1);
        transport->answerLast(answer);
        env.runUntilIdle();
        env.advance(std::chrono::seconds(1));
    }
    // Posts an order and answers it; false when nothing was posted.
    bool order(const std::string& text, const plat::Json& answer) {
        // The count tells whether the order was posted. Both ways out move the clock one second,
        // so a refused order does not leave the guard closed for the next one.
        const std::size_t before = transport->count();
        core->kxjh_superOrder(text);
        env.runUntilIdle();
        if (transport->count() != before + 1) {
            env.advance(std::chrono::seconds(1));  // past the guard
            return false;
        }
        transport->answerLast(answer);
        env.runUntilIdle();
        env.advance(std::chrono::seconds(1));
        return true;
    }
    // Gives null when nothing is presented, and also when what is presented is not an alert.
    std::shared_ptr<plat::AlertController> presentedAlert() {
        return std::dynamic_pointer_cast<plat::AlertController>(root->presentedViewController());
    }
    // An alert must be on screen. Action 0 copies the device code and action 1 cancels; the second
    // that follows lets the alert go before the next one is expected.
    void dismissAlert(std::size_t action) {
        presentedAlert()->performAction(action);
        env.advance(std::chrono::seconds(1));
    }

    struct Consent {
        std::string content;
        std::function<void()> sure, cancel, privacy, user;
    };
    // `done` takes "1" for paid and "0" for not paid. It also keeps the purchase open: dropping
    // the record without calling it is how a test closes the sheet with no result.
    struct Sheet {
        std::string name, money, orderId;
        std::function<void(const std::string&)> done;
    };
    // `enter` takes the token first and the user id second.
    struct Chooser {
        std::string platformId;
        std::function<void(const std::string&, const std::string&)> enter;
    };

    std::shared_ptr<test::FakeChannelTransport> transport = std::make_shared<test::FakeChannelTransport>();
    std::shared_ptr<test::RecordingLightChannel> adapter = std::make_shared<test::RecordingLightChannel>();
    std::shared_ptr<test::RecordingPropsSDK> props = std::make_shared<test::RecordingPropsSDK>();
    std::shared_ptr<test::RecordingCoreHost> host = std::make_shared<test::RecordingCoreHost>();
    std::shared_ptr<test::RecordingOverlay> overlay = std::make_shared<test::RecordingOverlay>();
    std::shared_ptr<HostDelegate> appDelegate = std::make_shared<HostDelegate>();
    std::shared_ptr<plat::ViewController> root;
    std::shared_ptr<ZIRCoreEntity> core;
    std::vector<Consent> consents;
    std::vector<Sheet> sheets;
    std::vector<plat::Json> ageNotices;
    std::vector<Chooser> choosers;
    test::TempDir tmp_;
    fs::path dir_;
    std::string savedResources_;
    test::ChannelWorld world_;
};

// ---- Sign-in -------------------------------------------------------------------------------------

TEST_F(CoreFlowsTest, ConsentGateAsksOnceWhenConfiguredAndLinksOpenThePolicyPages) {
    struct Case {
        const char* name;
        const char* plist;
        bool stored;
        bool dialog;
    };
    // The setting counts as on both as the text "1" and as the number 1. Text "0" and a missing
    // key behave alike: sign-in goes straight to the adapter, whatever was stored.
    const Case cases[] = {
        {"privacy 1, not agreed", "<key>privacy</key><string>1</string>", false, true},
        {"privacy 1 as a number", "<key>privacy</key><integer>1</integer>", false, true},
        {"privacy 1, agreed before", "<key>privacy</key><string>1</string>", true, false},
        {"privacy 0", "<key>privacy</key><string>0</string>", false, false},
        {"no privacy key", "", false, false},
    };
    for (const auto& c : cases) {
        consents.clear();
        adapter->events.clear();
        writePlist(c.plist);
        // Storing a null clears what an earlier case left, so "not agreed" means no stored answer.
        ASSERT_TRUE(plat::UserDefaults::standardUserDefaults().setObject("kKXJHServiceShow",
                                                                         c.stored ? plat::Json("1") : plat::Json()));
        core->kxjh_lightLoginStart();
        env.runUntilIdle();
        EXPECT_EQ(consents.size(), c.dialog ? 1u : 0u) << c.name;
        EXPECT_EQ(adapter->events, c.dialog ? std::vector<std::string>{} : std::vector<std::string>{"login"}) << c.name;
        // Sign-in has a three-second guard, and without this wait the next case's start would be
        // dropped.
        env.advance(std::chrono::seconds(3));
    }

    writePlist("<key>privacy</key><string>1</string>");
    ASSERT_TRUE(plat::UserDefaults::standardUserDefaults().removeObjectForKey("kKXJHServiceShow"));
    consents.clear();
    adapter->events.clear();
    core->kxjh_lightLoginStart();
    ASSERT_EQ(consents.size(), 1u);
    // `rfind` with start 0 looks at the beginning only, so this is a test for a prefix.
    EXPECT_EQ(consents[0].content.rfind("感谢您信任并选择本游戏。\n我们非常重视", 0), 0u);
    consents[0].privacy();
    consents[0].user();
    // Both links combine the policy address with the game id from the property list and the core's
    // platform id, and they differ only in `type`. Opening them is not consent: the adapter has
    // still heard nothing.
    EXPECT_EQ(
        plat::Application::shared().openedURLs(),
        (std::vector<std::string>{"http://policy.test/gamePrivacy/index.html?gameId=1001&platformId=256&type=privacy",
                                  "http://policy.test/gamePrivacy/index.html?gameId=1001&platformId=256&type=user"}));
    EXPECT_TRUE(adapter->events.empty());
    // Agreeing stores "1" and carries on with the same sign-in. It happens within three seconds of
    // the start, so the continuation must not go through the guard again, or it would be dropped.
    consents[0].sure();
    env.runUntilIdle();
    EXPECT_EQ(adapter->events, std::vector<std::string>{"login"});
    EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("kKXJHServiceShow"), "1");
    env.advance(std::chrono::seconds(3));
    // The stored "1" answers for the player this time, so the number of dialogs stays at 1 while
    // the adapter hears a second "login".
    core->kxjh_lightLoginStart();
    env.runUntilIdle();
    EXPECT_EQ(consents.size(), 1u);
    EXPECT_EQ(adapter->events, (std::vector<std::string>{"login", "login"}));
}

TEST_F(CoreFlowsTest, RefusingConsentEndsTheProcessWithStatusOne) {
    std::vector<int> exits;
    // Takes the place of the real exit, which would end the test run, and records the status. It
    // refers to a local of this test.
    plat::Application::shared().setExitHandler([&](int code) { exits.push_back(code); });
    writePlist("<key>privacy</key><string>1</string>");
    core->kxjh_lightLoginStart();
    ASSERT_EQ(consents.size(), 1u);
    consents[0].cancel();
    env.runUntilIdle();
    EXPECT_EQ(exits, std::vector<int>{1});
    // Counts "login" rather than expecting an empty list, because registering the listener in
    // `SetUp` has already recorded "setDelegate".
    EXPECT_EQ(std::count(adapter->events.begin(), adapter->events.end(), "login"), 0);
    EXPECT_FALSE(plat::UserDefaults::standardUserDefaults().stringForKey("kKXJHServiceShow").has_value());
}

TEST_F(CoreFlowsTest, SignInAnswersReachTheHostOnlyWhenUsable) {
    // The clock is set before the sign-in, since the birthday sent to the host is worked out from
    // it when the answer is handled.
    env.setWallClockUnixSeconds(1740830400);  // 2025-03-01 12:00 UTC: the birthday is 2005-12-31
    adapter->reportSignIn("account-sign", "player", "(null)");
    env.runUntilIdle();
    ASSERT_EQ(transport->count(), 1u);
    EXPECT_EQ(transport->call(0).url, "http://channel.test/login/index");
    // The adapter's first two values travel as `token` and `uid`. The third, "(null)" here, is not
    // sent at all.
    EXPECT_EQ(transport->call(0).params, (plat::Json{{"game_id", "1001"},
                                                     {"token", "account-sign"},
                                                     {"platform_id", "256"},
                                                     {"uid", "player"},
                                                     {"channel_code", ""},
                                                     {"os_type", "2"}}));
    transport->answer(0, reply(200, {{"super_user_id", "SU1"}, {"token", "channel-token-1"}}));
    env.runUntilIdle();
    ASSERT_EQ(host->names(), std::vector<std::string>{"login"});
    // The token passed to the host is the channel server's, not the "account-sign" that the
    // adapter reported.
    EXPECT_EQ(host->reports[0].value, (plat::Json{{"channel_id", "256"},
                                                  {"super_user_id", "SU1"},
                                                  {"token", "channel-token-1"},
                                                  {"auth", "1"},
                                                  {"birthday", "2005-12-31"}}));
    EXPECT_EQ(core->super_user_id, "SU1");
    EXPECT_EQ(root->presentedViewController(), nullptr);

    struct Case {
        const char* name;
        plat::Json answer;
        const char* alert;
    };
    // The first three come with code 200 but lack something the host needs, and get the core's
    // fixed text. A refusal shows the server's own message, and an answer that is not JSON gets a
    // general one.
    const Case cases[] = {
        {"token of five characters", reply(200, {{"super_user_id", "SU2"}, {"token", "12345"}}),
         ZIRCoreEntity::kUnusableSignInText},
        {"no token", reply(200, {{"super_user_id", "SU2"}}), ZIRCoreEntity::kUnusableSignInText},
        {"no user", reply(200, {{"token", "channel-token-2"}}), ZIRCoreEntity::kUnusableSignInText},
        {"refused", reply(500, nullptr, "账号已被冻结"), "账号已被冻结"},
        {"not json", nullptr, "登录失败，请稍后重试"},
    };
    // An unusable answer replaces `loginResponse`, even with null, but leaves the user and the
    // host alone. SU1, signed in before the loop, must therefore still be there after each case.
    for (const auto& c : cases) {
        signIn(c.answer);
        EXPECT_EQ(host->names(), std::vector<std::string>{"login"}) << c.name;
        EXPECT_EQ(core->super_user_id, "SU1") << c.name;  // the page keeps SU1 too
        EXPECT_EQ(core->loginResponse, c.answer) << c.name;
        auto alert = presentedAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_FALSE(alert->alertTitle().has_value());
        EXPECT_EQ(alert->message(), c.alert) << c.name;
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "复制设备码");
        EXPECT_EQ(alert->actions()[1]->title(), "取消");
        dismissAlert(1);
        EXPECT_FALSE(plat::Pasteboard::general().string().has_value());
    }

    // The counterpart of the cancelled alerts above, after which the pasteboard was still empty.
    signIn(reply(403, nullptr, "设备异常"));
    dismissAlert(0);
    EXPECT_EQ(plat::Pasteboard::general().string(), kDeviceCode);

    adapter->reportSignIn("s", "u", "t");
    env.runUntilIdle();
    // A request that fails in the transport ends silently here, with neither an alert nor a
    // report. That differs from an answer that is not JSON, which does raise an alert.
    transport->fail(transport->count() - 1);
    env.runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(host->names(), std::vector<std::string>{"login"});
}

TEST_F(CoreFlowsTest, BirthdayIsNineteenYearsTwoMonthsAndADayBack) {
    struct Case {
        std::int64_t now;
        const char* birthday;
    };
    // The steps run in the order years, months, day. 2025-03-01 goes to 2006-03-01, then
    // 2006-01-01, then 2005-12-31. When the month is too short the day is cut to its last one
    // before the day is taken off: 30 April 2005 becomes 28 February, then the 27th.
    const Case cases[] = {
        {1717243200, "2005-03-31"},  // 2024-06-01: 1 April less a day
        {1740830400, "2005-12-31"},  // 2025-03-01: into the last day of the earlier year
        {1714478400, "2005-02-27"},  // 2024-04-30: 28 February 2005 (no 29th) less a day
    };
    for (const auto& c : cases) {
        env.setWallClockUnixSeconds(c.now);
        EXPECT_EQ(ZIRCoreEntity::birthday(), c.birthday) << c.now;
    }
    EXPECT_EQ(ZIRCoreEntity::getTimeFromTimestamp("1717243200"), "2024-06-01");
}

TEST_F(CoreFlowsTest, ServerEntryCheckAnswersOneOrZero) {
    // The server id is checked first, then its name, then the sign-in, and each call stops at its
    // first fault with one toast and no request. A single space counts as empty.
    core->kxjh_canEnterGameWithServiceID("", "一区");
    core->kxjh_canEnterGameWithServiceID("s1", " ");
    core->kxjh_canEnterGameWithServiceID("s1", "一区");  // not signed in
    env.runUntilIdle();
    EXPECT_EQ(overlay->toasts(), (std::vector<std::string>{"区服ID为空", "区服名为空", "未检测到您的登录信息"}));
    EXPECT_EQ(transport->count(), 0u);

    signIn();
    // The check has no guard, so the two calls need no wait between them. The host gets "1" or "0"
    // as plain text; the server's message goes to a toast and not to the host.
    for (const auto& [answer, expected] : std::vector<std::pair<plat::Json, std::string>>{
             {reply(200, nullptr), "1"}, {reply(500, nullptr, "区服维护中"), "0"}}) {
        core->kxjh_canEnterGameWithServiceID("s1", "一区");
        EXPECT_EQ(transport->last().url, "http://channel.test/login/enter");
        EXPECT_EQ(transport->last().params,
                  (plat::Json{
                      {"game_id", "1001"}, {"super_user_id", "SU1"}, {"service_id", "s1"}, {"service_name", "一区"}}));
        transport->answerLast(answer);
        env.runUntilIdle();
        ASSERT_FALSE(host->reports.empty());
        EXPECT_EQ(host->reports.back().value, expected);
    }
    ASSERT_FALSE(overlay->toasts().empty());
    EXPECT_EQ(overlay->toasts().back(), "区服维护中");
    core->kxjh_canEnterGameWithServiceID("s1", "一区");
    // A failed request answers "0" as well, so the page is not left waiting for a reply.
    transport->fail(transport->count() - 1);
    env.runUntilIdle();
    EXPECT_EQ(host->reports.back().value, "0");
}

TEST_F(CoreFlowsTest, SubAccountChooserSignsInThePickedCharacter) {
    // The request goes out during the call, so it can be answered without running the queue first.
    core->initSDKByLogin(true);
    transport->answerLast(reply(200, {{"extend_status", "1"}}));
    env.runUntilIdle();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(choosers[0].platformId, "256");
    // The picked character reaches the host as an ordinary "login" report and becomes the core's
    // user, so later reports and orders are signed with SU5.
    choosers[0].enter("sub-token", "SU5");
    env.runUntilIdle();
    ASSERT_EQ(host->names(), std::vector<std::string>{"login"});
    EXPECT_EQ(plat::describeAt(host->reports[0].value, "super_user_id"), "SU5");
    EXPECT_EQ(plat::describeAt(host->reports[0].value, "token"), "sub-token");
    EXPECT_EQ(core->super_user_id, "SU5");
}

// ---- Role report -----------------------------------------------------------------------------------

TEST_F(CoreFlowsTest, RoleReportIsSignedBootsTheMallAndAnswersThePage) {
    // Without a sign-in the report stops at a toast, but it has passed the guard by then. That is
    // why a second has to go by before the real report below.
    core->kxjh_superRoleUpdate(kRoleText);
    env.runUntilIdle();
    EXPECT_EQ(overlay->toasts(), std::vector<std::string>{"未检测到您的登录信息"});
    EXPECT_EQ(transport->count(), 0u);
    env.advance(std::chrono::seconds(1));

    signIn();
    core->kxjh_superRoleUpdate(kRoleText);
    env.runUntilIdle();
    // Held as a copy, so the checks further down still see this request after later ones are sent.
    const auto post = transport->last();
    EXPECT_EQ(post.url, "http://channel.test/role/index");
    // The core draws the nonce itself, so the test reads it back from the request and builds the
    // expected signature from it. Only its length, five characters, is fixed.
    const std::string random = post.params.value("random", "");
    ASSERT_EQ(random.size(), 5u);
    // The user comes from the sign-in, not from the page. The signature covers user, game id,
    // server id, nonce and key; names, level and the other fields are sent unsigned.
    EXPECT_EQ(post.params, (plat::Json{{"super_user_id", "SU1"},
                                       {"game_id", "1001"},
                                       {"service_id", "s1"},
                                       {"service_name", "一区"},
                                       {"role_id", "r1"},
                                       {"role_name", "侠客"},
                                       {"role_level", "30"},
                                       {"power_value", "1"},
                                       {"describe", ""},
                                       {"money", "1"},
                                       {"experience", "1"},
                                       {"random", random},
                                       {"sign", plat::md5Hex("SU11001s1" + random + kKey)},
                                       {"os_type", "2"}}));
    const plat::Json answer = reply(200, {{"role_id", "CR7"}});
    transport->answerLast(answer);
    env.runUntilIdle();

    // The role now has two ids: the game's "r1", which is sent in requests, and the channel's
    // "CR7" from this answer, which is kept as `superrole_id`.
    const auto booted = props->roleList();
    ASSERT_EQ(booted.size(), 1u);
    EXPECT_EQ(booted[0].superrole_id, "CR7");
    EXPECT_EQ(booted[0].super_user_id, "SU1");
    EXPECT_EQ(booted[0].platform_id, "256");
    EXPECT_EQ(booted[0].money, "1");
    ASSERT_EQ(adapter->roles.size(), 1u);
    const auto& info = adapter->roles[0];
    // The account adapter is told the channel's id, not the game's "r1".
    EXPECT_EQ(info.roleId, "CR7");
    EXPECT_EQ(info.roleName, "侠客");
    EXPECT_EQ(info.roleLevel, "30");
    EXPECT_EQ(info.serviceId, "s1");
    EXPECT_EQ(info.serviceName, "一区");
    EXPECT_EQ(info.powerValue, "1");
    EXPECT_EQ(info.params, post.params);
    // The adapter gets the sign-in's answer here, not the answer to this report, which goes to the
    // host instead.
    EXPECT_EQ(info.responseObject, core->loginResponse);
    ASSERT_EQ(host->names(), (std::vector<std::string>{"login", "role"}));
    EXPECT_EQ(host->reports[1].value, answer);
    EXPECT_EQ(core->roleLevel, "30");

    env.advance(std::chrono::seconds(1));
    const plat::Json refused = reply(500, nullptr, "角色异常");
    // A refused report is remembered in `rolesurperdic` and goes no further. The mall is not
    // started again, the page hears nothing, and the role from the last accepted report, with CR7,
    // stays in force for orders.
    core->kxjh_superRoleUpdate(kRoleText);
    transport->answerLast(refused);
    env.runUntilIdle();
    EXPECT_EQ(core->rolesurperdic, refused);
    EXPECT_EQ(props->roleList().size(), 1u);
    EXPECT_EQ(host->names().size(), 2u);
    EXPECT_EQ(core->roleModel->superrole_id, "CR7");
}

// ---- Order ---------------------------------------------------------------------------------------

TEST_F(CoreFlowsTest, OrderChecksStopAtTheFirstBlankFieldWithItsText) {
    EXPECT_FALSE(order(orderText(), reply(200, nullptr)));
    EXPECT_EQ(overlay->toasts(), std::vector<std::string>{"role_id为空"});  // before any role report
    signIn();
    reportRole();
    // `blank` may change the core's state or the order's text, because the checks read the role
    // and user from the core and the goods, order number and amount from the page.
    struct Case {
        const char* toast;
        std::function<void(ZIRCoreEntity&, plat::Json&)> blank;
    };
    // The rows follow the order of the checks. Two of them blank a pair of fields to show which is
    // tested first: the product id before its name, the order number before the amount. Blank
    // covers a missing field, "", spaces, a line break, "(null)" and "NULL".
    const Case cases[] = {
        {"role_id为空", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->role_id = " "; }},
        {"未检测到您的角色信息", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->superrole_id = "(null)"; }},
        {"未检测到您的登录信息", [](ZIRCoreEntity& c, plat::Json&) { c.super_user_id.reset(); }},
        {"商品ID为空",
         [](ZIRCoreEntity&, plat::Json& o) {
             o.erase("good_id");
             o.erase("good_name");
         }},
        {"商品名称为空", [](ZIRCoreEntity&, plat::Json& o) { o["good_name"] = "NULL"; }},
        {"未检测到您的初始化信息", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->platform_id.reset(); }},
        {"订单号为空",
         [](ZIRCoreEntity&, plat::Json& o) {
             o["game_order_sn"] = "";
             o["money"] = "";
         }},
        {"支付金额为空", [](ZIRCoreEntity&, plat::Json& o) { o["money"] = "\n"; }},
        {"区服id为空", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->service_id = ""; }},
        {"区服名称为空", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->service_name = ""; }},
        {"角色名为空", [](ZIRCoreEntity& c, plat::Json&) { c.roleModel->role_name = ""; }},
    };
    // Each case edits the core's own role or user, so both are put back before the next one.
    // Otherwise the first blank role id would stop all the later cases at the same check.
    const auto savedRole = core->roleModel;
    const auto savedUser = core->super_user_id;
    for (const auto& c : cases) {
        overlay->clear();
        core->roleModel = savedRole;
        core->super_user_id = savedUser;
        plat::Json text = *plat::parseJson(orderText());
        c.blank(*core, text);
        // False means that nothing was posted, and the single toast shows that checking stopped at
        // the first fault instead of listing them.
        EXPECT_FALSE(order(plat::writeJsonPretty(text), reply(200, nullptr))) << c.toast;
        EXPECT_EQ(overlay->toasts(), std::vector<std::string>{c.toast});
    }
}

TEST_F(CoreFlowsTest, OrderIsSignedWithTheLastRoleAndPaidOnTheWebSheet) {
    signIn();
    reportRole();
    core->kxjh_superOrder(orderText());
    env.runUntilIdle();
    const auto post = transport->last();
    EXPECT_EQ(post.url, "http://channel.test/order/index");
    const std::string random = post.params.value("random", "");
    // The server and role are the reported ones, not "other-server" and "other-role" from the
    // page. The signed text is "SU1" + "256" + "cp1" + "1001" + nonce + key. `package` is copied
    // from the request, so its value is left open, but the key has to be there.
    EXPECT_EQ(post.params, (plat::Json{{"good_id", "g1"},
                                       {"good_name", "钻石"},
                                       {"game_order_sn", "cp1"},
                                       {"money", "6"},
                                       {"remark", ""},
                                       {"platform_id", "256"},
                                       {"game_id", "1001"},
                                       {"power_value", "1"},
                                       {"service_id", "s1"},
                                       {"service_name", "一区"},
                                       {"role_id", "r1"},
                                       {"role_name", "侠客"},
                                       {"package", post.params.value("package", "")},
                                       {"super_user_id", "SU1"},
                                       {"os_type", "2"},
                                       {"random", random},
                                       {"sign", plat::md5Hex("SU1256cp11001" + random + kKey)}}));
    // `extend_status` picks the payer: 1, as text or number, opens the channel's web sheet, and
    // "0" or no status goes to the account adapter.
    transport->answerLast(reply(200, {{"order_id", "CO1"}, {"extend_status", "1"}}));
    env.runUntilIdle();
    env.advance(std::chrono::seconds(1));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "钻石");
    EXPECT_EQ(sheets[0].money, "6");
    EXPECT_EQ(sheets[0].orderId, "CO1");
    EXPECT_EQ(core->payModel->superOrderID, "CO1");
    EXPECT_TRUE(adapter->orders.empty());

    // While that sheet is open, a second order is refused before any channel order is made.
    EXPECT_FALSE(order(orderText("cp2"), reply(200, {{"order_id", "CO2"}, {"extend_status", 1}})));
    ASSERT_FALSE(overlay->toasts().empty());
    EXPECT_EQ(overlay->toasts().back(), ZIRCoreEntity::kPurchaseBusyText);
    sheets[0].done("1");
    env.runUntilIdle();
    ASSERT_TRUE(order(orderText("cp2"), reply(200, {{"order_id", "CO2"}, {"extend_status", 1}})));
    ASSERT_EQ(sheets.size(), 2u);
    sheets[1].done("0");
    env.runUntilIdle();
    // The first "payFailed" belongs to the order refused while the sheet was open. It has the
    // page's number cp2 but an empty `order_id`, since no channel order was made for it. Then come
    // CO1 paid and CO2 failed.
    ASSERT_EQ(host->names(), (std::vector<std::string>{"login", "role", "payFailed", "paid", "payFailed"}));
    EXPECT_EQ(host->reports[2].value, (plat::Json{{"order_id", ""}, {"cpOrder", "cp2"}}));
    EXPECT_EQ(host->reports[3].value, (plat::Json{{"order_id", "CO1"}, {"cpOrder", "cp1"}}));
    EXPECT_EQ(host->reports[4].value, (plat::Json{{"order_id", "CO2"}, {"cpOrder", "cp2"}}));
    // The mall hears about the payment only; neither of the two failures is passed on to it.
    EXPECT_EQ(props->callList(), (std::vector<std::string>{"role", "paid"}));
}

// A purchase is under way from its order until its sheet lets it go: an order meanwhile, from
// the page or the mall, is refused before the channel order and ends at once; the mall hears
// when its purchase ends, and whether its channel order was lost.
TEST_F(CoreFlowsTest, OnePurchaseAtATimeAndALostChannelOrderIsTold) {
    signIn();
    reportRole();
    auto delegate = props->delegate.lock();
    ASSERT_NE(delegate, nullptr);
    std::vector<std::string> ended;
    // The returned callback keeps its own copy of the name and adds to the shared list, so the
    // list shows whose purchase ended, in which order, and with which flag.
    auto recordEnd = [&](const std::string& name) {
        return [&ended, name](bool lost) { ended.push_back(name + (lost ? " lost" : " ended")); };
    };
    // From here the adapter keeps hold of each purchase it is given, as an open sheet would, until
    // its entry in `orders` is removed.
    adapter->holdPurchases = true;
    delegate->props_order(orderText("mall-1"), recordEnd("mall-1"));
    env.runUntilIdle();
    // Counts mall-1's own request, so an unchanged count later means that no further channel order
    // was sent.
    const std::size_t sent = transport->count();
    // Past the one-second guard, so what stops the next order is the purchase under way and not
    // the guard.
    env.advance(std::chrono::seconds(2));
    core->kxjh_superOrder(orderText("page-1"));  // the channel order is still in flight
    env.runUntilIdle();
    EXPECT_EQ(transport->count(), sent);
    transport->answerLast(reply(200, {{"order_id", "CO1"}, {"extend_status", "0"}}));
    env.runUntilIdle();
    ASSERT_EQ(adapter->orders.size(), 1u);
    env.advance(std::chrono::seconds(2));
    delegate->props_order(orderText("mall-2"), recordEnd("mall-2"));  // the sheet is open
    env.runUntilIdle();
    EXPECT_EQ(transport->count(), sent);
    // The refused order ends at once and not as lost, because there was no channel order to lose.
    // mall-1 is still open and has not been told anything.
    EXPECT_EQ(ended, std::vector<std::string>{"mall-2 ended"});
    ASSERT_FALSE(overlay->toasts().empty());
    EXPECT_EQ(overlay->toasts().back(), ZIRCoreEntity::kPurchaseBusyText);
    adapter->orders.clear();  // the sheet closes
    env.runUntilIdle();
    EXPECT_EQ(ended, (std::vector<std::string>{"mall-2 ended", "mall-1 ended"}));

    // Lost: a transport failure (with its text, or ours), or an answer that is no reply at all.
    struct Loss {
        const char* name;
        std::function<void()> lose;
        const char* told;
    };
    // In all three cases the client cannot know whether the server made the order, so the mall is
    // told "lost" instead of "ended". The transport's own text is shown when it has one; an empty
    // text falls back to the core's.
    const Loss losses[] = {
        {"timed out", [&] { transport->fail(transport->count() - 1, "请求超时"); }, "请求超时"},
        {"no text", [&] { transport->fail(transport->count() - 1, ""); }, ZIRCoreEntity::kOrderFailedText},
        {"not JSON", [&] { transport->answerLast(nullptr); }, ZIRCoreEntity::kOrderFailedText},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        ended.clear();
        env.advance(std::chrono::seconds(2));
        // That this order is posted in each round also shows that the loss before it released its
        // purchase.
        delegate->props_order(orderText("mall-3"), recordEnd("mall-3"));
        env.runUntilIdle();
        loss.lose();
        env.runUntilIdle();
        ASSERT_FALSE(overlay->toasts().empty());
        EXPECT_EQ(overlay->toasts().back(), loss.told);
        EXPECT_EQ(ended, std::vector<std::string>{"mall-3 lost"});
    }
}

TEST_F(CoreFlowsTest, AccountSheetResultsKeepTheIdsOfTheirOwnOrder) {
    signIn();
    reportRole();
    const plat::Json answerA = reply(200, {{"order_id", "CO1"}, {"extend_status", "0"}});
    ASSERT_TRUE(order(orderText("cpA"), answerA));
    ASSERT_EQ(adapter->orders.size(), 1u);
    const auto& info = adapter->orders[0];
    // For the adapter, `gameOrderSn` holds the channel's order id, CO1. The page's own number,
    // cpA, is found only in `params`, the set that was posted.
    EXPECT_EQ(info.gameOrderSn, "CO1");
    EXPECT_EQ(info.goodID, "g1");
    EXPECT_EQ(info.goodName, "钻石");
    EXPECT_EQ(info.payMoney, "6");
    EXPECT_EQ(info.roleId, "CR7");
    EXPECT_EQ(info.roleName, "侠客");
    EXPECT_EQ(info.serviceId, "s1");
    EXPECT_EQ(info.serviceName, "一区");
    EXPECT_EQ(info.powerValue, "1");
    EXPECT_EQ(info.remark, "");
    EXPECT_EQ(info.responseObject, answerA);
    EXPECT_EQ(plat::describeAt(info.params, "game_order_sn"), "cpA");

    // A later order, paid elsewhere, must not lend its ids to A's result.
    ASSERT_TRUE(order(orderText("cpB"), reply(200, {{"order_id", "CO2"}, {"extend_status", "1"}})));
    sheets.clear();  // its channel sheet closes unpaid
    // A report without an id belongs to the order that went to the account sheet. The latest order
    // is CO2, but it was paid on the web sheet, so the result is CO1's.
    adapter->reportPay(true);
    env.runUntilIdle();
    ASSERT_EQ(host->reports.back().name, "paid");
    EXPECT_EQ(host->reports.back().value, (plat::Json{{"order_id", "CO1"}, {"cpOrder", "cpA"}}));

    // Reports naming their order find it; "extend_status" missing routes to the account sheet too.
    ASSERT_TRUE(order(orderText("cpC"), reply(200, {{"order_id", "CO3"}})));
    ASSERT_TRUE(order(orderText("cpD"), reply(200, {{"order_id", "CO4"}, {"extend_status", "0"}})));
    adapter->reportPay(false, "CO3");
    adapter->reportPay(true, "CO4");
    adapter->reportPay(true, "CO9");  // unknown: dropped
    env.runUntilIdle();
    const auto& r = host->reports;
    // Login, role, CO1 paid, CO3 failed and CO4 paid make five. CO9 matches no open order, so it
    // adds nothing for the host or the mall.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[3].name, "payFailed");
    EXPECT_EQ(r[3].value, (plat::Json{{"order_id", "CO3"}, {"cpOrder", "cpC"}}));
    EXPECT_EQ(r[4].name, "paid");
    EXPECT_EQ(r[4].value, (plat::Json{{"order_id", "CO4"}, {"cpOrder", "cpD"}}));
    auto calls = props->callList();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "paid"), 2);
}

TEST_F(CoreFlowsTest, OneSheetsFailuresThenSuccessAllReachThePageAndTheMallHearsOnce) {
    signIn();
    reportRole();
    struct Case {
        const char* name;
        bool namesOrder;  // the reports carry the order id (the adapter's), or none
    };
    // Both ways of finding the order, by its id and as the one on the account sheet, have to
    // follow the same rule about when it is finished.
    for (const Case& c : {Case{"named", true}, Case{"unnamed", false}}) {
        SCOPED_TRACE(c.name);
        host->reports.clear();
        // The host's reports are cleared for each case but the mall's calls run on, so the mall is
        // checked by the difference from this count.
        const auto before = props->callList();
        const auto paidBefore = std::count(before.begin(), before.end(), "paid");
        ASSERT_TRUE(order(orderText("cpA"), reply(200, {{"order_id", "CO1"}, {"extend_status", "0"}})));
        const std::string id = c.namesOrder ? "CO1" : "";
        // A failure leaves the order open, since the player may try again on the same sheet, and
        // the first success closes it. Four reports therefore give the page three results and the
        // mall one.
        for (bool paid : {false, false, true, true})
            adapter->reportPay(paid, id);
        env.runUntilIdle();
        const plat::Json ids{{"order_id", "CO1"}, {"cpOrder", "cpA"}};
        std::vector<std::string> names;
        for (const auto& r : host->reports) {
            names.push_back(r.name);
            EXPECT_EQ(r.value, ids);
        }
        // The second success has no order left: the sheet has ended.
        EXPECT_EQ(names, (std::vector<std::string>{"payFailed", "payFailed", "paid"}));
        auto calls = props->callList();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "paid") - paidBefore, 1);
    }
}

TEST_F(CoreFlowsTest, RefusedOrdersShowTheirMessageAndAreNotRouted) {
    signIn();
    reportRole();
    struct Case {
        const char* name;
        plat::Json answer;
        std::vector<std::string> toasts;
    };
    // One toast each, also for code 400. A code of 200 is not enough: without an order id there is
    // nothing to pay for, so it is treated as a failed order and `extend_status` is not looked at.
    const Case cases[] = {
        {"refused", reply(500, nullptr, "库存不足"), {"库存不足"}},
        {"400 (the transport shows it as well)", reply(400, nullptr, "参数错误"), {"参数错误"}},
        {"200 without an order id", reply(200, {{"extend_status", "1"}}), {"下单失败，请稍后重试"}},
        {"not json", nullptr, {"下单失败，请稍后重试"}},
    };
    for (const auto& c : cases) {
        overlay->clear();
        // The order is posted in each round, so the refusal before it has let its purchase go;
        // otherwise this one would stop at the busy text.
        ASSERT_TRUE(order(orderText(), c.answer)) << c.name;
        EXPECT_EQ(overlay->toasts(), c.toasts) << c.name;
    }
    core->kxjh_superOrder(orderText());
    transport->fail(transport->count() - 1);
    env.runUntilIdle();
    EXPECT_TRUE(sheets.empty());
    EXPECT_TRUE(adapter->orders.empty());
    // The page gets no "payFailed" for an order the server refused or the transport lost. That
    // differs from an order turned away while another is under way, which does report one.
    EXPECT_EQ(host->names(), (std::vector<std::string>{"login", "role"}));
}

TEST_F(CoreFlowsTest, MallOrdersArePaidLikePageOrders) {
    signIn();
    reportRole();
    auto delegate = props->delegate.lock();
    ASSERT_NE(delegate, nullptr);
    // The mall may pass an empty callback when it does not need to hear how the purchase ends. The
    // order then goes through the same request as the page's.
    delegate->props_order(orderText("mall-1"), {});
    env.runUntilIdle();
    EXPECT_EQ(plat::describeAt(transport->last().params, "game_order_sn"), "mall-1");
    // The text is handed to the host as it came.
    delegate->props_rechargeCallBack("openChargeView");
    ASSERT_FALSE(host->reports.empty());
    EXPECT_EQ(host->reports.back().name, "recharge");
    EXPECT_EQ(host->reports.back().value, "openChargeView");
}

// ---- Sign-out and openers -----------------------------------------------------------------------------

TEST_F(CoreFlowsTest, SignOutClearsTheStateAnswersOnceAndDropsLateAnswers) {
    signIn();
    reportRole();
    core->kxjh_superOrder(orderText());
    env.runUntilIdle();
    // The position of the unanswered request is kept so that it can be answered after the
    // sign-out.
    const std::size_t pendingOrder = transport->count() - 1;
    const plat::Json loginReply = core->loginResponse;

    // The checks follow without running the queue, so clearing the state and telling the adapter,
    // the host and the mall all happen within the call.
    core->kxjh_logout();
    EXPECT_EQ(adapter->events.back(), "logout");
    EXPECT_EQ(host->names(), (std::vector<std::string>{"login", "role", "logout"}));
    EXPECT_EQ(host->reports.back().value, "success");
    EXPECT_EQ(props->callList().back(), "logout");
    EXPECT_FALSE(core->super_user_id || core->roleModel || core->payModel || core->roleLevel);
    // Unlike the user, role, order and level, the last sign-in answer survives the sign-out.
    EXPECT_EQ(core->loginResponse, loginReply);

    // The answer is a good one that would open the web sheet, but its player is gone. It must
    // neither open a sheet nor bring back `payModel`.
    transport->answer(pendingOrder, reply(200, {{"order_id", "CO1"}, {"extend_status", "1"}}));
    env.runUntilIdle();
    EXPECT_TRUE(sheets.empty());
    EXPECT_FALSE(core->payModel);

    // Signing out in the user centre is one answer too.
    adapter->reportSignOut();
    env.runUntilIdle();
    EXPECT_EQ(host->names(), (std::vector<std::string>{"login", "role", "logout", "logout"}));
}

// A player's purchase ends with the player: the next player's order goes out although the last
// one's web pay sheet still holds its purchase, and no result of the last player's orders, from
// the account sheet or the web pay sheet, reaches the next player's page.
TEST_F(CoreFlowsTest, SignOutEndsThePlayersPurchaseAndItsResults) {
    signIn();
    reportRole();
    adapter->holdPurchases = true;
    ASSERT_TRUE(order(orderText("p1-sheet"), reply(200, {{"order_id", "CO0"}, {"extend_status", "0"}})));
    ASSERT_EQ(adapter->orders.size(), 1u);
    // Releasing the purchase lets the next order go out, while CO0 remains known and could still
    // be reported. That leaves player one with two kinds of open result: CO0 on the account sheet
    // and CO1 on the web sheet.
    adapter->orders[0].purchase.reset();  // the account sheet closed; its result may still come
    env.advance(std::chrono::seconds(1));
    ASSERT_TRUE(order(orderText("p1-web"), reply(200, {{"order_id", "CO1"}, {"extend_status", "1"}})));
    env.advance(std::chrono::seconds(1));
    ASSERT_EQ(sheets.size(), 1u);

    core->kxjh_logout();
    signIn();
    reportRole();
    // The sign-out and player two's own login and role report are already counted, so a change
    // from here on can only be a pay result.
    const std::size_t reportsBefore = host->reports.size();
    ASSERT_TRUE(order(orderText("p2"), reply(200, {{"order_id", "CO2"}, {"extend_status", "0"}})))
        << "the next player's order goes out";
    EXPECT_EQ(adapter->orders.back().gameOrderSn, "CO2");

    // CO0 is named exactly and would have been found before the sign-out, so this shows that the
    // sign-out forgot it. The web sheet's late "1" is ignored in the same way.
    adapter->reportPay(true, "CO0");
    sheets[0].done("1");
    env.runUntilIdle();
    EXPECT_EQ(host->reports.size(), reportsBefore) << "player one's orders are told to nobody";
    // Player two's own order is still found and reported, so the sign-out did not simply switch
    // the results off.
    adapter->reportPay(true, "CO2");
    env.runUntilIdle();
    ASSERT_EQ(host->reports.size(), reportsBefore + 1);
    EXPECT_EQ(host->reports.back().name, "paid");
    EXPECT_EQ(plat::describeAt(host->reports.back().value, "order_id"), "CO2");
}

// A channel order still unanswered at the sign-out does not hold the next player's order back.
TEST_F(CoreFlowsTest, AnUnansweredOrderDoesNotOutliveItsPlayer) {
    signIn();
    reportRole();
    core->kxjh_superOrder(orderText("p1"));
    env.runUntilIdle();
    const std::size_t unanswered = transport->count() - 1;
    // Opens the order guard again, so player two's order below can be held back only by a purchase
    // left over from player one.
    env.advance(std::chrono::seconds(1));
    core->kxjh_logout();
    signIn();
    reportRole();
    // Taken after player two's sign-in and role report, which are requests too, so the one added
    // below is the order itself.
    const std::size_t sent = transport->count();
    core->kxjh_superOrder(orderText("p2"));
    env.runUntilIdle();
    ASSERT_EQ(transport->count(), sent + 1);
    EXPECT_EQ(plat::describeAt(transport->last().params, "game_order_sn"), "p2");
    // Player one's order answered late opens nothing for player two.
    transport->answer(unanswered, reply(200, {{"order_id", "CO1"}, {"extend_status", "1"}}));
    env.runUntilIdle();
    EXPECT_TRUE(sheets.empty());
}

TEST_F(CoreFlowsTest, MallOpenersReachThePropsFacadeBehindTheirGuards) {
    core->kxjh_openGmShop();
    core->kxjh_openGmShop();
    // The hall and the discount page open straight after the gift shop, so each opener has a guard
    // of its own and only the repeated gift call is dropped.
    core->kxjh_openResourceStore();
    core->kxjh_openSuperDiscount();
    env.advance(std::chrono::seconds(2));
    core->kxjh_openGmShop();
    EXPECT_EQ(props->callList(), (std::vector<std::string>{"gift", "hall", "discount", "gift"}));
}

// ---- Age badge -----------------------------------------------------------------------------------------

TEST_F(CoreFlowsTest, AgeBadgeIsPlacedFromTheConfigurationAndGoesAtTheRoleReport) {
    struct Case {
        const char* name;
        const char* age;
        const char* position;  // nullptr: no key
        plat::InterfaceOrientation orientation;
        const char* system;
        bool shown;
        const char* image;
        double x, y;  // in units of the factor, plus insets (below)
    };
    // 414 × 896 screen: both factors are 414 / 375; landscape safe area left 44, right 44.
    const double f = 414.0 / 375.0;
    using O = plat::InterfaceOrientation;
    // `position` is "side,height": side 0 is left, 1 or 2 is right, and the height is scaled by f
    // = 1.104. The badge is 35 × 1.104 = 38.64 wide, so right in landscape gives 896 − 38.64 − 44
    // − 2 = 811.36. System 10.3 gets no inset, giving 855.36. Ages other than 8 and 12 use the
    // "age16" image here, and a position without exactly one comma shows nothing.
    const Case cases[] = {
        {"left, landscape", "8", "0,100", O::LandscapeRight, "14.0", true, "age8", 44, 100 * f},
        {"right, landscape", "12", "1,100", O::LandscapeLeft, "14.0", true, "age12", 896 - 35 * f - 44 - 2, 100 * f},
        {"right, portrait", "16", "2, 30", O::Portrait, "14.0", true, "age16", 414 - 35 * f - 2, 30 * f},
        {"older system", "18", "1,7", O::LandscapeRight, "10.3", true, "age16", 896 - 35 * f - 2, 7 * f},
        {"no number", "", "0,abc", O::Portrait, "14.0", true, "age16", 0, 0},
        {"no comma", "8", "0", O::Portrait, "14.0", false, nullptr, 0, 0},
        {"two commas", "8", "0,1,2", O::Portrait, "14.0", false, nullptr, 0, 0},
        {"no position", "8", nullptr, O::Portrait, "14.0", false, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        plat::InterfaceProfile profile;
        profile.portraitSize = {414, 896};
        profile.safeAreaPortrait = {44, 0, 34, 0};
        profile.safeAreaLandscape = {0, 44, 21, 44};
        profile.orientation = c.orientation;
        profile.systemVersion = c.system;
        // Has to come before `showWindow`, which sizes the window from the screen that this
        // profile describes.
        plat::Application::shared().setInterfaceProfile(profile);
        showWindow();
        std::string plist = std::string("<key>age</key><string>") + c.age + "</string>";
        if (c.position) plist += std::string("<key>position</key><string>") + c.position + "</string>";
        writePlist(plist);
        // The core keeps one badge and reuses it, so it is taken out of the view first. Otherwise
        // a case that should show nothing could find the badge of the case before it.
        core->ageBtn()->removeFromSuperview();
        core->kxjh_lightLoginStart();
        const auto& badge = core->ageBtn();
        ASSERT_EQ(badge->superview() == root->view(), c.shown) << c.name;
        // Done before the early `continue`, so cases without a badge also leave the sign-in guard
        // open for the next one.
        env.advance(std::chrono::seconds(3));
        if (!c.shown) continue;
        // The last subview is drawn on top, so the badge is not covered by the root view's other
        // content.
        EXPECT_EQ(root->view()->subviews().back(), badge) << c.name;
        const plat::Rect frame = badge->frame();
        EXPECT_NEAR(frame.origin.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(frame.origin.y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(frame.size.width, 35 * f, 1e-9) << c.name;
        EXPECT_NEAR(frame.size.height, 55 * f, 1e-9) << c.name;
        auto image = badge->backgroundImageForState(plat::control_state::Normal);
        ASSERT_NE(image, nullptr) << c.name;
        // The "@" ends the compared name just before the scale suffix, so the image must be "age8"
        // itself and not a longer name that begins the same way.
        EXPECT_EQ(fs::path(image->source()).filename().string().rfind(std::string(c.image) + "@", 0), 0u)
            << c.name << " " << image->source();
    }

    // Every role report takes the badge away, also one its guard then drops.
    core->kxjh_superRoleUpdate("{}");
    // This property list has no `age` key at all; the position alone is enough to bring the badge
    // back.
    writePlist("<key>position</key><string>0,10</string>");
    env.advance(std::chrono::seconds(3));
    core->kxjh_lightLoginStart();
    ASSERT_NE(core->ageBtn()->superview(), nullptr);
    core->kxjh_superRoleUpdate("{}");
    EXPECT_EQ(core->ageBtn()->superview(), nullptr);
    // Sign-out leaves it.
    env.advance(std::chrono::seconds(3));
    // Puts the badge back after the role report removed it, so the check that follows is about the
    // sign-out alone.
    core->kxjh_lightLoginStart();
    core->kxjh_logout();
    EXPECT_NE(core->ageBtn()->superview(), nullptr);
}

}  // namespace
