// The user centre's two web tabs in the real engine against the simulator: the task page accepts
// the address's signature (a user name that needs escaping included) and refuses a wrong key, its
// box link is intercepted, and the customer-service page loads.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account_server.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/account_world.h"
#include "support/operator_sim_fixture.h"
#include "support/webkit_fixture.h"

namespace {

using plat::shell::testing::Engine;
using plat::shell::testing::VirtualClock;

class CentreWebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::shared();
        clock_.emplace();
        ASSERT_TRUE(world_.writeGameIds());
        ShareVale::sharedInstance()->setUserName(std::string("a&b #玩家"));
        ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("https://box.example.test/download"));
        auto settings = AccountSettings::load();
        ASSERT_TRUE(settings.ok());
        settings->baseAddress = sim.url(std::string("/account") + std::string(opsim::kAccountBasePath));
        AccountSettings::setCurrentForTesting(settings.value());
        sim->withState([](opsim::Json& state) {
            state["account"]["accounts"]["a&b #玩家"] = {{"password", "x"}, {"phone", ""}};
        });
        auto& app = plat::Application::shared();
        app.registerURLHandler("https", {[this](const std::string& url) {
                                             opened.push_back(url);
                                             return true;
                                         },
                                         true});
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        centre.reset();
        Engine::shared().drain();
    }

    // Shows the tab and waits until its page has the title and is parsed to its end (the title
    // comes first, and a loaded machine may read it before the body); answers the page's controller.
    std::shared_ptr<TNSuWebVC> showTab(std::size_t tab, const std::string& title) {
        centre->setSelectedIndex(tab);
        auto nav = std::dynamic_pointer_cast<TNNavigationController>(centre->viewControllers().at(tab));
        auto page = std::dynamic_pointer_cast<TNSuWebVC>(nav->viewControllers().front());
        EXPECT_TRUE(Engine::shared().runUntil(
            [&] {
                auto text = Engine::shared().evaluate(*page->webView(),
                                                      "document.readyState === 'complete' ? document.title : ''");
                return text.ok() && text->is_string() && text->get<std::string>() == title;
            },
            "page " + title));
        return page;
    }
    std::string bodyText(TNSuWebVC& page) {
        auto text = Engine::shared().evaluate(*page.webView(), "document.body.innerText");
        return text.ok() && text->is_string() ? text->get<std::string>() : std::string();
    }

    test::OperatorSimServer sim;
    // The pages' 60 s load time-out is not what these tests are about: a crowded machine's engine
    // can take longer than that to bring a page.
    std::optional<VirtualClock> clock_;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<TNSuTabBarVC> centre;
    std::vector<std::string> opened;
    test::AccountWorld world_;
};

TEST_F(CentreWebEngineTest, TaskPageIsSignedAndItsBoxLinkIsIntercepted) {
    centre = std::make_shared<TNSuTabBarVC>();
    window->setRootViewController(centre);
    auto task = showTab(2, "每日任务");
    EXPECT_NE(bodyText(*task).find("a&b #玩家"), std::string::npos) << "the escaped name arrived whole";

    EXPECT_TRUE(Engine::shared().evaluate(*task->webView(), "document.querySelector('a.btn').click(); 1").ok());
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !opened.empty(); }, "box address"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://box.example.test/download"});
    EXPECT_EQ(Engine::shared().evaluate(*task->webView(), "document.title").value(), "每日任务") << "the page stayed";

    auto service = showTab(4, "联系客服");
    EXPECT_NE(bodyText(*service).find("a&b #玩家"), std::string::npos);
    const auto requests = sim->requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests) {
        EXPECT_FALSE(request.header("Referer").has_value()) << request.path;
    }
}

