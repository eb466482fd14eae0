#pragma once
// The program as the player meets it: the desktop shell with the real engine, the client started
// by its own launch against the operator simulator (settings from the user's settings folder, as
// the program reads them). A script of steps runs inside GLib's loop, each waiting (bounded) for
// what the player would see before acting.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "account/core/account_settings.h"
#include "app/app_delegate.h"
#include "app/game_client.h"
#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "platform/foundation/json.h"
#include "platform/shell/shell_program.h"
#include "platform/shell/shell_window.h"
#include "platform/ui/application.h"
#include "props/core/props_settings.h"
#include "support/loopback_settings.h"
#include "support/operator_sim_fixture.h"
#include "support/ui_driver.h"

namespace program_engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Step {
    std::string name;
    std::function<bool()> ready;  // polled until it holds
    std::function<void()> act;    // then run once
};

// Runs steps in GLib's loop, polling every 20 ms. Each step waits for its own event, bounded by a
// watchdog wide enough for a loaded machine; the road as a whole has no time limit of its own (a
// loaded machine took more than six minutes over it).
class Script {
public:
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void start() {
        deadline_ = Clock::now() + kStepWatchdog;
        g_timeout_add(
            20, +[](gpointer p) -> gboolean { return static_cast<Script*>(p)->poll(); }, this);
    }
    bool finished() const { return next_ == steps_.size(); }
    std::string pending() const { return finished() ? "" : steps_[next_].name; }

private:
    gboolean poll() {
        while (next_ < steps_.size() && (!steps_[next_].ready || steps_[next_].ready())) {
            if (steps_[next_].act) steps_[next_].act();
            ++next_;
            deadline_ = Clock::now() + kStepWatchdog;
        }
        if (next_ == steps_.size() || Clock::now() > deadline_) {
            plat::Application::shared().exit(0);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
    static constexpr auto kStepWatchdog = std::chrono::seconds(300);
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    Clock::time_point deadline_;
};

class ProgramEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path root = std::getenv("GAME_SOURCE_ROOT") ? std::getenv("GAME_SOURCE_ROOT") : ".";
        ASSERT_TRUE(sim->loadScenarioFile(root / "tools/operator-sim/scenarios/default.json"));
        home_ = fs::temp_directory_path() / ("program-engine-" + std::to_string(::getpid()));
        test::writeLoopbackSettings(home_, sim);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        // Settings are read once per process: read this test's files afresh.
        AccountSettings::setCurrentForTesting(std::nullopt);
        SKXJHChannelSettings::resetForTesting();
        KXJHPropsSettings::resetForTesting();
        AppDelegate::setLaunchHoldForTesting(0.2);
        const char* pictures = std::getenv("GAME_SCREENS_DIR");
        screens_ = pictures ? fs::path(pictures) : fs::current_path() / "screens";
        fs::create_directories(screens_);
    }
    void TearDown() override {
        AppDelegate::setLaunchHoldForTesting(2.0);
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    // Evaluates a script in the game page; the answer (as "%@" text) lands in `out` when it comes.
    static void evaluate(const std::string& script, std::string* out = nullptr) {
        auto page = gameClientRootViewController()->wkWebView();
        page->evaluateJavaScript(script, [out](plat::Result<plat::Json> result) {
            if (out) *out = result ? plat::describe(*result) : "error";
        });
    }
    static bool pageLoaded() {
        auto controller = gameClientRootViewController();
        return controller && controller->wkWebView() && !controller->activityIndicator()->isAnimating();
    }

    // Runs the program with `steps`; answers whether every step ran.
    void runProgram(std::vector<Step> steps) {
        Script script(std::move(steps));
        plat::shell::ShellOptions options;
        launched_ = Clock::now();
        plat::shell::runShell(options, [&](plat::shell::ShellWindow& window) {
            window_ = &window;
            gameClientLaunch();
            script.start();
        });
        window_ = nullptr;
        EXPECT_TRUE(script.finished()) << "stopped waiting for: " << script.pending();
    }

    // Shown, done fading in, and what a tap at its centre lands on.
    bool tappable(const std::string& text) {
        auto view = ui.findByText(text);
        return view && tappable(*view);
    }
    bool tappable(const plat::View& view) {
        if (!test::UiDriver::isVisible(view)) return false;
        for (const plat::View* v = &view; v; v = v->superviewPtr()) {
            if (v->alpha() < 0.99) return false;
        }
        auto hit = ui.hitTest(test::UiDriver::screenPoint(view));
        for (const plat::View* v = hit.get(); v; v = v->superviewPtr()) {
            if (v == &view || v == view.superviewPtr()) return true;
        }
        return false;
    }

    test::OperatorSimServer sim;
    test::UiDriver ui;
    plat::shell::ShellWindow* window_ = nullptr;
    fs::path home_;
    fs::path screens_;
    Clock::time_point launched_;
};

}  // namespace program_engine
