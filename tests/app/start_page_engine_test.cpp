// The start page in the real engine against the simulator's fault script: a server that takes the
// request and never answers, or answers in part, fails the load, and the reload rule brings the
// page; a navigation away from the web's schemes is refused at the engine's hook.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "platform/web/web_request.h"
#include "platform/web/web_view.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/test_paths.h"
#include "support/webkit_fixture.h"

namespace {

using namespace std::chrono_literals;
using plat::shell::testing::Engine;

constexpr const char* kPage = "<!doctype html><html><body>game</body></html>";

TEST(StartPageEngine, SilentServerFailsTheLoadAtTheTimeOutAndTheReloadShowsThePage) {
    Engine::shared();
    test::ChannelWorld world;
    test::OperatorSimServer sim;
    sim->fixedReply("GET", "/zone/kexo.php", opsim::SimReply::text(kPage, "text/html; charset=utf-8"));
    opsim::Fault silent = opsim::Fault::noAnswer("/zone/kexo.php");
    silent.times = 1;
    sim->addFault(silent);
    SKXJHChannelSettings::setForTesting(
        {sim.url("/channel"), sim.url("/zone/kexo.php"), "0123456789abcdef0123456789abcdef"});
    // The platform's 60 s, shortened: the engine's loads run on real time. Long enough that a
    // loaded machine still serves the reload within it.
    ViewController::setStartPageTimeoutForTesting(8s);

    auto controller = ViewController::make();
    controller->view();
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); },
                                          "the start page after the reload", 60s));
    std::size_t loads = 0;
    for (const auto& request : sim->requests())
        loads += request.path == "/zone/kexo.php";
    // The silent load, then a reload.
    EXPECT_GE(loads, 2u);
    EXPECT_EQ(controller->wkWebView()->url(), sim.url("/zone/kexo.php"));

    controller.reset();
    ViewController::setStartPageTimeoutForTesting(std::nullopt);
}

// A start page that sends its head and part of its body, then stalls: the load is failed at the
// time-out after the first bytes, told once, and the reload brings the page.
TEST(StartPageEngine, PageStalledAfterItsFirstBytesIsToldOnceAndReloaded) {
    struct Case {
        const char* name;
        opsim::Fault fault;
        const char* logged;
    };
    const Case cases[] = {
        {"stalls", opsim::Fault::stallMidBody("/zone/kexo.php"), "did not finish within 8 s after it began"},
        {"is cut", opsim::Fault::closeMidBody("/zone/kexo.php"), "broke off after it began (-1005)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::shared();
        test::ChannelWorld world;
        test::OperatorSimServer sim;
        // Long enough that the cut shows before the load ends.
        sim->fixedReply(
            "GET", "/zone/kexo.php",
            opsim::SimReply::text("<!doctype html><html><body>game" + std::string(64 * 1024, ' ') + "</body></html>",
                                  "text/html; charset=utf-8"));
        opsim::Fault fault = c.fault;
        fault.times = 1;
        sim->addFault(fault);
        SKXJHChannelSettings::setForTesting(
            {sim.url("/channel"), sim.url("/zone/kexo.php"), "0123456789abcdef0123456789abcdef"});
        ViewController::setStartPageTimeoutForTesting(8s);
        ::testing::internal::CaptureStderr();
        auto controller = ViewController::make();
        controller->view();
        auto loads = [&] {
            std::size_t n = 0;
            for (const auto& request : sim->requests())
                n += request.path == "/zone/kexo.php";
            return n;
        };
        const bool shown = Engine::shared().runUntil(
            [&] {
                if (loads() < 2 || controller->activityIndicator()->isAnimating()) return false;
                auto text =
                    Engine::shared().evaluate(*controller->wkWebView(), "document.body ? document.body.innerText : ''");
                return text.ok() && text->is_string() && text->get<std::string>().find("game") != std::string::npos;
            },
            "the whole page after the reload", 60s);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown);
        EXPECT_EQ(loads(), 2u);
        std::size_t told = 0;
        for (auto at = log.find("game page "); at != std::string::npos; at = log.find("game page ", at + 1))
            ++told;
        EXPECT_EQ(told, 1u) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        controller.reset();
        ViewController::setStartPageTimeoutForTesting(std::nullopt);
    }
}

