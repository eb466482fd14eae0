// The start page in the real engine against the simulator's fault script: a server that takes the
// request and never answers, or answers in part, fails the load, and the reload rule brings the
// page; a navigation away from the web's schemes, or from https down to http, is refused at the
// engine's hook.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "platform/dispatch/clock.h"
#include "platform/web/web_request.h"
#include "platform/web/web_view.h"
#include "support/channel_world.h"
#include "support/loopback_certificate.h"
#include "support/operator_sim_fixture.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/webkit_fixture.h"

namespace start_page_engine_test {

using plat::shell::testing::Engine;

constexpr const char* kPage = "<!doctype html><html><body>game</body></html>";

// The page's time-outs and the pause before a reload run on the virtual clock, moved on only once
// the engine has done what comes before them: no step bets on how long a crowded machine takes.
using plat::shell::testing::VirtualClock;

std::size_t loadsOf(test::OperatorSimServer& sim) {
    std::size_t n = 0;
    for (const auto& request : sim->requests())
        n += request.path == "/zone/kexo.php";
    return n;
}

bool showsGame(ViewController& controller) {
    auto text = Engine::shared().evaluate(*controller.wkWebView(), "document.body ? document.body.innerText : ''");
    return text.ok() && text->is_string() && text->get<std::string>().find("game") != std::string::npos;
}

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
    VirtualClock clock;

    auto controller = ViewController::make();
    controller->view();
    ASSERT_TRUE(Engine::shared().runUntil([&] { return loadsOf(sim) == 1; }, "the silent load at the server"));
    clock.advance(ViewController::startPageTimeout());  // the load fails with a time-out
    clock.advance(ViewController::reloadDelay(1));      // and the page is asked for again
    ASSERT_TRUE(
        Engine::shared().runUntil([&] { return loadsOf(sim) == 2 && !controller->activityIndicator()->isAnimating(); },
                                  "the start page after the reload"));
    EXPECT_EQ(controller->wkWebView()->url(), sim.url("/zone/kexo.php"));
    controller.reset();
}

// A start page that sends its head and part of its body, then stalls: the load is failed at the
// time-out after the first bytes, told once, and the reload brings the page.
TEST(StartPageEngine, PageStalledAfterItsFirstBytesIsToldOnceAndReloaded) {
    struct Case {
        const char* name;
        opsim::Fault fault;
        bool endsAlone;  // the engine ends the load without the time-out
        const char* logged;
    };
    const Case cases[] = {
        {"stalls", opsim::Fault::stallMidBody("/zone/kexo.php"), false, "did not finish within 60 s after it began"},
        {"is cut", opsim::Fault::closeMidBody("/zone/kexo.php"), true, "broke off after it began (-1005)"},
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
        VirtualClock clock;
        ::testing::internal::CaptureStderr();
        auto controller = ViewController::make();
        controller->view();
        // The first bytes are in: the page shows its beginning while the load goes on, or has broken off.
        const bool begun = Engine::shared().runUntil(
            [&] {
                return loadsOf(sim) == 1 && showsGame(*controller) &&
                       (!c.endsAlone || !controller->wkWebView()->isLoading());
            },
            "the first bytes of the page");
        if (!c.endsAlone) clock.advance(ViewController::startPageTimeout());
        clock.advance(ViewController::reloadDelay(1));
        const bool shown = begun && Engine::shared().runUntil(
                                        [&] {
                                            return loadsOf(sim) == 2 &&
                                                   !controller->activityIndicator()->isAnimating() &&
                                                   showsGame(*controller);
                                        },
                                        "the whole page after the reload");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown);
        EXPECT_EQ(loadsOf(sim), 2u);
        std::size_t told = 0;
        for (auto at = log.find("game page "); at != std::string::npos; at = log.find("game page ", at + 1))
            ++told;
        EXPECT_EQ(told, 1u) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        controller.reset();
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
        "the page's attempt");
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

