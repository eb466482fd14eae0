#pragma once
// What the bridge benchmark and the bare program share: the page and the reading of round trips.
//
// The page posts a bridge message as the game does (JSON text); every answer through its
// CallbackFromIOS makes it post the next one at once. Each interval between two arrivals at the
// native side is one round trip native -> page -> native.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench::bridge {

constexpr int kWarmUp = 100;
constexpr int kSamples = 1000;

constexpr const char* kPage = R"(<!doctype html><meta charset="utf-8"><body><script>
function post(n) {
    window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(
        {action: "benchEcho", data: {n: n, role_name: "选择小号", role_id: "r1", service_id: "s1"}}));
}
function CallbackFromIOS(text) { post(JSON.parse(text).data.n + 1); }
function start() { post(0); }
</script></body>)";

struct Stats {
    double median = 0, p99 = 0;
};

// Round-trip times (microseconds) of arrivals after the warm-up.
inline Stats statsOf(const std::vector<std::chrono::steady_clock::time_point>& arrivals) {
    std::vector<double> rounds;
    for (std::size_t i = kWarmUp + 1; i < arrivals.size(); ++i) {
        rounds.push_back(std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
    }
    std::sort(rounds.begin(), rounds.end());
    if (rounds.empty()) return {};
    return {rounds[rounds.size() / 2], rounds[std::min(rounds.size() - 1, rounds.size() * 99 / 100)]};
}

}  // namespace bench::bridge
