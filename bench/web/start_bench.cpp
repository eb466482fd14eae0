// Cold start of the program against a bare GTK 4 + WebKitGTK program: from the launch of the process
// to its start page loaded and painted, each program started alone on a fresh home (no caches, no
// stores), the runs alternating between the two.
//
// The operator simulator (its own process) serves the page from a private folder; once the page
// has loaded, it asks for "/painted/<run>" two animation frames later (its first frame painted),
// and the time is when the simulator's request log first shows that request (polled every 2 ms).
// The client starts as a player's launch starts it (settings, stores, the channel's start-up, its
// window and engine); the bare program only opens a window with one web view. The client's launch
// screen holds its main thread for 2.0 s before anything else starts, so its time after that hold
// is reported beside the whole.
//
// Run: tests/support/with-keyring tests/support/with-display build/dev/bench/web/web_start_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_program.h"
#include "support/sim_home.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRuns = 5;
constexpr double kLaunchHold = 2.0;  // seconds

constexpr const char* kPage = R"(<!doctype html><meta charset="utf-8">
<body style="margin:0;background:#24305e;color:#fff;font:24px sans-serif"><p>start</p><script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() =>
    fetch("/painted/" + new URLSearchParams(location.search).get("run")))));
</script></body>)";

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ColdStartToPaintedPage(benchmark::State& state) {
    const fs::path root = bench::privateHome("start-bench");
    fs::create_directories(root / "pages");
    std::ofstream(root / "pages" / "start.html") << kPage;
    const int port = bench::freeLoopbackPort();
    bench::ChildProgram sim(
        {OPERATOR_SIM, "--port", std::to_string(port), "--static", (root / "pages").string(), "--exit-with-parent"},
        (root / "operator-sim.log").string());
    if (!sim.waitForLine("listening on", 10s)) {
        state.SkipWithError("the operator simulator did not start");
        return;
    }
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/start.html?run=";
    // Seconds from launch to the painted page; negative when it never came.
    const auto start = [&](bool client, int run) {
        const std::string tag = (client ? "client" : "bare") + std::to_string(run);
        // Inside the run's folder, whose path the benchmark prints with the logs.
        const fs::path home = bench::privateHome(root.filename().string() + "/" + tag);
        bench::writeClientSettings(GAME_SOURCE_ROOT, home / "config", port, false);
        bench::simControl(port, "DELETE", "/__sim/requests");
        const auto launched = std::chrono::steady_clock::now();
        const std::vector<std::string> argv =
            client ? std::vector<std::string>{GAME_CLIENT, "--start-page", page + tag}
                   : std::vector<std::string>{BARE_WEBKIT, "--url", page + tag, "--size", "360x640"};
        bench::ChildProgram program(argv, (home / "program.log").string());
        while (bench::simControl(port, "GET", "/__sim/requests").find("/painted/" + tag) == std::string::npos) {
            if (secondsSince(launched) > 60) return -1.0;
            std::this_thread::sleep_for(2ms);
        }
        return secondsSince(launched);
    };
    for (auto _ : state) {
        std::vector<double> client, bare;
        for (int run = 0; run < kRuns; ++run) {
            // Which goes first alternates, so that a drift in the machine's load favours neither.
            for (const bool first : {run % 2 == 0, run % 2 != 0}) {
                const double s = start(first, run);
                if (s < 0) {
                    state.SkipWithError(first ? "the client never painted its page" : "the bare program never did");
                    return;
                }
                (first ? client : bare).push_back(s);
            }
        }
        const double c = median(client), b = median(bare);
        state.SetIterationTime(c);
        state.counters["client_ms"] = c * 1e3;
        state.counters["bare_ms"] = b * 1e3;
        state.counters["ratio"] = c / b;
        state.counters["ratio_after_hold"] = (c - kLaunchHold) / b;
        std::printf(
            "launch to the painted start page, median of %d: client %.0f ms, bare %.0f ms; client/bare %.2fx, "
            "after the launch screen's hold %.2fx\n",
            kRuns, c * 1e3, b * 1e3, c / b, (c - kLaunchHold) / b);
        for (int i = 0; i < kRuns; ++i)
            std::printf("  run %d: client %.0f ms, bare %.0f ms\n", i, client[i] * 1e3, bare[i] * 1e3);
    }
    std::printf("logs in %s\n", root.c_str());
}

}  // namespace

BENCHMARK(BM_ColdStartToPaintedPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
