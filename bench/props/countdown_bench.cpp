// Cost of the keyed countdowns: arming, listing, and 1,000 live keys ticking in real time.
//
// The ticking cost runs the service as the program does: its main-queue timers delivered by the
// platform's GLib source, inside GLib's loop. Its baseline, in the same run, is what a program
// without the platform would write: 1,000 plain one-second GLib timers, each lowering a remaining
// count and calling a block. Reported: the whole process's CPU as a share of one core for each,
// and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "props/core/countdown.h"
#include "support/glib_loop.h"

namespace {

constexpr int kKeys = 1000;
constexpr double kSeconds = 5;

void armKeys(
    KXJHCountdown& countdown, int count, const KXJHCountdown::TimeDownBlock& timeDown = [](double) {}) {
    for (int i = 0; i < count; ++i) {
        countdown.time(
            1e6, timeDown, [](const std::string&) {}, std::to_string(i % 20) + "-key" + std::to_string(i));
    }
}

void BM_ThousandLiveKeysOnTheGLibLoop(benchmark::State& state) {
    plat::MainRunLoop::bindToCurrentThread();
    for (auto _ : state) {
        long serviceTicks = 0, plainTicks = 0;
        double servicePct = 0, plainPct = 0;
        {
            KXJHCountdown countdown;
            armKeys(countdown, kKeys, [&serviceTicks](double) { ++serviceTicks; });
            servicePct = bench::glibLoopCpuPercent(kSeconds);
            countdown.cancelAllTimers();
        }
        {
            std::vector<double> remaining(kKeys, 1e6);
            std::function<void(double)> timeDown = [&plainTicks](double) { ++plainTicks; };
            bench::GLibTimers timers(kKeys, [&](int i) { timeDown(remaining[static_cast<std::size_t>(i)]--); });
            plainPct = bench::glibLoopCpuPercent(kSeconds);
        }
        // The service ticks once at arming and GLib's timers do not: compare the cost per tick.
        const double servicePerTick =
            servicePct / 100 * kSeconds / static_cast<double>(std::max(1L, serviceTicks)) * 1e6;
        const double plainPerTick = plainPct / 100 * kSeconds / static_cast<double>(std::max(1L, plainTicks)) * 1e6;
        state.SetIterationTime(kSeconds);
        state.counters["service_cpu_pct_of_core"] = servicePct;
        state.counters["glib_timers_cpu_pct_of_core"] = plainPct;
        state.counters["service_us_per_tick"] = servicePerTick;
        state.counters["glib_us_per_tick"] = plainPerTick;
        state.counters["per_tick_ratio"] = servicePerTick / plainPerTick;
        std::printf(
            "1,000 live keys for %.0f s: service %.3f %% of a core (%ld ticks, %.2f us each), plain GLib timers "
            "%.3f %% (%ld ticks, %.2f us each); service/GLib %.2fx per tick\n",
            kSeconds, servicePct, serviceTicks, servicePerTick, plainPct, plainTicks, plainPerTick,
            servicePerTick / plainPerTick);
    }
}
BENCHMARK(BM_ThousandLiveKeysOnTheGLibLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
    for (auto _ : state)
        countdown.time(10, nullptr, nullptr, "k");
    countdown.cancelAllTimers();
}
BENCHMARK(BM_RearmRunningKey);

void BM_ListKeysOfThousand(benchmark::State& state) {
    KXJHCountdown countdown;
    armKeys(countdown, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(countdown.timerDictionary());
    countdown.cancelAllTimers();
}
BENCHMARK(BM_ListKeysOfThousand);

}  // namespace
