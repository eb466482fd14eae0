/*
 * Lets a test step the dispatch layer by hand and lets the program shut it down. Stepping takes
 * due timers out of the main and background heaps, merges them and fires them, which only queues
 * their work. Waiting relies on the counters in the shared `Activity`. Discarding repeats over
 * every store of work until a pass finds nothing, and shutdown is that same discard with new work
 * refused first.
 */
#include "platform/dispatch/driver.h"

#include <algorithm>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/internal.h"
#include "platform/foundation/log.h"

namespace plat {

namespace detail {

namespace {
// Never cleared once set, so a shutdown is final.
std::atomic<bool> g_shutDown{false};
}  // namespace

bool isShutDown() { return g_shutDown.load(std::memory_order_acquire); }

}  // namespace detail

namespace dispatch_driver {

using namespace detail;

void setManualTimers(bool on) {
    activity().monitoring.store(on, std::memory_order_release);
    setManualBackgroundTimers(on);
}

std::optional<TimePoint> nextDeadline() {
    const auto main = MainLoop::shared().timers().earliest();
    const auto background = backgroundTimers().earliest();
    if (!main) return background;
    if (!background) return main;
    return std::min(*main, *background);
}

int fireDueTimers() {
    const TimePoint now = Clock::now();
    // Both heaps give up their due entries before the first one fires, so a timer set by a firing
    // handler waits for the next call even if it is already due.
    auto due = MainLoop::shared().timers().takeDue(now);
    auto more = backgroundTimers().takeDue(now);
    due.insert(due.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // One order across both heaps: by deadline, then by the order the timers were set.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Holds back the pool jobs of this loop until the function returns.
    detail::ThreadPool::Batch batch;
    for (auto& [key, entry] : due)
        entry->fire(key);
    return static_cast<int>(due.size());
}

std::int64_t backgroundInFlight() { return activity().backgroundInFlight.load(std::memory_order_acquire); }

std::int64_t externalPending() { return activity().external.load(std::memory_order_acquire); }

void waitForActivity(std::chrono::milliseconds realTimeout) {
    auto& a = activity();
    std::unique_lock lock(a.mutex);
    a.changed.wait_for(lock, realTimeout, [&a] {
        return MainLoop::shared().readyCount() > 0 || (a.backgroundInFlight.load(std::memory_order_acquire) == 0 &&
                                                       a.external.load(std::memory_order_acquire) == 0);
    });
}

void discardAllWork() {
    auto& a = activity();
    // Real time on purpose: a virtual clock stands still here and the limit would never come.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::size_t dropped = 0;
        cancelAllPerforms();
        invalidateAllRunLoopTimers();
        discardAllTimerSources();
        dropped += MainLoop::shared().timers().takeAll().size();
        dropped += backgroundTimers().takeAll().size();
        for (const auto& queue : liveQueues())
            dropped += queue->discardPending();
        auto jobs = ThreadPool::shared().takeQueued();
        dropped += jobs.size();
        // These jobs already hold a place in their queue, which `discardJob` must hand back or the
        // queue would stay blocked.
        for (auto& job : jobs)
            job.queue->discardJob(std::move(job.item));
        jobs.clear();
        // Last, so that a background task released by a `sync` onto main finds its queue emptied.
        dropped += MainLoop::shared().discardQueued();
        if (dropped == 0 && a.backgroundInFlight.load(std::memory_order_acquire) == 0) break;
        if (std::chrono::steady_clock::now() > giveUp) {
            logError("dispatch", "background tasks still running after 30 s; leaving them");
            break;
        }
        std::unique_lock lock(a.mutex);
        // Short waits, because a task still running may post more work that only another pass can
        // drop.
        a.changed.wait_for(lock, std::chrono::milliseconds(20),
                           [&a] { return a.backgroundInFlight.load(std::memory_order_acquire) == 0; });
    }
}

}  // namespace dispatch_driver

void shutdownDispatch() {
    // Set before discarding, so that tasks still running cannot refill the queues.
    detail::g_shutDown.store(true, std::memory_order_release);
    dispatch_driver::discardAllWork();
    detail::stopTimerThread();
    detail::ThreadPool::shared().stopAndJoin();
}

}  // namespace plat
