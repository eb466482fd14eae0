// Costs of the dispatch layer under the real clock:
// - an async hop to the main queue, posted on the main thread and from a background queue;
// - a thousand live one-second timers on GLib's loop against plain GLib timers, and a thousand idle
//   ones: CPU of the whole process (exited threads included) as a percentage of one core.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"
#include "support/glib_loop.h"

namespace {

using namespace std::chrono_literals;
using plat::DispatchQueue;
using plat::MainRunLoop;

void bindMain() { MainRunLoop::bindToCurrentThread(); }

// Drives the main loop the way the shell's GLib source does: wait on the descriptor, run due work.
void pumpMainUntil(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_acquire)) {
        pollfd p{MainRunLoop::wakeupFd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        MainRunLoop::runDueWork();
    }
}

using bench::ownCpuSeconds;

// Post on the main thread and run: the cost of queueing and draining one task.
void BM_MainQueueAsyncSameThread(benchmark::State& state) {
    bindMain();
    const auto main = DispatchQueue::main();
    const int batch = static_cast<int>(state.range(0));
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            main.async([&counter] { ++counter; });
        while (MainRunLoop::runDueWork() > 0) {
        }
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MainQueueAsyncSameThread)->Arg(1)->Arg(100);

// Round trip: a global-queue task posts to main, main wakes from poll() and runs it.
void BM_HopFromGlobalToMain(benchmark::State& state) {
    bindMain();
    for (auto _ : state) {
        std::atomic<bool> arrived{false};
        DispatchQueue::global().async([&arrived] {
            DispatchQueue::main().async([&arrived] { arrived.store(true, std::memory_order_release); });
        });
        pumpMainUntil(arrived);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HopFromGlobalToMain)->UseRealTime();

// A background queue posting a stream of completions to main, as a transfer's delegate queue does.
void BM_SerialToMainThroughput(benchmark::State& state) {
    bindMain();
    const auto delegate = DispatchQueue::serial("bench.delegate");
    const int batch = 1000;
    for (auto _ : state) {
        std::atomic<int> done{0};
        std::atomic<bool> all{false};
        for (int i = 0; i < batch; ++i) {
            delegate.async([&] {
                DispatchQueue::main().async([&] {
                    if (done.fetch_add(1) + 1 == batch) all.store(true, std::memory_order_release);
                });
            });
        }
        pumpMainUntil(all);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SerialToMainThroughput)->UseRealTime();

// A thousand one-second timers as the program runs them (main-queue dispatch timers, delivered by
// the platform's GLib source inside GLib's loop) against a thousand plain GLib timers in the same
// run: the whole process's CPU as a share of one core for each, and the ratio per tick.
void BM_ThousandOneSecondTimers(benchmark::State& state) {
    bindMain();
    const int count = 1000;
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        long ticks = 0, plainTicks = 0;
        double pct = 0, plainPct = 0;
        {
            std::vector<std::shared_ptr<plat::DispatchTimer>> timers;
            for (int i = 0; i < count; ++i) {
                auto t = plat::DispatchTimer::create(DispatchQueue::main());
                t->setEventHandler([&ticks] { ++ticks; });
                t->setTimer(1s, 1s);
                t->resume();
                timers.push_back(std::move(t));
            }
            pct = bench::glibLoopCpuPercent(seconds);
            for (auto& t : timers)
                t->cancel();
        }
        {
            bench::GLibTimers timers(count, [&plainTicks](int) { ++plainTicks; });
            plainPct = bench::glibLoopCpuPercent(seconds);
        }
        const double perTick = pct / 100 * seconds / static_cast<double>(std::max(1L, ticks)) * 1e6;
        const double plainPerTick = plainPct / 100 * seconds / static_cast<double>(std::max(1L, plainTicks)) * 1e6;
        state.counters["cpu_pct_of_core"] = pct;
        state.counters["glib_cpu_pct_of_core"] = plainPct;
        state.counters["us_per_tick"] = perTick;
        state.counters["glib_us_per_tick"] = plainPerTick;
        state.counters["per_tick_ratio"] = perTick / plainPerTick;
    }
}
BENCHMARK(BM_ThousandOneSecondTimers)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same thousand timers, idle: armed far ahead, so the process does nothing at all.
void BM_ThousandIdleTimers(benchmark::State& state) {
    bindMain();
    double idlePct = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<plat::DispatchTimer>> timers;
        for (int i = 0; i < 1000; ++i) {
            auto t = plat::DispatchTimer::create(i % 2 ? DispatchQueue::global() : DispatchQueue::main());
            t->setEventHandler([] {});
            t->setTimer(1h, 1s);
            t->resume();
            timers.push_back(std::move(t));
        }
        MainRunLoop::runDueWork();
        const double cpu0 = ownCpuSeconds();
        std::this_thread::sleep_for(5s);
        const double cpu1 = ownCpuSeconds();
        idlePct = 100.0 * (cpu1 - cpu0) / 5.0;
        for (auto& t : timers)
            t->cancel();
    }
    state.counters["cpu_pct_of_core"] = idlePct;
}
BENCHMARK(BM_ThousandIdleTimers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
