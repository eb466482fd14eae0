// The start page in the real engine against the simulator's fault script: a server that takes the
// request and never answers fails the load at the time-out, and the reload rule brings the page.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/view_controller.h"
#include "platform/web/web_request.h"
#include "platform/web/web_view.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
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
    SKXJHChannelSettings::setForTesting({sim.url("/channel"), sim.url("/zone/kexo.php"), "0123456789abcdef0123456789abcdef"});
    // The platform's 60 s, shortened: the engine's loads run on real time. Long enough that a
    // loaded machine still serves the reload within it.
    ViewController::setStartPageTimeoutForTesting(3s);

    auto controller = ViewController::make();
    controller->view();
    ASSERT_TRUE(Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); },
                                          "the start page after the reload", 60s));
    std::size_t loads = 0;
    for (const auto& request : sim->requests()) loads += request.path == "/zone/kexo.php";
    // The silent load, then a reload.
    EXPECT_GE(loads, 2u);
    EXPECT_EQ(controller->wkWebView()->url(), sim.url("/zone/kexo.php"));

    controller.reset();
    ViewController::setStartPageTimeoutForTesting(std::nullopt);
}

// The simulator's own demo page on a 375 pt portrait phone: no control and no header text is cut.
TEST(StartPageEngine, TheDemoPageFitsAPortraitPhone) {
    std::ifstream file(std::string(GAME_RESOURCES_DIR_DEFAULT) + "/../tools/operator-sim/pages/zone/kexo.php");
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
