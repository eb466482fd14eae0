// Answers that come after their player signed out act on nothing. The client runs as the program
// starts it (every real service, a recording page) against the simulator; one answer a signed-in
// player's screen or service waits for is held, the page logs out, player two signs in and reports
// a role, and then the held answer comes: player two's page, screens and stores stay as they were,
// and nothing goes out for player one under anyone's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/core/account_session.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/core/tn_login_api.h"
#include "account/core/tn_pay_api.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/helper/tn_game_over_view.h"
#include "account/pay/tn_new_pay_vc.h"
#include "account_server.h"
#include "app/game_client.h"
#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/popups/pay_view.h"
#include "kit/json_transport.h"
#include "platform/foundation/service_slot.h"
#include "platform/net/url_session.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "props/core/props_settings.h"
#include "props/core/tool.h"
#include "props/sdk/props_sdk.h"
#include "props/windows/gift_windows.h"
#include "support/account_world.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/recording_web_view.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/test_paths.h"
#include "support/ui_driver.h"

namespace late_answers_test {

constexpr auto kPatience = std::chrono::seconds(60);

std::string roleText(const std::string& name) {
    return "{\"action\":\"uploadGameRoleInfo\",\"data\":{\"role_id\":\"R-" + name + "\",\"role_name\":\"" + name +
           "\",\"role_level\":\"12\",\"service_id\":\"1\",\"service_name\":\"一区\",\"power_value\":\"3200\"}}";
}

// The page's "pay" for the game's order `cpOrder`.
std::string payText(const std::string& cpOrder) {
    return "{\"action\":\"pay\",\"data\":{\"money\":\"6\",\"good_id\":\"gem60\",\"good_name\":\"60元宝\","
           "\"game_order_sn\":\"" +
           cpOrder +
           "\",\"role_id\":\"10001\",\"role_name\":\"青龙\",\"service_id\":\"1\",\"service_name\":\"一区\","
           "\"remark\":\"r\"}}";
}

class SignedInClient;

// One answer a signed-in player waits for: the path the simulator holds, and how player one's
// program comes to ask for it once signed in with a role (none: the sign-in or the role report
// itself is held).
struct Row {
    const char* name;
    const char* heldPath;
    std::function<void(SignedInClient&)> ask;
};

// The client started against the simulator, with two players' accounts.
class SignedInClient : public test::EnvTest {
public:
    void SetUp() override {
        // The demo world: the mall's activities and the role report's pop-ups.
        ASSERT_TRUE(sim->loadScenarioFile(std::filesystem::path(test::scenariosDir()) / "default.json"));
        // A held answer is held while the clock moves on; the transports' real time-outs must not
        // end it first on a crowded machine.
        NetWorkManager::setTimeoutForTesting(std::chrono::seconds(120));
        KXJHJsonTransport::setTimeoutForTesting(std::chrono::seconds(120));
        KXJHUUID::setDeviceCodeForTesting("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        SKXJHChannelSettings channel{sim.url("/channel"), sim.url("/zone/kexo.php"), "k"};
        channel.noticeBaseURL = sim.url("/channel");
        SKXJHChannelSettings::setForTesting(channel);
        auto props = KXJHPropsSettings::current();
        props.serverBaseURL = sim.url("/props");
        KXJHPropsSettings::setForTesting(props);
        ASSERT_TRUE(account_.writeGameIds());
        auto settings = AccountSettings::load();
        ASSERT_TRUE(settings.ok());
        settings->baseAddress = sim->baseURL("account") + std::string(opsim::kAccountBasePath);
        AccountSettings::setCurrentForTesting(settings.value());
        sim->withState([](plat::Json& state) {
            state["channel"]["signKey"] = "k";
            state["channel"]["order"] = {{"extend_status", "0"}};
            for (const char* player : {"player01", "player02"}) {
                state["account"]["accounts"][player] = {{"password", "pass1234"}, {"ptb", 500}};
            }
            return 0;
        });
        plat::Animator::setCompletesImmediately(true);
        gameClientLaunch();
        env.advance(plat::seconds(3));  // the launch hold, then the channel core's start
        page = engine.lastView();
        ASSERT_TRUE(page);
    }
    void TearDown() override {
        plat::net_testing::countUncountedTransfers();
        plat::net_testing::setUncountedTransfers("");
        NetWorkManager::setTimeoutForTesting(std::nullopt);
        KXJHJsonTransport::setTimeoutForTesting(std::nullopt);
        sim->releaseHeldAnswers();
        env.runUntilIdle();
        plat::Animator::setCompletesImmediately(false);
        plat::resetAllServicesForTesting();
        KXPropsSDK::resetForTesting();
        KXJHPropsSettings::resetForTesting();
    }

    test::TestEnv& clock() { return env; }
    void post(const std::string& message) { ASSERT_TRUE(page->postMessage("eventComplete", message)); }
    std::vector<std::string> pageCalls() const { return page->evaluatedScripts(); }
    std::size_t pageCallsSaying(const std::string& action) const {
        const auto calls = pageCalls();
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& s) {
            return s.find("\\\"action\\\":\\\"" + action + "\\\"") != std::string::npos ||
                   s.find("\"action\":\"" + action + "\"") != std::string::npos;
        }));
    }
    void waitFor(const std::function<bool()>& done, const char* what) {
        ASSERT_TRUE(env.runUntil(done, kPatience, what));
    }

    // What the account's sign-in window does with a sign-in answer, then the channel's
    // "/login/index" with the account's token, as the account adapter hands it over.
    void signIn(const std::string& player) {
        auto store = ShareVale::sharedInstance();
        TNAccountSession::signedIn(player);
        store->setUserName(player);
        store->setLoginStyle(1);
        ZIRCoreEntity::sharedInstance()->kxjhChannel_LightGetChannelLoginCallBack(
            {{"token", "account-token-" + player}, {"uid", player}});
    }
    void signInAndReport(const std::string& player, const std::string& roleName, bool wait = true) {
        const std::size_t logins = pageCallsSaying("loginNotify");
        signIn(player);
        if (!wait) return;
        waitFor([&] { return pageCallsSaying("loginNotify") > logins; }, "loginNotify");
        const std::size_t roles = pageCallsSaying("uploadGameRoleInfo");
        post(roleText(roleName));
        waitFor([&] { return pageCallsSaying("uploadGameRoleInfo") > roles; }, "role answer");
        env.advance(plat::seconds(2));
    }
    // The next request to `path` is answered only when the test lets it go; meanwhile the
    // environment does not wait for it.
    void hold(const std::string& path) {
        opsim::Fault held = opsim::Fault::heldAnswer(path);
        held.times = 1;
        sim->addFault(held);
        plat::net_testing::setUncountedTransfers(path.substr(path.find('/', 1)));
    }
    // The held request reached the server (real time: the environment does not wait for it);
    // every later transfer counts again.
    void waitForHeld() {
        env.runUntilIdle();
        ASSERT_TRUE(sim->waitForHeldAnswers(1, std::chrono::seconds(60))) << "the held request";
        plat::net_testing::setUncountedTransfers("");
    }

    // Everything of player two's a late answer of player one's could change.
    struct Seen {
        std::vector<std::string> page;
        std::string superUserId, role, accountUser, propsRole;
        std::size_t gameOverCovers = 0, paySheets = 0, giftWindows = 0;
        std::vector<std::string> texts;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() {
        Seen s;
        s.page = pageCalls();
        auto core = ZIRCoreEntity::sharedInstance();
        s.superUserId = core->super_user_id.value_or("");
        s.role = core->roleModel ? core->roleModel->role_name.value_or("") : "";
        s.accountUser = ShareVale::sharedInstance()->userName().value_or("");
        auto role = KXJHTool::sharedInstance().roleinfo;
        s.propsRole = role ? role->role_name.value_or("") : "";
        s.gameOverCovers = ui.findAllOfClass<TNGameOverView>().size();
        s.paySheets = ui.findByText("立即支付") ? 1 : 0;
        s.giftWindows = ui.findAllOfClass<KXJHGiftFrameView>().size();
        // Toasts and alerts (countdowns of the pop-ups move on by themselves).
        for (const auto& hud : ui.findAllOfClass<plat::ProgressHUD>())
            if (test::UiDriver::isVisible(*hud)) s.texts.push_back("toast");
        for (const auto& label : ui.findAllOfClass<plat::Label>()) {
            const std::string text = label->text();
            if (test::UiDriver::isVisible(*label) && text.find_first_of("0123456789") == std::string::npos)
                s.texts.push_back(text);
        }
        std::sort(s.texts.begin(), s.texts.end());
        return s;
    }

    // Requests that carry player one (the channel user, the account name, the role) or spend.
    std::vector<std::string> forPlayerOne(std::size_t from) {
        std::vector<std::string> out;
        const auto requests = sim->requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            const auto& r = requests[i];
            std::string carried = r.route;
            for (const auto& [k, v] : r.params)
                carried += "|" + v;
            if (r.part == "account") {
                const auto read = opsim::readAccountRequest(r);
                carried += "|" + plat::writeJsonCompact(read.params);
            }
            const bool spends =
                r.route.find("order") != std::string::npos || r.route.find("Ttbpay") != std::string::npos;
            if (spends || carried.find("player01") != std::string::npos || carried.find("青龙") != std::string::npos ||
                carried.find(playerOneChannelId) != std::string::npos) {
                out.push_back(r.path);
            }
        }
        return out;
    }

    // The program's picture and URL caches; made first, gone last.
    test::ScopedCacheHome cacheHome_;
    test::OperatorSimServer sim;
    test::RecordingWebViewFactory engine;
    test::UiDriver ui;
    std::shared_ptr<test::RecordingWebView> page;
    const std::string playerOneChannelId = "10001";
    test::AccountWorld account_;
    test::ChannelWorld world_;
};

