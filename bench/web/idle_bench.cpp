// Idle CPU of the program against a bare GTK 4 + WebKitGTK program showing the same page.
//
// The operator simulator serves the start page on a free loopback port (the client's settings are
// pointed at it through a private XDG config folder). The client (the real program, src/app) and
// bench/web/bare_webkit.cpp start side by side on the same display, with private XDG data and cache
// folders. Once the bare program has loaded the page, the client has asked the simulator for it
// and both have had 5 s to load and paint it, the CPU of each program's whole process tree (its engine's helper
// processes included) is counted over the same 30 s and reported as a share of one core, with the ratio client/bare.
//
// Run: tests/support/with-display build/dev/bench/web/web_idle_bench
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_program.h"
#include "support/process_cpu.h"
#include "support/sim_home.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kMeasure = 30s;
constexpr auto kSettle = 5s;

void BM_IdleCpuAfterStartPage(benchmark::State& state) {
    const fs::path home = bench::privateHome("idle-bench");
    const int port = bench::freeLoopbackPort();
    bench::writeClientSettings(GAME_SOURCE_ROOT, home / "config", port, false);

    bench::ChildProgram sim(
        {OPERATOR_SIM, "--port", std::to_string(port), "--scenario",
         std::string(GAME_SOURCE_ROOT) + "/tools/operator-sim/scenarios/default.json", "--exit-with-parent"},
        (home / "operator-sim.log").string());
    if (!sim.waitForLine("listening on", 10s)) {
        state.SkipWithError("the operator simulator did not start");
        return;
    }
    // The same page for both; the query only tells their requests apart in the simulator's log.
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/zone/kexo.php";
    bench::ChildProgram client({GAME_CLIENT, "--start-page", page + "?by=client"}, (home / "client.log").string());
    bench::ChildProgram bare({BARE_WEBKIT, "--url", page + "?by=bare", "--size", "360x640"},
                             (home / "bare.log").string());
    if (!bare.waitForLine("loaded", 60s)) {
        state.SkipWithError("the bare program did not load the page");
        return;
    }
    // The client's page has been asked for (its start-up may wait on the keyring first).
    const double asked = bench::wallSeconds();
    while (bench::simControl(port, "GET", "/__sim/requests").find("by=client") == std::string::npos) {
        if (bench::wallSeconds() - asked > 60) {
            state.SkipWithError("the client never asked for its start page");
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
    // Time to load and paint it (and for the spinner the client shows until then to stop).
    std::this_thread::sleep_for(kSettle);

    for (auto _ : state) {
        bench::TreeCpu clientCpu(client.pid()), bareCpu(bare.pid());
        clientCpu.reset();
        bareCpu.reset();
        const double start = bench::wallSeconds();
        while (bench::wallSeconds() - start < std::chrono::duration<double>(kMeasure).count()) {
            std::this_thread::sleep_for(1s);
            clientCpu.sample();
            bareCpu.sample();
        }
        const double wall = bench::wallSeconds() - start;
        const double clientPct = 100 * clientCpu.seconds() / wall, barePct = 100 * bareCpu.seconds() / wall;
        state.SetIterationTime(wall);
        state.counters["client_cpu_pct_of_core"] = clientPct;
        state.counters["bare_cpu_pct_of_core"] = barePct;
        state.counters["ratio"] = clientPct / barePct;
        std::printf(
            "idle CPU over %.0f s after the start page: client %.3f %% of a core (%.1f ms), bare %.3f %% (%.1f ms); "
            "client/bare %.2fx\n",
            wall, clientPct, clientCpu.seconds() * 1e3, barePct, bareCpu.seconds() * 1e3, clientPct / barePct);
    }
    if (!client.running() || kill(client.pid(), 0) != 0) state.SkipWithError("the client ended early (see its log)");
    std::printf("logs in %s\n", home.c_str());
}

}  // namespace

BENCHMARK(BM_IdleCpuAfterStartPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
