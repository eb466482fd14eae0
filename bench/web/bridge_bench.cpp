// Bridge round trip in the real engine, the client against a bare program, in one run.
//
// "client": the product's own path in the product's window: the root ViewController in a shown
//           window of the shell (painted layer, web-view stage, main queue in GLib's loop), its
//           page message handling (one parse of the body's text, the action table) and its
//           answer (callJS: the compact JSON escaped into CallbackFromIOS, evaluated from a
//           main-queue task without asking for a result). A relay in front of the controller only
//           counts arrivals and asks the controller to answer each one.
// "bare":   bench/web/bare_webkit.cpp, a separate GTK 4 + WebKitGTK program with one web view: the
//           body's text, the answer built with printf, no queue, no JSON work.
//
// Both load the same page (web/bridge_page.h). Rounds of 1,000 round trips after a 100-message
// warm-up alternate between the two (41 pairs, each pair's order alternating), so that load
// elsewhere on the machine falls on both alike. Reported: the medians over rounds of each round's
// median and p99 and their ratios, and the median of the pairs' ratios (the steadiest figure on a
// busy machine).
//
// Run: tests/support/with-display build/dev/bench/web/web_bridge_bench
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "platform/render/render.h"
#include "platform/shell/main_loop_glib.h"
#include "platform/shell/shell_window.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/child_program.h"
#include "web/bridge_page.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace bench::bridge;
constexpr auto kWatchdog = std::chrono::seconds(60);
constexpr int kRounds = 41;

// The page as an address both programs load the same way, served on loopback by this process (the
// client takes a plain http start page only from a loopback host).
class PageServer {
public:
    PageServer() {
        server_.Get("/bridge", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kPage, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/bridge"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

std::string pageAddress() {
    static PageServer server;
    return server.address();
}

// Counts arrivals and hands each message to the controller, then has it answer.
class Relay : public plat::ScriptMessageHandler {
public:
    std::shared_ptr<ViewController> controller;
    std::vector<Clock::time_point> arrivals;
    bool full() const { return arrivals.size() >= kWarmUp + kSamples + 1; }

    void didReceiveScriptMessage(plat::WebView& view, const plat::ScriptMessage& message) override {
        const auto arrived = Clock::now();
        arrivals.push_back(arrived);
        if (full()) return;
        controller->didReceiveScriptMessage(view, message);
        controller->callJS({{"action", "benchEcho"}, {"data", {{"n", arrivals.size()}}}});
        ownTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - arrived).count());
    }
    // From each arrival to the answer queued: the client's own share before the main-queue hop.
    std::vector<double> ownTimes;
};

struct ClientRig {
    std::unique_ptr<plat::shell::ShellWindow> shell;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<ViewController> controller;
    std::shared_ptr<Relay> relay = std::make_shared<Relay>();

    bool open() {
        setenv("GTK_A11Y", "none", 0);
        gtk_init();
        plat::render::install();
        plat::shell::attachMainQueueToGLib();
        shell = std::make_unique<plat::shell::ShellWindow>();
        plat::shell::installWebKitWebViewFactory(shell->stage(), {.ephemeral = true});
        shell->present();
        SKXJHChannelSettings::overrideStartPage(pageAddress());
        controller = ViewController::make();
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        // The page is shown once the controller's spinner stops (its load finished).
        if (!plat::shell::runGLibUntil([&] { return !controller->activityIndicator()->isAnimating(); }, kWatchdog)) {
            return false;
        }
        relay->controller = controller;
        auto& view = controller->wkWebView();
        view->removeScriptMessageHandler("eventComplete");
        return static_cast<bool>(view->addScriptMessageHandler(relay, "eventComplete"));
    }

    std::optional<Stats> round() {
        relay->arrivals.clear();
        relay->ownTimes.clear();
        controller->wkWebView()->evaluateJavaScript("start()");
        if (!plat::shell::runGLibUntil([&] { return relay->full(); }, kWatchdog)) return std::nullopt;
        return statsOf(relay->arrivals);
    }
};

std::optional<Stats> bareRound(bench::ChildProgram& bare) {
    bare.writeLine("round");
    const auto line = bare.readLine(kWatchdog);
    Stats stats;
    if (!line || std::sscanf(line->c_str(), "%lf %lf", &stats.median, &stats.p99) != 2) return std::nullopt;
    return stats;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    ClientRig client;
    if (!client.open()) {
        state.SkipWithError("the client's page did not load");
        return;
    }
    const plat::Rect screen = plat::Screen::main().bounds();
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", static_cast<int>(screen.size.width),
                  static_cast<int>(screen.size.height));
    bench::ChildProgram bare({BARE_WEBKIT, "--url", pageAddress(), "--bridge", "--size", size});
    if (!bare.waitForLine("loaded", kWatchdog)) {
        state.SkipWithError("the bare program did not load its page");
        return;
    }
    for (auto _ : state) {
        std::vector<double> bareMedians, bareP99s, clientMedians, clientP99s, ownMedians, pairRatios;
        for (int round = 0; round < kRounds; ++round) {
            // Which goes first alternates, so that a drift in the machine's load favours neither.
            std::optional<Stats> b, c;
            if (round % 2 == 0) {
                b = bareRound(bare);
                c = client.round();
            } else {
                c = client.round();
                b = bareRound(bare);
            }
            if (!b || !c) {
                state.SkipWithError("round trips did not complete in time");
                return;
            }
            bareMedians.push_back(b->median);
            bareP99s.push_back(b->p99);
            clientMedians.push_back(c->median);
            clientP99s.push_back(c->p99);
            ownMedians.push_back(medianOf(client.relay->ownTimes));
            pairRatios.push_back(c->median / b->median);
        }
        const double bareMedian = medianOf(bareMedians), clientMedian = medianOf(clientMedians);
        const double bareP99 = medianOf(bareP99s), clientP99 = medianOf(clientP99s);
        state.counters["bare_median_us"] = bareMedian;
        state.counters["client_median_us"] = clientMedian;
        state.counters["median_ratio"] = clientMedian / bareMedian;
        // Each round's client median against the bare round run just before it: less exposed to
        // load that comes and goes on the machine.
        state.counters["median_of_round_ratios"] = medianOf(pairRatios);
        state.counters["client_own_median_us"] = medianOf(ownMedians);
        state.counters["bare_p99_us"] = bareP99;
        state.counters["client_p99_us"] = clientP99;
        state.counters["p99_ratio"] = clientP99 / bareP99;
        state.SetIterationTime(clientMedian / 1e6);
        std::printf("bridge round trip, per round (median / p99, us):\n");
        for (int round = 0; round < kRounds; ++round) {
            std::printf("  round %2d   bare %7.1f / %7.1f   client %7.1f / %7.1f   ratio %.3f   client's own %.1f\n",
                        round + 1, bareMedians[round], bareP99s[round], clientMedians[round], clientP99s[round],
                        pairRatios[round], ownMedians[round]);
        }
        std::printf(
            "  median of rounds: bare %.1f / %.1f us, client %.1f / %.1f us; client/bare %.3fx median "
            "(median of round ratios %.3fx), %.3fx p99\n",
            bareMedian, bareP99, clientMedian, clientP99, clientMedian / bareMedian, medianOf(pairRatios),
            clientP99 / bareP99);
    }
    bare.writeLine("quit");
}

}  // namespace

BENCHMARK(BM_BridgeRoundTrip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