// The game page over https from the simulator (its test certificate trusted by the test's engine
// session only, once the engine has refused it untrusted). The start page redirects: to https on
// its server, the page there talks to the core; down to http, the engine's hook refuses the
// redirect, the http page is never asked for, no page message reaches the core, and the refusal
// is logged, again at each reload.
TEST(StartPageEngine, HttpsStartPageKeepsItsBridgeOnlyWhileItStaysOnHttps) {
    Engine::shared();
    test::TempDir dir;
    const auto certificate = test::LoopbackCertificate::make(dir.path());
    ASSERT_FALSE(certificate.certificateFile.empty());
    opsim::OperatorSim::Options tls;
    tls.tlsCertificate = certificate.certificateFile;
    tls.tlsKey = certificate.keyFile;
    test::OperatorSimServer secure(tls);
    test::OperatorSimServer plain;

    // Before the test trusts it, the engine refuses the certificate as the program would.
    struct Failures : plat::WebNavigationDelegate {
        std::vector<int> codes;
        void didFailProvisionalNavigation(plat::WebView&, const plat::WebError& error) override {
            codes.push_back(error.code);
        }
    };
    auto failures = std::make_shared<Failures>();
    auto probe = plat::makeWebView();
    probe->setNavigationDelegate(failures);
    probe->loadRequest(plat::WebRequest(secure.url("/zone/kexo.php")));
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !failures->codes.empty(); }, "the untrusted load"));
    EXPECT_EQ(failures->codes, std::vector<int>{plat::WebErrorCode::ServerCertificateUntrusted});
    EXPECT_EQ(secure->requestCount(), 0u);
    probe.reset();
    ASSERT_TRUE(Engine::shared().trustCertificate(certificate.certificateFile, "127.0.0.1"));
    // The landing page reports a role as soon as it runs, as the game does.
    const std::string landing =
        "<!doctype html><html><body>game<script>"
        "window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify({action: 'uploadGameRoleInfo', "
        "data: {role_id: 'r1', role_name: '侠客', service_id: 's1', service_name: '一区'}}));"
        "</script></body></html>";
    for (auto* server : {&secure, &plain})
        (*server)->fixedReply("GET", "/zone/landing.php", opsim::SimReply::text(landing, "text/html; charset=utf-8"));
    ASSERT_EQ(secure.url("").rfind("https://", 0), 0u);

    const struct {
        const char* name;
        std::string target;
        bool bridged;
    } cases[] = {
        {"stays on https", secure.url("/zone/landing.php"), true},
        {"goes down to http", plain.url("/zone/landing.php"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ChannelWorld world;
        secure->clearRequests();
        plain->clearRequests();
        opsim::SimReply redirect = opsim::SimReply::text("", "text/html; charset=utf-8", 302);
        redirect.headers = {{"Location", c.target}};
        secure->fixedReply("GET", "/zone/kexo.php", redirect);
        std::vector<std::string> actions;
        ZIRCoreEntity::setActionObserverForTesting(
            [&actions](const std::string& action, const std::string&) { actions.push_back(action); });
        SKXJHChannelSettings::setForTesting(
            {secure.url("/channel"), secure.url("/zone/kexo.php"), "0123456789abcdef0123456789abcdef"});
        // The program's own waits (the load time-out, the reload delay) move only when told.
        plat::Clock::installVirtual(plat::Clock::now(), plat::Clock::wallNow());
        ::testing::internal::CaptureStderr();
        auto controller = ViewController::make();
        controller->view();
        const auto startPageAsked = [&](std::size_t times) {
            std::size_t n = 0;
            for (const auto& request : secure->requests())
                n += request.path == "/zone/kexo.php";
            return n >= times && !controller->wkWebView()->isLoading();
        };
        if (c.bridged) {
            EXPECT_TRUE(Engine::shared().runUntil([&] { return !actions.empty(); }, "the page's role report"));
            EXPECT_EQ(controller->wkWebView()->url(), c.target);
        } else {
            EXPECT_TRUE(Engine::shared().runUntil([&] { return startPageAsked(1); }, "the refused redirect"));
            // The reload after the failed start page meets the same refusal.
            if (plain->requestCount() == 0) {
                plat::Clock::advanceVirtual(ViewController::reloadDelay(1));
                EXPECT_TRUE(Engine::shared().runUntil([&] { return startPageAsked(2); }, "the reload"));
            }
            Engine::shared().drain();
            EXPECT_NE(controller->wkWebView()->url(), c.target);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        plat::Clock::uninstallVirtual();
        std::size_t refusals = 0;
        for (auto at = log.find("navigation refused"); at != std::string::npos;
             at = log.find("navigation refused", at + 1))
            ++refusals;
        if (c.bridged) {
            EXPECT_EQ(actions, std::vector<std::string>{"role"});
            EXPECT_EQ(refusals, 0u) << log;
        } else {
            EXPECT_TRUE(actions.empty()) << "a page message reached the core from " << c.target;
            EXPECT_EQ(plain->requestCount(), 0u) << "the http page was asked for";
            EXPECT_EQ(refusals, 2u) << log;
            EXPECT_NE(log.find(c.target), std::string::npos) << log;
        }
        controller.reset();
    }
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

}  // namespace start_page_engine_test
