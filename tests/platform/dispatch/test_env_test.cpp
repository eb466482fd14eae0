// The test environment itself: the virtual clock, stepping, waiting for outside work, the watchdog.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"
#include "platform/foundation/date.h"
#include "recorder.h"
#include "support/test_env.h"

namespace test_env_test {

using namespace std::chrono_literals;
using dispatch_test::Recorder;
using plat::DispatchQueue;
using plat::seconds;
using EnvTest = test::EnvTest;

TEST_F(EnvTest, VirtualTimeMovesMonotonicAndCalendarClocksAndDatesTogether) {
    EXPECT_TRUE(plat::Clock::isVirtual());
    // Milliseconds and seconds must describe the same instant, hence the factor of 1000 against
    // the environment's starting date.
    EXPECT_EQ(plat::Clock::unixMilliseconds(), test::TestEnv::kDefaultUnixSeconds * 1000);
    EXPECT_EQ(plat::Date::now().unixSeconds(), test::TestEnv::kDefaultUnixSeconds);
    const auto before = plat::Clock::now();

    ASSERT_TRUE(env.advance(seconds(120)));
    EXPECT_EQ(plat::Clock::now() - before, seconds(120));
    EXPECT_EQ(plat::Clock::unixSeconds(), test::TestEnv::kDefaultUnixSeconds + 120.0);
    EXPECT_EQ(plat::Date::now().unixSeconds(), test::TestEnv::kDefaultUnixSeconds + 120);
    EXPECT_EQ(env.elapsed(), seconds(120));

    // Only the calendar clock jumps here. The monotonic clock keeps the 120 s it has gained, so
    // intervals measured across a date change stay right.
    env.setWallClockUnixSeconds(1'000'000'000);
    EXPECT_EQ(plat::unixSecondsNow(), 1'000'000'000);
    EXPECT_EQ(plat::Clock::now() - before, seconds(120)) << "setting the date does not move the monotonic clock";

    // Holding the thread moves virtual time at once, without sleeping.
    plat::Clock::sleepFor(seconds(2));
    // The two slept seconds reach both clocks: 1'000'000'000 + 2 on the calendar and 120 + 2
    // elapsed.
    EXPECT_EQ(plat::unixSecondsNow(), 1'000'000'002);
    EXPECT_EQ(env.elapsed(), seconds(122));
}

TEST(EnvLifecycle, RealTimeComesBackAfterTheEnvironment) {
    { test::TestEnv env; }
    // The environment lived only inside the braces above, so its destructor has already run when
    // the clock is asked.
    EXPECT_FALSE(plat::Clock::isVirtual());
    const auto wall = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(plat::Clock::wallNow() - wall), std::chrono::seconds(5));
    EXPECT_LT(std::abs(static_cast<double>(plat::Date::now().unixSeconds()) - plat::Clock::unixSeconds()), 5.0);
}

TEST_F(EnvTest, AdvanceStopsAtEveryDeadlineAndSettlesBackgroundWorkInBetween) {
    // A chain that alternates timers, background hops and main work: each link must see the time
    // of its own deadline, not the end of the step.
    Recorder rec;
    // The lambda calls itself through this reference, so `link` and `rec` must outlive the whole
    // chain; the advance below runs it to its end before they leave scope.
    std::function<void(int)> link = [&](int n) {
        rec.add("main " + std::to_string(n));
        if (n == 3) return;
        // `n` is copied because this call of `link` has returned by the time the delayed block
        // runs.
        DispatchQueue::global().asyncAfter(seconds(1), [&, n] {
            rec.add("global " + std::to_string(n));
            DispatchQueue::main().async([&, n] { link(n + 1); });
        });
    };
    DispatchQueue::main().async([&] { link(0); });
    ASSERT_TRUE(env.advance(seconds(100)));
    EXPECT_EQ(rec.order(), "main 0 global 0 main 1 global 1 main 2 global 2 main 3");
    // "main 0" runs at 0 and arms "global 0" for 1; its hop runs "main 1" at that same instant,
    // which arms the next for 2. Hence the pairs 1 1, 2 2, 3 3. Had the clock jumped straight to
    // the end of the step, the later entries would read 100.
    EXPECT_EQ(rec.times(), (std::vector<double>{0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(env.elapsed(), seconds(100));
}

TEST_F(EnvTest, RunUntilStepsTimeUntilThePredicateHolds) {
    bool done = false;
    DispatchQueue::main().asyncAfter(seconds(42), [&] { done = true; });
    EXPECT_TRUE(env.runUntil([&] { return done; }));
    EXPECT_EQ(env.elapsed(), seconds(42));
}

TEST_F(EnvTest, RunUntilFailsClearlyWhenNothingCanMakeThePredicateHold) {
    // The queues are empty, so the wait ends for lack of work and not because the hour is used up.
    EXPECT_NONFATAL_FAILURE(env.runUntil([] { return false; }, std::chrono::hours(1), "the reply"),
                            "the reply still does not hold and nothing is left to run");
    // Now something is left to run, but it is due at 7200 s, past the 60 s limit, so the limit
    // ends the wait and the message differs.
    DispatchQueue::main().asyncAfter(seconds(7200), [] {});
    EXPECT_NONFATAL_FAILURE(env.runUntil([] { return false; }, seconds(60), "the reply"),
                            "the reply still does not hold after 60 s of virtual time");
}

TEST_F(EnvTest, WatchdogFailsARunThatNeverSettles) {
    env.setWatchdogBudget(std::chrono::milliseconds(200));
    // A main task that reposts itself forever keeps the loop busy.
    std::function<void()> spin = [&] { DispatchQueue::main().async(spin); };
    // Each run posts the next before it returns, so the main queue is never found empty.
    DispatchQueue::main().async(spin);
    EXPECT_NONFATAL_FAILURE(env.runUntilIdle(), "TestEnv watchdog: runUntilIdle did not settle within 200 ms");
}

TEST_F(EnvTest, WaitsForOutsideWorkThatPostsBack) {
    // A transfer on a thread of its own (as a network library runs one) posts its completion to
    // the main queue; the guard keeps "idle" from being declared before it arrives.
    std::atomic<bool> go{false};
    bool completed = false;
    // The guard counts from its construction, on this thread, before the worker exists. Taken
    // inside the worker it could come too late, after idle had been declared.
    plat::PendingWork transfer;
    std::thread worker([&go, &completed, transfer = std::move(transfer)]() mutable {
        while (!go.load())
            std::this_thread::yield();
        // Post first, release second: in the other order there would be a moment with neither a
        // guard nor a queued task, and the run could end without the completion.
        DispatchQueue::main().async([&completed] { completed = true; });
        transfer.release();
    });
    // Must come before the run below, which would otherwise wait on a guard that the spinning
    // worker never releases.
    go = true;
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(completed);
    worker.join();
}

TEST_F(EnvTest, PendingWorkGuardsAreMovableAndReleaseOnce) {
    EXPECT_EQ(plat::dispatch_driver::externalPending(), 0);
    {
        plat::PendingWork a;
        plat::PendingWork b = std::move(a);
        plat::PendingWork c;
        c = std::move(b);
        // `c` held a count of its own, so there were two before the assignment; taking over the
        // one from `b` gives up the old one and leaves 1.
        EXPECT_EQ(plat::dispatch_driver::externalPending(), 1);
        c.release();
        // A second release must change nothing, or the count would drop to -1.
        c.release();
        EXPECT_EQ(plat::dispatch_driver::externalPending(), 0);
    }
    // The destructors of the two moved-from guards and the released one must not count down again.
    EXPECT_EQ(plat::dispatch_driver::externalPending(), 0);
}

TEST_F(EnvTest, TimeUntilNextDueFollowsTheVirtualClock) {
    EXPECT_FALSE(plat::MainRunLoop::timeUntilNextDue().has_value());
    DispatchQueue::main().asyncAfter(seconds(5), [] {});
    EXPECT_EQ(plat::MainRunLoop::timeUntilNextDue(), seconds(5));
    ASSERT_TRUE(env.advance(seconds(2)));
    EXPECT_EQ(plat::MainRunLoop::timeUntilNextDue(), seconds(3));
    DispatchQueue::main().async([] {});
    // A task that is ready now outranks the timer still 3 s away.
    EXPECT_EQ(plat::MainRunLoop::timeUntilNextDue(), plat::Duration::zero());
    // 2 + 3 reaches the 5 s deadline exactly, and a timer due at the very end of a step still runs
    // in it.
    ASSERT_TRUE(env.advance(seconds(3)));
    EXPECT_FALSE(plat::MainRunLoop::timeUntilNextDue().has_value());
}

TEST(Once, RunsOnceForConcurrentCallersAndAgainAfterReset) {
    test::TestEnv env;
    plat::Once once;
    std::atomic<int> runs{0};
    std::atomic<int> sawDone{0};
    for (int i = 0; i < 32; ++i) {
        DispatchQueue::global().async([&] {
            once.call([&] { ++runs; });
            // A caller that loses the race has to wait inside `call` for the winner; if it
            // returned early, `sawDone` could stay below 32.
            if (once.done()) ++sawDone;  // every caller returns after the first run has finished
        });
    }
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawDone, 32);
    once.resetForTesting();
    // Runs on the calling thread before returning, so the count can be checked without another
    // turn of the loop.
    once.call([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(SecondsHelper, RoundsToTheNearestNanosecond) {
    // 0.06 has no exact binary form, so a conversion that cut off the fraction could end up a
    // nanosecond short.
    EXPECT_EQ(seconds(0.06).count(), 60'000'000);
    EXPECT_EQ(seconds(0.01).count(), 10'000'000);
    EXPECT_EQ(seconds(120).count(), 120'000'000'000);
    EXPECT_EQ(seconds(-0.5).count(), -500'000'000);
    EXPECT_DOUBLE_EQ(plat::toSeconds(seconds(2.5)), 2.5);
}

}  // namespace test_env_test
