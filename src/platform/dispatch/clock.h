#pragma once
// The one clock of the process. Every delay, timer, time-out and animation reads it, so tests can
// replace real time by a virtual clock that only moves when the test environment steps it.
//
// - `now()` is monotonic: use it for deadlines and intervals, never the wall clock.
// - `wallNow()` is the calendar time (dates, "Unix seconds" in requests). Under the virtual clock it
//   moves together with `now()`: advancing 120 s moves both by 120 s.
// - In the program the clock is real (steady_clock / system_clock). Only the test environment
//   installs the virtual clock, before any queue or timer is used by the test.
#include <chrono>
#include <cstdint>
#include <functional>

namespace plat {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// Seconds as the product writes them (0.06, 1.0, 120) turned into a Duration, rounded to the
// nearest nanosecond.
constexpr Duration seconds(double s) {
    const double ns = s * 1e9;
    return Duration(static_cast<std::int64_t>(ns < 0 ? ns - 0.5 : ns + 0.5));
}
// A Duration as seconds, for logs and for callers that count in double seconds.
constexpr double toSeconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

class Clock {
public:
    // Monotonic time for timers and delays.
    static TimePoint now();
    // Calendar time.
    static WallTime wallNow();
    static double unixSeconds();             // fractional seconds since 1970-01-01 UTC
    static std::int64_t unixMilliseconds();  // whole milliseconds since 1970-01-01 UTC

    // Blocks the calling thread for `d`. Under the virtual clock nothing sleeps: the clock is moved
    // forward by `d` at once (the thread "held" the time), and work that fell due meanwhile runs the
    // next time the test environment steps.
    static void sleepFor(Duration d);

    static bool isVirtual();

    // --- Virtual clock control: for the test environment only. ---
    // Installs the virtual clock at the given monotonic and calendar times (both then move together).
    static void installVirtual(TimePoint start, WallTime wallStart);
    // Back to real time. Pending timers keep their deadlines, which are then read against real time.
    static void uninstallVirtual();
    // Moves the virtual clock to `t` (never backwards: an earlier `t` is ignored). Only moves time;
    // the test environment decides what runs.
    static void setVirtualNow(TimePoint t);
    static void advanceVirtual(Duration d);
    // Sets the calendar time under the virtual clock without moving the monotonic time (a test
    // that needs "today" to be a given date).
    static void setVirtualWallNow(WallTime wall);
};

}  // namespace plat
