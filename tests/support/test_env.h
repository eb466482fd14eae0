#pragma once
// The test environment: owns the virtual clock and drives the main run loop, so tests of anything
// that uses queues, delays or timers are deterministic and never sleep.
//
//   test::TestEnv env;                       // or derive the fixture from test::EnvTest
//   plat::DispatchQueue::global().async([] { plat::DispatchQueue::main().async(...); });
//   env.runUntilIdle();                      // both hops done
//   env.advance(plat::seconds(120));         // every timer due within 120 s fires, in order
//   env.runUntil([&] { return done; });      // steps virtual time until `done` holds
//
// - Only one TestEnv at a time; make it first in the test (before any object that posts work) and
//   on the thread that runs the test body, which becomes the main thread.
// - Background queues run on real threads; the environment waits for them (and for PendingWork
//   guards) before it calls the system idle, and runs the main queue meanwhile, so a background
//   task that posts back to main, or waits on `sync(main)`, completes.
// - Virtual time moves only in `advance`, `advanceTo` and `runUntil` (and `plat::Clock::sleepFor`).
//   Stepping sets the clock to each deadline in turn, fires what is due there, then settles all
//   work before it goes on; so a 1 s timer ticks exactly 60 times in `advance(60 s)`.
// - Watchdog: every run call has a real-time budget (300 s unless changed: wide, as a loaded machine
//   may take many times a quiet one's time, and under the thread sanitizer over thirty times; it
//   stops a hang, it does not time the work). A run that exceeds it fails the test with a message
//   that says what was still pending, and returns false. If the main thread is stuck inside a task,
//   the process is aborted with that message 120 s later instead of hanging until the test
//   runner's time-out.
// - The destructor destroys all pending work without running it (as at shutdown), drops the
//   virtual clock and restores real time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"

namespace test {

// The real-time limit of a request a server answers, or of a thread's step that waits on one: a
// crowded machine may take long (64 requests at once took over 10 s under the thread sanitizer at a
// load average of 40). It only ends a test that would otherwise hang, and is never what is measured.
inline constexpr std::chrono::seconds kAnswerPatience{60};

// The transport's time-out, on the real clock, for a case whose answer never comes: short enough
// to keep the test quick, yet wide enough that the lost request reaches the simulator and the
// polls and reloads that follow it in the same case are answered on a crowded machine (400 ms cut
// them under the thread sanitizer at a load average of 40).
inline constexpr std::chrono::seconds kLostAnswerTimeout{5};

class TestEnv {
public:
    // Calendar time the virtual clock starts at, unless the test sets another:
    // 2024-06-01 12:00:00 UTC.
    static constexpr std::int64_t kDefaultUnixSeconds = 1717243200;

    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // The environment of the running test (null when none exists).
    static TestEnv* current();

    // Runs main-queue work, due timers and background work until nothing is ready or in flight.
    // Does not move the clock. Returns false (after failing the test) when the watchdog fires.
    bool runUntilIdle();
    // Moves the virtual clock forward by `d`, stopping at every deadline on the way to fire what is
    // due and settle it (as `runUntilIdle`), and settles once more at the end.
    bool advance(plat::Duration d);
    bool advanceTo(plat::TimePoint t);
    // Settles, then steps the clock from deadline to deadline until `predicate` holds. Fails the test
    // and returns false when it still does not hold after `virtualLimit` of virtual time, when
    // nothing is left that could change it, or when the watchdog fires. The predicate is checked
    // on the main thread between tasks.
    bool runUntil(const std::function<bool()>& predicate, plat::Duration virtualLimit = std::chrono::hours(1),
                  const std::string& what = "condition");

    plat::TimePoint now() const;
    plat::Duration elapsed() const;  // virtual time since the environment was made
    // The calendar time of the virtual clock (moves with `advance`).
    void setWallClock(plat::WallTime wall);
    void setWallClockUnixSeconds(std::int64_t seconds);

    // The real-time budget of each run call (the watchdog).
    void setWatchdogBudget(std::chrono::milliseconds budget);

    // The longest real time one turn of the main run loop took (the tasks it ran in a row, which
    // a desktop loop would not interrupt) since the environment was made or the last reset.
    std::chrono::nanoseconds longestMainTurn() const { return longestMainTurn_; }
    void resetLongestMainTurn() { longestMainTurn_ = {}; }

    struct Watchdog;  // implementation detail

private:
    bool settle(const std::function<bool()>* predicate, const char* what);
    bool failWatchdog(const char* what);

    plat::TimePoint start_;
    std::chrono::milliseconds budget_{300000};
    std::chrono::steady_clock::time_point runStartedReal_{};
    std::chrono::nanoseconds longestMainTurn_{};
    Watchdog* watchdog_ = nullptr;
};

// A GoogleTest fixture with a TestEnv named `env`.
class EnvTest : public ::testing::Test {
protected:
    TestEnv env;
};

}  // namespace test