class LateAnswers : public SignedInClient, public ::testing::WithParamInterface<Row> {};

// Account request sets asked with blocks that must never hear: what the identity form and the user
// centre's lists do with an answer is theirs; after the sign-out there is nobody to do it for.
std::shared_ptr<std::vector<std::string>> gHeard = std::make_shared<std::vector<std::string>>();

TEST_P(LateAnswers, AnAnswerAfterSignOutActsOnNothing) {
    const Row& row = GetParam();
    gHeard->clear();
    const std::string path = row.heldPath;
    const bool signInHeld = path == "/channel/login/index";
    const bool roleHeld = path == "/channel/role/index";
    if (signInHeld) {
        hold(path);
        signInAndReport("player01", "青龙", false);
    } else if (roleHeld) {
        signInAndReport("player01", "青龙", false);
        waitFor([&] { return pageCallsSaying("loginNotify") == 1; }, "loginNotify");
        hold(path);
        post(roleText("青龙"));
    } else {
        signInAndReport("player01", "青龙");
        hold(path);
        row.ask(*this);
    }
    waitForHeld();
    env.advance(plat::seconds(2));  // the page actions' re-entry guards

    post("{\"action\":\"logout\"}");
    env.runUntilIdle();
    signInAndReport("player02", "白虎");
    env.advance(plat::seconds(5));
    const Seen before = seen();
    ASSERT_EQ(before.superUserId, "10002");
    ASSERT_EQ(before.role, "白虎");
    const std::size_t sent = sim->requests().size();

    plat::net_testing::countUncountedTransfers();
    sim->releaseHeldAnswers();
    // The answer crosses the loader and the main queue (the environment waits for it now), then
    // every timer it could have started runs out.
    env.runUntilIdle();
    const Seen atOnce = seen();
    env.advance(plat::seconds(10));
    const Seen later = seen();

    for (const Seen* after : {&atOnce, &later}) {
        SCOPED_TRACE(after == &atOnce ? "as the answer comes" : "10 s later");
        EXPECT_EQ(after->page, before.page) << "player two's page hears nothing of player one";
        EXPECT_EQ(after->superUserId, before.superUserId);
        EXPECT_EQ(after->role, before.role);
        EXPECT_EQ(after->accountUser, "player02");
        EXPECT_EQ(after->propsRole, before.propsRole);
        EXPECT_EQ(after->gameOverCovers, 0u) << "no play-time lock over player two's game";
        EXPECT_EQ(after->paySheets, 0u);
        EXPECT_EQ(after->giftWindows, before.giftWindows);
    }
    EXPECT_EQ(atOnce.texts, before.texts) << "no toast, alert or screen of player one";
    EXPECT_EQ(forPlayerOne(sent), std::vector<std::string>{}) << "nothing goes out for player one";
    EXPECT_EQ(*gHeard, std::vector<std::string>{});
}

