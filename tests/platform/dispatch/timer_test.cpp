// Dispatch timer sources, run-loop timers and delayed performs, stepped on the virtual clock.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"
#include "recorder.h"
#include "support/test_env.h"

namespace timer_test {

using namespace std::chrono_literals;
using dispatch_test::Recorder;
using plat::DispatchQueue;
using plat::DispatchTimer;
using plat::RunLoopTimer;
using plat::seconds;
using TimerTest = test::EnvTest;

std::vector<double> range(double from, double step, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(from + step * i);
    return out;
}

// ---- Dispatch timer sources ---------------------------------------------------------------------

struct TickCase {
    const char* title;
    bool onMain;   // the timer's queue: main, or a global queue whose ticks hop to main
    double start;  // seconds to the first tick
    double interval;
    double advance;             // virtual seconds to step
    std::vector<double> ticks;  // when the handler's work reached the main queue
};

std::ostream& operator<<(std::ostream& out, const TickCase& c) { return out << c.title; }

class TickTest : public TimerTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, TicksAtStartThenEveryInterval) {
    const auto& c = GetParam();
    SCOPED_TRACE(c.title);
    Recorder rec;
    auto timer = DispatchTimer::create(c.onMain ? DispatchQueue::main() : DispatchQueue::global());
    timer->setEventHandler([&rec, onMain = c.onMain] {
        if (onMain) {
            rec.add("tick");
        } else {
            DispatchQueue::main().async([&rec] { rec.add("tick"); });
        }
    });
    timer->setTimer(seconds(c.start), seconds(c.interval));
    timer->resume();
    ASSERT_TRUE(env.advance(seconds(c.advance)));
    EXPECT_EQ(rec.times(), c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Steps, TickTest,
                         ::testing::Values(
                             // The props online report: every 60 s.
                             TickCase{"60 s report", false, 60, 60, 180, {60, 120, 180}},
                             // The heartbeat: first tick at once, then every 120 s.
                             TickCase{"120 s heartbeat", false, 0, 120, 360, {0, 120, 240, 360}},
                             // The pay-result poll on the main queue: at once, then every 2 s.
                             TickCase{"2 s poll", true, 0, 2, 62, range(0, 2, 32)},
                             // The countdown's one-second ticks on a global queue, for a minute.
                             TickCase{"1 s countdown", false, 0, 1, 60, range(0, 1, 61)},
                             // One tick only.
                             TickCase{"one-shot", true, 5, 0, 60, {5}}),
                         [](const auto& testInfo) { return std::to_string(testInfo.index); });

TEST_F(TimerTest, PayResultPollSendsAtMost31Requests) {
    // The poll as the pay sheet runs it: a main-queue timer that stops itself when its counter of
    // remaining rounds drops below zero.
    Recorder requests;
    int remaining = 30;
    auto poll = DispatchTimer::create(DispatchQueue::main());
    poll->setEventHandler([&] {
        if (remaining < 0) {
            poll->cancel();
            return;
        }
        requests.add("request");
        --remaining;
    });
    poll->setTimer(0s, seconds(2));
    poll->resume();
    ASSERT_TRUE(env.advance(seconds(600)));
    EXPECT_EQ(requests.size(), 31u);
    EXPECT_EQ(requests.times(), range(0, 2, 31));
    EXPECT_TRUE(poll->isCancelled());
}

TEST_F(TimerTest, CountdownOfThreeSecondsOnAGlobalQueue) {
    // A keyed countdown: ticks on a global queue, the per-second and finish steps on main.
    Recorder rec;
    double left = 3;
    auto timer = DispatchTimer::create(DispatchQueue::global());
    timer->setEventHandler([&] {
        DispatchQueue::main().async([&] {
            if (left > 0) {
                rec.add(std::to_string(static_cast<int>(left)));
                left -= 1;
            } else {
                timer->cancel();
                rec.add("finish");
            }
        });
    });
    timer->setTimer(0s, 1s);
    timer->resume();
    ASSERT_TRUE(env.advance(10s));
    EXPECT_EQ(rec.order(), "3 2 1 finish");
    EXPECT_EQ(rec.times(), (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(TimerTest, RearmingRestartsTheSchedule) {
    Recorder rec;
    auto timer = DispatchTimer::create(DispatchQueue::main());
    timer->setEventHandler([&] { rec.add("t"); });
    timer->setTimer(0s, 1s);
    timer->resume();
    ASSERT_TRUE(env.advance(seconds(2.5)));
    timer->setTimer(0s, 1s);  // the same key armed again
    ASSERT_TRUE(env.advance(seconds(2)));
    EXPECT_EQ(rec.times(), (std::vector<double>{0, 1, 2, 2.5, 3.5, 4.5}));
}

TEST_F(TimerTest, SuspendedTicksAreDeliveredAsOneOnResume) {
    Recorder rec;
    std::vector<std::uint64_t> data;
    auto timer = DispatchTimer::create(DispatchQueue::main());
    timer->setEventHandler([&] {
        rec.add("t");
        data.push_back(timer->data());
    });
    timer->setTimer(0s, 1s);
    timer->resume();
    ASSERT_TRUE(env.advance(seconds(2.5)));  // ticks at 0, 1, 2
    timer->suspend();
    ASSERT_TRUE(env.advance(5s));  // 3 .. 7 fall due while suspended
    EXPECT_EQ(rec.size(), 3u);
    timer->resume();
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_TRUE(env.advance(seconds(0.5)));  // the schedule goes on at 8
    EXPECT_EQ(rec.times(), (std::vector<double>{0, 1, 2, 7.5, 8}));
    EXPECT_EQ(data, (std::vector<std::uint64_t>{1, 1, 1, 5, 1}));
}

TEST_F(TimerTest, TimerNotResumedNeverTicksAndDroppingTheLastReferenceCancels) {
    int ticks = 0;
    auto idle = DispatchTimer::create(DispatchQueue::main());
    idle->setEventHandler([&] { ++ticks; });
    idle->setTimer(0s, 1s);
    auto dropped = DispatchTimer::create(DispatchQueue::global());
    dropped->setEventHandler([&] { DispatchQueue::main().async([&] { ++ticks; }); });
    dropped->setTimer(1s, 1s);
    dropped->resume();
    dropped.reset();
    ASSERT_TRUE(env.advance(10s));
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, HandlersAreReleasedOnCancelSoASelfCapturingTimerIsFreed) {
    std::weak_ptr<DispatchTimer> watch;
    int ticks = 0;
    {
        auto timer = DispatchTimer::create(DispatchQueue::main());
        watch = timer;
        timer->setEventHandler([&ticks, timer] {  // the handler holds its own source
            if (++ticks == 3) timer->cancel();
        });
        timer->setTimer(0s, 1s);
        timer->resume();
    }
    ASSERT_TRUE(env.advance(10s));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(watch.expired());
}

// ---- Cancellation races -------------------------------------------------------------------------

enum class CancelFrom { MainQueue, OtherThread, OwnQueue };

struct CancelCase {
    const char* title;
    DispatchQueue::Kind queueKind;
    CancelFrom from;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.title; }

class CancelRaceTest : public TimerTest, public ::testing::WithParamInterface<CancelCase> {};

// A tick is already queued on the timer's queue (behind a task that holds the queue) when the
// timer is cancelled: the handler must not run, the cancel handler runs once.
TEST_P(CancelRaceTest, CancelWhileATickIsQueued) {
    const auto& c = GetParam();
    SCOPED_TRACE(c.title);
    const DispatchQueue queue =
        c.queueKind == DispatchQueue::Kind::Main ? DispatchQueue::main() : DispatchQueue::serial("timer.queue");
    std::atomic<int> handled{0}, cancelled{0};
    auto timer = DispatchTimer::create(queue);
    timer->setEventHandler([&] { ++handled; });
    timer->setCancelHandler([&] { ++cancelled; });

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    if (c.queueKind != DispatchQueue::Kind::Main) {
        // Hold the serial queue so that the tick waits behind this task.
        queue.async([&] {
            {
                std::unique_lock lock(m);
                cv.wait_for(lock, 10s, [&] { return release; });
            }
            if (c.from == CancelFrom::OwnQueue) timer->cancel();
        });
    }
    timer->setTimer(0s, 1s);
    timer->resume();
    ASSERT_EQ(plat::dispatch_driver::fireDueTimers(), 1);  // the tick is queued, not yet run
    if (c.from == CancelFrom::OtherThread) {
        std::thread([&] { timer->cancel(); }).join();
    } else if (c.from == CancelFrom::MainQueue) {
        timer->cancel();
    }
    {
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    }
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(timer->isCancelled());
}

INSTANTIATE_TEST_SUITE_P(
    Races, CancelRaceTest,
    ::testing::Values(
        CancelCase{"main-queue timer, cancel on main", DispatchQueue::Kind::Main, CancelFrom::MainQueue},
        CancelCase{"main-queue timer, cancel from a thread", DispatchQueue::Kind::Main, CancelFrom::OtherThread},
        CancelCase{"serial-queue timer, cancel from main", DispatchQueue::Kind::Serial, CancelFrom::MainQueue},
        CancelCase{"serial-queue timer, cancel from a thread", DispatchQueue::Kind::Serial, CancelFrom::OtherThread},
        CancelCase{"serial-queue timer, cancel on its own queue", DispatchQueue::Kind::Serial, CancelFrom::OwnQueue}),
    [](const auto& testInfo) { return std::to_string(testInfo.index); });

TEST_F(TimerTest, ManyTimersCancelledFromOtherThreadsWhileTicking) {
    // Real races between ticks delivered on pool threads and cancels from other pool threads (for
    // ThreadSanitizer). What holds in every interleaving: at most the handler call already under
    // way when `cancel` returned still counts, nothing after it; the cancel handler runs once.
    constexpr int kTimers = 64;
    struct Probe {
        std::shared_ptr<DispatchTimer> timer;
        std::atomic<int> ticks{0};
        std::atomic<int> ticksWhenCancelled{-1};
        std::atomic<int> cancelHandlers{0};
    };
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < kTimers; ++i) {
        auto p = std::make_unique<Probe>();
        p->timer = DispatchTimer::create(DispatchQueue::global());
        Probe* raw = p.get();
        p->timer->setEventHandler([raw] { ++raw->ticks; });
        p->timer->setCancelHandler([raw] { ++raw->cancelHandlers; });
        p->timer->setTimer(0s, seconds(0.1));
        p->timer->resume();
        probes.push_back(std::move(p));
    }
    // Cancel each timer from a global task at an instant when it also ticks.
    for (int i = 0; i < kTimers; ++i) {
        Probe* raw = probes[i].get();
        DispatchQueue::global().asyncAfter(seconds(0.1 * (i % 10)), [raw] {
            raw->timer->cancel();
            raw->ticksWhenCancelled = raw->ticks.load();
        });
    }
    ASSERT_TRUE(env.advance(2s));
    std::vector<int> settled;
    for (const auto& p : probes)
        settled.push_back(p->ticks);
    ASSERT_TRUE(env.advance(2s));
    for (int i = 0; i < kTimers; ++i) {
        const Probe& p = *probes[i];
        EXPECT_EQ(p.ticks, settled[i]) << "timer " << i << " ticked after its cancel had settled";
        EXPECT_GE(p.ticksWhenCancelled, 0) << "timer " << i;
        EXPECT_LE(p.ticks - p.ticksWhenCancelled, 1) << "timer " << i;
        EXPECT_LE(p.ticks, i % 10 + 1) << "timer " << i;
        EXPECT_EQ(p.cancelHandlers, 1) << "timer " << i;
    }
}

// ---- Run-loop timers ----------------------------------------------------------------------------

TEST_F(TimerTest, TurntableWalkOf16StepsEvery60ms) {
    // A draw run: a repeating 0.06 s timer whose sixteenth step queues the end of the run, which
    // invalidates the timer that fired.
    Recorder steps;
    int currentTime = 0;
    const int stopTime = 15;
    auto timer = RunLoopTimer::scheduled(seconds(0.06), true, [&](const std::shared_ptr<RunLoopTimer>& fired) {
        ++currentTime;
        steps.add("step");
        if (currentTime > stopTime) {
            DispatchQueue::main().async([fired, &steps] {
                fired->invalidate();
                steps.add("end");
            });
        }
    });
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(currentTime, 16);
    EXPECT_FALSE(timer->isValid());
    const auto t = steps.times();
    ASSERT_EQ(t.size(), 17u);
    EXPECT_NEAR(t[15], 0.96, 1e-9);
    EXPECT_NEAR(t[16], 0.96, 1e-9);  // the end runs right after the last step
}

struct LoopTimerCase {
    const char* title;
    double interval;
    bool repeats;
    double advance;
    std::size_t firings;
};

std::ostream& operator<<(std::ostream& out, const LoopTimerCase& c) { return out << c.title; }

class LoopTimerTest : public TimerTest, public ::testing::WithParamInterface<LoopTimerCase> {};

TEST_P(LoopTimerTest, FiresOnTheMainRunLoop) {
    const auto& c = GetParam();
    SCOPED_TRACE(c.title);
    Recorder rec;
    auto timer = RunLoopTimer::scheduled(seconds(c.interval), c.repeats, [&](const auto&) {
        EXPECT_TRUE(plat::MainRunLoop::isMainThread());
        rec.add("fire");
    });
    ASSERT_TRUE(env.advance(seconds(c.advance)));
    EXPECT_EQ(rec.size(), c.firings);
    EXPECT_EQ(timer->isValid(), c.repeats);
    timer->invalidate();
}

INSTANTIATE_TEST_SUITE_P(Intervals, LoopTimerTest,
                         ::testing::Values(LoopTimerCase{"0.01 s walk", 0.01, true, 1.0, 100},
                                           LoopTimerCase{"0.2 s title dots", 0.2, true, 2.0, 10},
                                           LoopTimerCase{"one-shot", 1.0, false, 5.0, 1},
                                           LoopTimerCase{"interval 0 counts as 0.1 ms", 0.0, true, 0.001, 10}),
                         [](const auto& testInfo) { return std::to_string(testInfo.index); });

TEST_F(TimerTest, LateRunLoopTimerSkipsTheFiringsItMissed) {
    Recorder rec;
    auto timer = RunLoopTimer::scheduled(seconds(0.1), true, [&](const auto&) { rec.add("fire"); });
    // The main thread is held for 0.35 s from 0.05 s on.
    DispatchQueue::main().asyncAfter(seconds(0.05), [] { plat::Clock::sleepFor(seconds(0.35)); });
    ASSERT_TRUE(env.advance(seconds(0.65)));
    timer->invalidate();
    const auto t = rec.times();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[0], 0.40, 1e-9);  // late, once
    EXPECT_NEAR(t[1], 0.50, 1e-9);  // back on the grid
    EXPECT_NEAR(t[2], 0.60, 1e-9);
}

TEST_F(TimerTest, InvalidateDropsAFiringAlreadyQueued) {
    int fired = 0;
    auto timer = RunLoopTimer::scheduled(seconds(1), true, [&](const auto&) { ++fired; });
    plat::Clock::setVirtualNow(env.now() + seconds(1));
    ASSERT_EQ(plat::dispatch_driver::fireDueTimers(), 1);  // queued on main, not run
    timer->invalidate();
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, RunLoopHoldsItsTimersUntilInvalidated) {
    int fired = 0;
    std::weak_ptr<RunLoopTimer> watch;
    {
        auto timer = RunLoopTimer::scheduled(seconds(1), true, [&](const std::shared_ptr<RunLoopTimer>& t) {
            if (++fired == 2) t->invalidate();
        });
        watch = timer;
    }
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(watch.expired());
}

// ---- Delayed performs ---------------------------------------------------------------------------

struct Popup {
    Recorder* rec;
    // The debounced confirm: each tap cancels the waiting one and schedules a new one 1 s later.
    void sureBtnClick() {
        plat::cancelPreviousPerformRequests(this);
        plat::performAfterDelay(this, "delayMethod", seconds(1), [this] { rec->add("exchange"); });
    }
};

TEST_F(TimerTest, DebouncedConfirmRunsOnce1sAfterTheLastTap) {
    Recorder rec;
    Popup popup{&rec};
    for (int tap = 0; tap < 3; ++tap) {
        popup.sureBtnClick();
        ASSERT_TRUE(env.advance(seconds(0.5)));
    }
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(rec.order(), "exchange");
    EXPECT_EQ(rec.times(), (std::vector<double>{2.0}));
}

TEST_F(TimerTest, CancellingPerformsByTargetAndSelector) {
    Recorder rec;
    int a = 0, b = 0;  // two targets
    plat::performAfterDelay(&a, "one", 1s, [&] { rec.add("a.one"); });
    plat::performAfterDelay(&a, "two", 1s, [&] { rec.add("a.two"); });
    plat::performAfterDelay(&b, "one", 1s, [&] { rec.add("b.one"); });
    plat::performAfterDelay(&b, "two", 2s, [&] { rec.add("b.two"); });
    plat::cancelPreviousPerformRequests(&a, "one");  // only that selector of that target
    plat::cancelPreviousPerformRequests(&b);         // everything of b
    plat::performAfterDelay(&b, "one", 3s, [&] { rec.add("b.again"); });
    ASSERT_TRUE(env.advance(5s));
    EXPECT_EQ(rec.order(), "a.two b.again");
}

TEST_F(TimerTest, PerformCancelledAfterItFellDueButBeforeItRanNeverRuns) {
    int ran = 0;
    int target = 0;
    plat::performAfterDelay(&target, "x", 1s, [&] { ++ran; });
    plat::Clock::setVirtualNow(env.now() + 1s);
    ASSERT_EQ(plat::dispatch_driver::fireDueTimers(), 1);
    plat::cancelPreviousPerformRequests(&target);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(ran, 0);
}

TEST_F(TimerTest, PerformKeepsWhatItCapturesAlive) {
    // Closing the pop-up does not cancel its pending confirm: the task holds the pop-up.
    Recorder rec;
    auto popup = std::make_shared<Popup>(Popup{&rec});
    std::weak_ptr<Popup> watch = popup;
    plat::performAfterDelay(popup.get(), "delayMethod", 1s, [popup] { popup->rec->add("exchange"); });
    popup.reset();  // closed
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(env.advance(2s));
    EXPECT_EQ(rec.order(), "exchange");
    EXPECT_TRUE(watch.expired());
}

}  // namespace timer_test
