/*
 * Tells time from the system clocks or, once installed, from a process-wide virtual clock that
 * moves only on request. The virtual state lives in atomics: a monotonic time, and the distance
 * from it to wall time, so that advancing the first moves both. Whenever virtual time moves or the
 * clock is switched, the waiting loops are woken to check their deadlines again.
 */
#include "platform/dispatch/clock.h"

#include <atomic>
#include <thread>

#include "platform/dispatch/internal.h"
#include "platform/foundation/date.h"

namespace plat {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualNowNs{0};     // steady_clock epoch based
std::atomic<std::int64_t> g_wallMinusMonoNs{0};  // wall = mono + this, under the virtual clock

void clockChanged() {
    // Deadlines are read against the clock: let the loops that wait on them look again.
    detail::wakeTimerThread();
    detail::MainLoop::shared().wake();
    detail::activity().notify();
}

}  // namespace

TimePoint Clock::now() {
    // Pairs with the release store in installVirtual: a thread that sees the flag set also sees
    // the start values.
    if (g_virtual.load(std::memory_order_acquire)) {
        return TimePoint(Duration(g_virtualNowNs.load(std::memory_order_acquire)));
    }
    return std::chrono::steady_clock::now();
}

WallTime Clock::wallNow() {
    if (g_virtual.load(std::memory_order_acquire)) {
        const std::int64_t ns =
            g_virtualNowNs.load(std::memory_order_acquire) + g_wallMinusMonoNs.load(std::memory_order_acquire);
        return WallTime(std::chrono::duration_cast<WallTime::duration>(Duration(ns)));
    }
    return std::chrono::system_clock::now();
}

double Clock::unixSeconds() { return std::chrono::duration<double>(wallNow().time_since_epoch()).count(); }

std::int64_t Clock::unixMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(wallNow().time_since_epoch()).count();
}

void Clock::sleepFor(Duration d) {
    if (d <= Duration::zero()) return;
    if (isVirtual()) {
        // Nobody really waits here: the sleep moves virtual time forward for the whole process and
        // returns.
        advanceVirtual(d);
    } else {
        std::this_thread::sleep_for(d);
    }
}

bool Clock::isVirtual() { return g_virtual.load(std::memory_order_acquire); }

void Clock::installVirtual(TimePoint start, WallTime wallStart) {
    const std::int64_t mono = start.time_since_epoch().count();
    const std::int64_t wall = std::chrono::duration_cast<Duration>(wallStart.time_since_epoch()).count();
    // Both values are stored before the flag, so no reader can find the virtual clock on without
    // its start time.
    g_virtualNowNs.store(mono, std::memory_order_release);
    // With a start of 5 s and wall time 100 s the offset is 95 s; advancing by 10 s then gives 15
    // s and 110 s.
    g_wallMinusMonoNs.store(wall - mono, std::memory_order_release);
    g_virtual.store(true, std::memory_order_release);
    // Dates follow the virtual clock too.
    setWallClockForTesting([] { return Clock::wallNow(); });
    clockChanged();
}

void Clock::uninstallVirtual() {
    setWallClockForTesting({});
    g_virtual.store(false, std::memory_order_release);
    clockChanged();
}

void Clock::setVirtualNow(TimePoint t) {
    const std::int64_t target = t.time_since_epoch().count();
    std::int64_t current = g_virtualNowNs.load(std::memory_order_acquire);
    bool moved = false;
    // Time only moves forward: a target at or before the present changes nothing. A failed
    // exchange reloads current, so the loop also ends when another thread has already gone past
    // the target.
    while (target > current) {
        if (g_virtualNowNs.compare_exchange_weak(current, target, std::memory_order_acq_rel)) {
            moved = true;
            break;
        }
    }
    if (moved && isVirtual()) clockChanged();
}

void Clock::advanceVirtual(Duration d) {
    // Zero and negative steps are ignored, so this cannot turn time back either.
    if (d <= Duration::zero()) return;
    // An atomic add, so steps made by several threads at once all count.
    g_virtualNowNs.fetch_add(d.count(), std::memory_order_acq_rel);
    if (isVirtual()) clockChanged();
}

void Clock::setVirtualWallNow(WallTime wall) {
    const std::int64_t ns = std::chrono::duration_cast<Duration>(wall.time_since_epoch()).count();
    // Only the offset changes, so wall time may jump either way while monotonic deadlines stay
    // put; hence no wake-up.
    g_wallMinusMonoNs.store(ns - g_virtualNowNs.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace plat