// Both web tabs are asked for as the centre opens, before the player turns to them: a tab that
// began loading only when shown stood blank for seconds while its engine came up.
TEST_F(CentreWebEngineTest, WebTabsLoadAsTheCentreOpens) {
    centre = std::make_shared<TNSuTabBarVC>();
    window->setRootViewController(centre);
    auto asked = [&](const std::string& path) {
        for (const auto& request : sim->requests()) {
            if (request.path.find(path) != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(Engine::shared().runUntil(
        [&] { return asked("Agreement/rw") && asked("sdkservicesdk/sdk_kefu_index"); }, "both web tabs"));
    EXPECT_EQ(centre->selectedIndex(), 0u);
    auto task = showTab(2, "每日任务");
    EXPECT_NE(bodyText(*task).find("每日登录"), std::string::npos);
}

// A log-out while the tabs are still on their way stops them first: once the log-out is
// reported, no request carrying the player's name reaches the server. The same holds for a
// centre closed without a log-out.
TEST_F(CentreWebEngineTest, LeavingWhileTheTabsLoadSendsNothingOfThePlayerAfterwards) {
    for (const bool logOut : {true, false}) {
        SCOPED_TRACE(logOut ? "log-out" : "closed");
        sim->clearRequests();
        auto root = std::make_shared<plat::ViewController>();
        window->setRootViewController(root);
        centre = std::make_shared<TNSuTabBarVC>();
        std::optional<std::size_t> reportedAt;
        centre->setLogoutBlock([&] { reportedAt = sim->requests().size(); });
        root->presentViewController(centre, false);
        std::vector<std::shared_ptr<TNSuWebVC>> pages;
        for (std::size_t tab : {2u, 4u}) {
            auto nav = std::dynamic_pointer_cast<TNNavigationController>(centre->viewControllers().at(tab));
            pages.push_back(std::dynamic_pointer_cast<TNSuWebVC>(nav->viewControllers().front()));
        }
        // Nothing has turned the engine yet: both loads are still ahead.
        if (logOut) {
            auto user = std::dynamic_pointer_cast<TNNavigationController>(centre->viewControllers().at(0));
            std::dynamic_pointer_cast<TNSuUserVC>(user->viewControllers().front())->doLogout();
            ASSERT_TRUE(reportedAt.has_value());
        } else {
            TNUserCentre::closeFromPage(*pages[0]);
            reportedAt = sim->requests().size();
        }
        auto tabRequests = [&](std::size_t from) {
            std::size_t n = 0;
            const auto requests = sim->requests();
            for (std::size_t i = from; i < requests.size(); ++i)
                n += requests[i].query.find("username=") != std::string::npos ? 1 : 0;
            return n;
        };
        EXPECT_EQ(tabRequests(0), 0u) << "the tabs were still on their way at the log-out";
        for (const auto& page : pages) {
            EXPECT_TRUE(page->isStopped());
            auto web = page->webView();
            if (page->isStopped()) {
                // The page's engine has taken the stop once it answers a script sent after it.
                EXPECT_TRUE(Engine::shared().evaluate(*web, "location.href").ok());
            } else {
                // A page left going comes to its address: its request reached the server.
                Engine::shared().runUntil(
                    [&] {
                        auto at = Engine::shared().evaluate(*web, "location.href");
                        return at.ok() && at->is_string() &&
                               at->get<std::string>().find("username=") != std::string::npos;
                    },
                    "the page left going");
            }
        }
        // A page asked for after the stop has reached the server: a load of the centre that was
        // still going would have reached it by then too.
        auto probe = plat::makeWebView();
        probe->loadRequest(plat::WebRequest(sim.url("/account/probe")));
        ASSERT_TRUE(Engine::shared().runUntil(
            [&] {
                for (const auto& request : sim->requests())
                    if (request.path == "/account/probe") return true;
                return false;
            },
            "the probe page"));
        const auto requests = sim->requests();
        for (std::size_t i = *reportedAt; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].query.find("username="), std::string::npos)
                << requests[i].path << "?" << requests[i].query << " after the log-out";
        }
    }
}

TEST_F(CentreWebEngineTest, TaskPageRefusesAnAddressSignedWithAnotherKey) {
    auto settings = AccountSettings::current();
    settings.taskPageKey = "WrongKey0000";
    AccountSettings::setCurrentForTesting(settings);
    centre = std::make_shared<TNSuTabBarVC>();
    window->setRootViewController(centre);
    auto task = showTab(2, "任务");
    EXPECT_NE(bodyText(*task).find("签名错误"), std::string::npos);
}

}  // namespace
