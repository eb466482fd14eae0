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

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kMeasure = 30s;
constexpr auto kSettle = 5s;

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// The simulator's request log (GET /__sim/requests), or empty.
std::string requestLog(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET /__sim/requests HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
                reply.append(chunk, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return reply;
}

// The client's settings with every simulator address on `port`.
void writeSettings(const fs::path& configHome, int port) {
    const fs::path target = configHome / "gameclient" / "settings";
    fs::create_directories(target);
    for (const char* name : {"channel.json", "account.json", "props.json"}) {
        std::ifstream in(fs::path(GAME_SOURCE_ROOT) / "resources" / "settings" / name);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::string from = "127.0.0.1:8470", to = "127.0.0.1:" + std::to_string(port);
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        std::ofstream(target / name) << s;
    }
}

void BM_IdleCpuAfterStartPage(benchmark::State& state) {
    const fs::path home = fs::temp_directory_path() / ("idle-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    const int port = freeLoopbackPort();
    writeSettings(home / "config", port);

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
    while (requestLog(port).find("by=client") == std::string::npos) {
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
