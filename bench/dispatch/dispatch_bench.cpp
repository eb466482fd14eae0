// Costs of the dispatch layer under the real clock:
// - an async hop to the main queue, posted on the main thread and from a background queue;
// - a thousand live one-second timers: CPU per second with their ticks, and CPU while idle between
//   ticks, as a percentage of one core (counters "cpu_pct_of_core").
#include <poll.h>
#include <dirent.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"

namespace {

using namespace std::chrono_literals;
using plat::DispatchQueue;
using plat::MainRunLoop;

void bindMain() {
    MainRunLoop::bindToCurrentThread();
}

// Drives the main loop the way the shell's GLib source does: wait on the descriptor, run due work.
void pumpMainUntil(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_acquire)) {
        pollfd p{MainRunLoop::wakeupFd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        MainRunLoop::runDueWork();
    }
}

// CPU time of the whole process, in seconds, from the scheduler's per-thread run time (nanosecond
// precision; getrusage counts in clock ticks, too coarse for an idle process).
double processCpuSeconds() {
    double total = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/schedstat");
            unsigned long long runNs = 0;
            if (stat >> runNs) total += static_cast<double>(runNs) / 1e9;
        }
        ::closedir(dir);
    }
    return total;
}

// Post on the main thread and run: the cost of queueing and draining one task.
void BM_MainQueueAsyncSameThread(benchmark::State& state) {
    bindMain();
    const auto main = DispatchQueue::main();
    const int batch = static_cast<int>(state.range(0));
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) main.async([&counter] { ++counter; });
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
        DispatchQueue::global().async(
            [&arrived] { DispatchQueue::main().async([&arrived] { arrived.store(true, std::memory_order_release); }); });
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

// A thousand one-second timers on a global queue, each tick hopping to main (as the countdowns do).
// One iteration arms them, lets them run for `seconds` of real time, and reports CPU use.
void BM_ThousandOneSecondTimers(benchmark::State& state) {
    bindMain();
    const int count = 1000;
    const int seconds = static_cast<int>(state.range(0));
    double busyPct = 0, idlePct = 0;
    std::atomic<long> ticks{0};
    for (auto _ : state) {
        std::vector<std::shared_ptr<plat::DispatchTimer>> timers;
        long mainTicks = 0;
        for (int i = 0; i < count; ++i) {
            auto t = plat::DispatchTimer::create(DispatchQueue::global());
            t->setEventHandler([&ticks, &mainTicks] {
                ticks.fetch_add(1, std::memory_order_relaxed);
                DispatchQueue::main().async([&mainTicks] { ++mainTicks; });
            });
            t->setTimer(1s, 1s);
            t->resume();
            timers.push_back(std::move(t));
        }
        const auto start = std::chrono::steady_clock::now();
        // Whole run, ticks included: drive main from the descriptor like the shell.
        const double cpu0 = processCpuSeconds();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
            pollfd p{MainRunLoop::wakeupFd(), POLLIN, 0};
            ::poll(&p, 1, 50);
            MainRunLoop::runDueWork();
        }
        const double cpu1 = processCpuSeconds();
        busyPct = 100.0 * (cpu1 - cpu0) / seconds;
        // Idle between ticks: from 0.2 s after a tick to 0.8 s after it, nothing is due.
        const auto sinceStart = std::chrono::steady_clock::now() - start;
        const auto nextTick = start + std::chrono::ceil<std::chrono::seconds>(sinceStart);
        std::this_thread::sleep_until(nextTick + 200ms);
        MainRunLoop::runDueWork();
        const double idle0 = processCpuSeconds();
        std::this_thread::sleep_until(nextTick + 800ms);
        const double idle1 = processCpuSeconds();
        idlePct = 100.0 * (idle1 - idle0) / 0.6;
        for (auto& t : timers) t->cancel();
        timers.clear();
        MainRunLoop::runDueWork();
        benchmark::DoNotOptimize(mainTicks);
    }
    state.counters["cpu_pct_of_core_with_ticks"] = busyPct;
    state.counters["cpu_pct_of_core_idle_between_ticks"] = idlePct;
    state.counters["ticks"] = static_cast<double>(ticks.load());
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
        const double cpu0 = processCpuSeconds();
        std::this_thread::sleep_for(5s);
        const double cpu1 = processCpuSeconds();
        idlePct = 100.0 * (cpu1 - cpu0) / 5.0;
        for (auto& t : timers) t->cancel();
    }
    state.counters["cpu_pct_of_core"] = idlePct;
}
BENCHMARK(BM_ThousandIdleTimers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