// The game page's navigation hook in the engine: a page that sends itself to a scheme other than
// http(s) is held back, told once, and the start page (with its bridge) stays.
TEST(StartPageEngine, NavigationToAnotherSchemeIsRefusedAndThePageStays) {
    Engine::shared();
    test::ChannelWorld world;
    test::OperatorSimServer sim;
    sim->fixedReply(
        "GET", "/zone/kexo.php",
        opsim::SimReply::text("<!doctype html><html><body>game<script>"
                              "addEventListener('load', function () { location.href = 'weixin://wap/pay?prepayid=1'; "
                              "setTimeout(function () { document.title = 'asked'; }, 300); });"
                              "</script></body></html>",
                              "text/html; charset=utf-8"));
    SKXJHChannelSettings::setForTesting(
        {sim.url("/channel"), sim.url("/zone/kexo.php"), "0123456789abcdef0123456789abcdef"});
    ::testing::internal::CaptureStderr();
    auto controller = ViewController::make();
    controller->view();
    const bool asked = Engine::shared().runUntil(
        [&] {
            auto title = Engine::shared().evaluate(*controller->wkWebView(), "document.title");
            return title.ok() && *title == plat::Json("asked");
        },
        "the page's attempt", 60s);
    auto bridge = Engine::shared().evaluate(*controller->wkWebView(),
                                            "String(!!(window.webkit && window.webkit.messageHandlers.eventComplete))");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(asked);
    EXPECT_EQ(controller->wkWebView()->url(), sim.url("/zone/kexo.php"));
    ASSERT_TRUE(bridge.ok());
    EXPECT_EQ(*bridge, plat::Json("true"));
    std::size_t told = 0;
    for (auto at = log.find("navigation refused"); at != std::string::npos; at = log.find("navigation refused", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << log;
    EXPECT_NE(log.find("weixin://wap/pay"), std::string::npos) << log;
    EXPECT_EQ(log.find("reloading"), std::string::npos) << "a refusal is no failure of the page\n" << log;
    controller.reset();
}

// The simulator's own demo page on a 375 pt portrait phone: no control and no header text is cut.
TEST(StartPageEngine, TheDemoPageFitsAPortraitPhone) {
    std::ifstream file(std::string(test::resourcesDir()) + "/../tools/operator-sim/pages/zone/kexo.php");
    std::stringstream page;
    page << file.rdbuf();
    ASSERT_FALSE(page.str().empty());
    Engine::shared().server().setPage("/demo/kexo.php", page.str());
    auto view = plat::makeWebView();
    view->setFrame({0, 0, 375, 667});
    view->setHidden(false);
    view->loadRequest(plat::WebRequest(Engine::shared().server().url("/demo/kexo.php")));
    auto ask = [&](const std::string& script) {
        auto result = Engine::shared().evaluate(*view, script);
        return result ? std::move(result).value() : plat::Json();
    };
    ASSERT_TRUE(Engine::shared().runUntil(
        [&] {
            return ask("document.readyState === 'complete' && innerWidth === 375 && "
                       "document.querySelectorAll('#controls button').length === 8") == plat::Json(true);
        },
        "the demo page at 375 pt"));
    const plat::Json cut = ask(R"(JSON.stringify([...document.querySelectorAll('header > *, #controls > *')]
        .filter(e => { const r = e.getBoundingClientRect();
                       return e.scrollWidth > e.clientWidth + 0.5 || r.left < 0 || r.right > innerWidth + 0.5 ||
                              r.bottom > innerHeight + 0.5; })
        .map(e => e.textContent.trim())))");
    EXPECT_EQ(cut, plat::Json("[]"));
}

}  // namespace