void recordAccount(const char* what) { gHeard->push_back(what); }
// The page asks to pay: the channel's order, then the account's pay ways.
void askToPay(SignedInClient& t) { t.post(payText("CP-LATE")); }

const Row kRows[] = {
    {"SignIn", "/channel/login/index", {}},
    {"RoleReport", "/channel/role/index", {}},
    {"Heartbeat", "/account/sdkapicoupon2/login/setTime",
     [](SignedInClient& t) {
         DWOHelperBtn::sharedInstance()->startTimer();
         t.clock().advance(plat::seconds(121));
     }},
    {"PlayTimeLock", "/account/sdkapicoupon2/login/setTime",
     [](SignedInClient& t) {
         t.sim->withState([](plat::Json& state) {
             // Player one's play time is used up: the answer would lock the game.
             state["account"]["accounts"]["player01"]["limitSeconds"] = 120;
             state["account"]["accounts"]["player01"]["onlineSeconds"] = 120;
             return 0;
         });
         DWOHelperBtn::sharedInstance()->startTimer();
         t.clock().advance(plat::seconds(121));
     }},
    {"Identity", "/account/sdkapicoupon2/login/idcheck",
     [](SignedInClient&) {
         TNLoginAPI::postRealNameToServerWithRealName(
             "张三", "110101199003070011", [](auto) { recordAccount("identity answer"); },
             [](auto) { recordAccount("identity failure"); });
     }},
    {"PayOrder", "/channel/order/index", askToPay},
    {"PayWays", "/account/sdkapicoupon2/pay/getPayWayios", askToPay},
    {"MallOrder", "/props/neworder/index",
     [](SignedInClient& t) {
         t.post("{\"action\":\"openStore\"}");
         std::shared_ptr<KXJHGiftFrameView> window;
         t.waitFor(
             [&] {
                 auto all = t.ui.findAllOfClass<KXJHGiftFrameView>();
                 window = all.empty() ? nullptr : all.front();
                 return window && window->currentItem();
             },
             "the gift window");
         if (!window) return;
         window->handleSubviewEvenType(
             kxjh_cell_event::kBuyPack,
             plat::Json{{"good_id", "gp-late"}, {"remarks", "r"}, {"title", "礼包"}, {"money", "6"}});
     }},
    {"PropsClaim", "/props/boot/luck", [](SignedInClient&) { KXJHTool::sharedInstance().luckyGiftBtnClick(); }},
    {"CentreList", "/account/sdkapicoupon2/pay/payRecords",
     [](SignedInClient&) {
         TNPayAPI::payRecordsWithStatus(
             "1", "1", [](auto) { recordAccount("records answer"); }, [](auto) { recordAccount("records failure"); });
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryWaitedAnswer, LateAnswers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace late_answers_test

namespace late_answers_test {

// The page's log-out takes every screen of the player with it: the user centre, the channel's web
// pay sheet and its "您是否成功支付?" question.
TEST_F(SignedInClient, SignOutClosesThePlayersScreensAndAlerts) {
    signInAndReport("player01", "青龙");
    sim->withState([](plat::Json& state) {
        state["channel"]["order"] = {{"extend_status", "1"}};
        return 0;
    });
    post(payText("CP-WEB"));
    waitFor([&] { return !ui.findAllOfClass<KXJHPayView>().empty(); }, "the web pay sheet");
    auto& app = plat::Application::shared();
    app.enterBackground();
    app.enterForeground();
    waitFor([&] { return ui.findByText("您是否成功支付?") != nullptr; }, "the return question");

    auto root = gameClientRootViewController();
    auto centre = std::make_shared<TNSuTabBarVC>();
    root->presentViewController(centre, false);
    env.runUntilIdle();
    ASSERT_EQ(root->presentedViewController(), centre);

    post("{\"action\":\"logout\"}");
    env.runUntilIdle();
    env.advance(plat::seconds(1));
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the user centre goes with its player";
    EXPECT_TRUE(ui.findAllOfClass<KXJHPayView>().empty());
    EXPECT_EQ(ui.findByText("您是否成功支付?"), nullptr);
    EXPECT_EQ(ui.findByText("已支付"), nullptr);
    EXPECT_EQ(pageCallsSaying("payNotify"), 0u);
    // The sign-out's own request is the player's last: its answer still clears the stored name,
    // although the sign-out ends the session more than once on its way through the core.
    waitFor([] { return ShareVale::sharedInstance()->userName().value_or("").empty(); }, "the log-out answer");
}

}  // namespace late_answers_test
