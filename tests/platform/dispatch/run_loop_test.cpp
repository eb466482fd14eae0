// The main run loop under the real clock, as the shell's GLib source drives it: the wake-up
// descriptor, "time until next due", running due work, and the standalone loop. No test waits for a
// deadline: the work is either ready at once or woken by another thread.
#include <poll.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"

namespace run_loop_test {

using namespace std::chrono_literals;
using plat::DispatchQueue;
using plat::MainRunLoop;

bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

class RealClockLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(plat::Clock::isVirtual());
        MainRunLoop::bindToCurrentThread();
        plat::dispatch_driver::discardAllWork();
        MainRunLoop::runDueWork();  // clears a stale wake-up
    }
    void TearDown() override { plat::dispatch_driver::discardAllWork(); }
};

TEST_F(RealClockLoop, PostFromAnotherThreadWakesTheDescriptorAndRunsOnTheMainThread) {
    const int fd = MainRunLoop::wakeupFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(readable(fd, 0));
    EXPECT_FALSE(MainRunLoop::timeUntilNextDue().has_value());

    std::atomic<bool> ranOnMain{false};
    std::thread([&] { DispatchQueue::main().async([&] { ranOnMain = MainRunLoop::isMainThread(); }); }).join();
    EXPECT_TRUE(readable(fd, 10'000));
    EXPECT_EQ(MainRunLoop::timeUntilNextDue(), plat::Duration::zero());
    EXPECT_EQ(MainRunLoop::readyCount(), 1u);

    EXPECT_EQ(MainRunLoop::runDueWork(), 1);
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(readable(fd, 0)) << "running the work clears the wake-up";
    EXPECT_EQ(MainRunLoop::runDueWork(), 0);
}

TEST_F(RealClockLoop, WorkPostedWhileRunningWaitsForTheNextRound) {
    int inner = 0;
    DispatchQueue::main().async([&] { DispatchQueue::main().async([&] { ++inner; }); });
    EXPECT_EQ(MainRunLoop::runDueWork(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(MainRunLoop::timeUntilNextDue(), plat::Duration::zero()) << "the host loop must come back for it";
    EXPECT_EQ(MainRunLoop::runDueWork(), 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(RealClockLoop, AnEarlierMainTimerWakesTheHostLoopToRecomputeItsTimeout) {
    DispatchQueue::main().asyncAfter(1h, [] {});
    MainRunLoop::runDueWork();
    const auto far = MainRunLoop::timeUntilNextDue();
    ASSERT_TRUE(far.has_value());
    EXPECT_GT(*far, 59min);
    std::thread([] { DispatchQueue::main().asyncAfter(30min, [] {}); }).join();
    EXPECT_TRUE(readable(MainRunLoop::wakeupFd(), 10'000));
    EXPECT_LE(*MainRunLoop::timeUntilNextDue(), 30min);
}

TEST_F(RealClockLoop, NoWakeUpIsLostWhenPostsRaceWithTheLoop) {
    // Posters on four threads each wait for their task to run before posting the next, so every
    // post races with the main loop clearing its wake-up. A lost wake-up leaves poll() asleep with
    // work queued, which the 10 s poll time-out turns into a failure instead of a hang.
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::atomic<int> ran{0};
    std::atomic<bool> lost{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kRounds && !lost; ++i) {
                std::atomic<bool> done{false};
                DispatchQueue::main().async([&] {
                    done = true;
                    ++ran;
                });
                while (!done && !lost)
                    std::this_thread::yield();
            }
        });
    }
    while (ran < kThreads * kRounds) {
        if (!readable(MainRunLoop::wakeupFd(), 10'000) && MainRunLoop::readyCount() > 0) {
            lost = true;
            break;
        }
        MainRunLoop::runDueWork();
    }
    for (auto& p : posters)
        p.join();
    EXPECT_FALSE(lost) << "work was queued but the wake-up descriptor stayed quiet";
    EXPECT_EQ(ran, kThreads * kRounds);
}

TEST_F(RealClockLoop, StandaloneLoopRunsUntilStopped) {
    std::atomic<int> hops{0};
    // Ten round trips main -> global -> main, then a stop from a background thread.
    std::function<void()> hop = [&] {
        if (++hops == 10) {
            DispatchQueue::global().async([] { MainRunLoop::stop(); });
            return;
        }
        DispatchQueue::global().async([&] { DispatchQueue::main().async(hop); });
    };
    DispatchQueue::main().async(hop);
    MainRunLoop::run();
    EXPECT_EQ(hops, 10);
}

TEST_F(RealClockLoop, BackgroundTimersTickUnderTheRealClock) {
    // The timer thread serves background timers by itself; a zero start fires at once.
    std::atomic<int> ticks{0};
    auto timer = plat::DispatchTimer::create(DispatchQueue::global());
    timer->setEventHandler([&] {
        ++ticks;
        DispatchQueue::main().async([] { MainRunLoop::stop(); });
    });
    timer->setTimer(0s, 1h);
    timer->resume();
    MainRunLoop::run();
    EXPECT_EQ(ticks, 1);
    timer->cancel();
}

}  // namespace run_loop_test
