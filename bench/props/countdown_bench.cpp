// Cost of the keyed countdowns: arming, listing, and 1,000 live keys ticking in real time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "platform/dispatch/dispatch.h"
#include "props/core/countdown.h"

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void armKeys(KXJHCountdown& countdown, int count) {
    for (int i = 0; i < count; ++i) {
        countdown.time(1e6, [](double) {}, [](const std::string&) {}, std::to_string(i % 20) + "-key" + std::to_string(i));
    }
}

// CPU share of the whole process while 1,000 keys tick once a second each and the main loop
// delivers their steps. Target: well under 1 % of one core.
void BM_ThousandLiveKeysIdleCost(benchmark::State& state) {
    KXJHCountdown countdown;
    armKeys(countdown, 1000);
    double cpuShare = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const double wall0 = wallSeconds();
        plat::DispatchQueue::global().asyncAfter(plat::seconds(3.0), [] { plat::MainRunLoop::stop(); });
        plat::MainRunLoop::run();
        const double wall = wallSeconds() - wall0;
        const double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(wall);
        cpuShare = cpu / wall;
    }
    state.counters["cpu_percent_of_core"] = cpuShare * 100;
    state.counters["live_keys"] = static_cast<double>(countdown.timerDictionary().size());
    countdown.cancelAllTimers();
}
BENCHMARK(BM_ThousandLiveKeysIdleCost)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

void BM_ArmAndCancel(benchmark::State& state) {
    KXJHCountdown countdown;
    for (auto _ : state) {
        countdown.time(10, nullptr, nullptr, "k");
        countdown.cancelTimer("k");
    }
}
BENCHMARK(BM_ArmAndCancel);

void BM_RearmRunningKey(benchmark::State& state) {
    KXJHCountdown countdown;
    for (auto _ : state) countdown.time(10, nullptr, nullptr, "k");
    countdown.cancelAllTimers();
}
BENCHMARK(BM_RearmRunningKey);

void BM_ListKeysOfThousand(benchmark::State& state) {
    KXJHCountdown countdown;
    armKeys(countdown, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(countdown.timerDictionary());
    countdown.cancelAllTimers();
}
BENCHMARK(BM_ListKeysOfThousand);

}  // namespace
