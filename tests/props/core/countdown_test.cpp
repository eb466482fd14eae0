// Countdown timelines on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/dispatch/driver.h"
#include "platform/dispatch/run_loop.h"
#include "props/core/countdown.h"
#include "support/test_env.h"

namespace {

using namespace std::chrono_literals;

// The countdown object is shared by the whole process, so it is reset before and after each test;
// otherwise a timer left by one test could tick into the next. Tests arm keys, move the virtual
// clock and compare a log whose entries carry the second at which each block ran.
class CountdownTest : public test::EnvTest {
protected:
    void SetUp() override { KXJHCountdown::resetForTesting(); }
    void TearDown() override { KXJHCountdown::resetForTesting(); }

    KXJHCountdown& countdown() { return KXJHCountdown::shareInstance(); }
    // Virtual time since the start of the test, cut down to whole seconds.
    long now() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(env.elapsed()).count());
    }

    // Arms `key`, logging "<second>:<remaining>" per tick and "<second>:end <key>" at the end.
    void arm(const std::string& key, double seconds, std::vector<std::string>& log) {
        // Both blocks hold the log by reference, so it must outlive the countdown or the countdown
        // must be cancelled first.
        countdown().time(
            seconds,
            [this, &log](double r) {
                log.push_back(std::to_string(now()) + ":" + std::to_string(static_cast<int>(r)));
            },
            [this, &log](const std::string& k) { log.push_back(std::to_string(now()) + ":end " + k); }, key);
    }

    // Fires the due timers by hand and waits until their steps sit in the main queue, unrun.
    void queueDueTicks(std::size_t expectedSteps) {
        // Firing a timer only starts its way to the main queue, so the loop waits for the step to
        // arrive, at most 200 rounds of 50 ms. Nothing here runs the main queue, which leaves the
        // step pending for the caller to overtake.
        plat::dispatch_driver::fireDueTimers();
        for (int i = 0; i < 200 && plat::MainRunLoop::readyCount() < expectedSteps; ++i) {
            plat::dispatch_driver::waitForActivity(50ms);
        }
        ASSERT_GE(plat::MainRunLoop::readyCount(), expectedSteps);
    }
};

using Log = std::vector<std::string>;

TEST_F(CountdownTest, TicksFromTDownTo1ThenFinishAtT) {
    Log log;
    // Starts as true so that a finish block that never ran would fail the check below.
    bool inTableAtEnd = true;
    countdown().time(
        3, [&](double r) { log.push_back(std::to_string(now()) + ":" + std::to_string(static_cast<int>(r))); },
        [&](const std::string& k) {
            // The key has already left the table when the finish block runs, which is what lets
            // that block arm the same key again.
            inTableAtEnd = !countdown().timerDictionary().empty();
            log.push_back(std::to_string(now()) + ":end " + k);
        },
        "k");
    env.runUntilIdle();
    EXPECT_EQ(log, Log{"0:3"});  // first tick at once
    // Runs well past the end at second 3 to show that nothing fires after the finish.
    env.advance(plat::seconds(10));
    EXPECT_EQ(log, (Log{"0:3", "1:2", "2:1", "3:end k"}));
    EXPECT_FALSE(inTableAtEnd);
    EXPECT_TRUE(countdown().timerDictionary().empty());
}

TEST_F(CountdownTest, ZeroOrNegativeFinishesAtOnceWithoutTicks) {
    Log log;
    arm("zero", 0, log);
    arm("neg", -5, log);
    env.runUntilIdle();
    // The order in which two different keys finish within the same second is not part of the
    // check.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"0:end neg", "0:end zero"}));
    env.advance(plat::seconds(5));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CountdownTest, FinishBlockThatArmsTheSameKeyStartsAFreshCountdown) {
    Log log;
    int rounds = 0;
    // The block passes itself on as the next finish block, hence the named std::function captured
    // by reference; the round counter stops it after two. The first countdown of 2 ends at second
    // 2, the second of 1 ticks in that same second and ends at 3.
    std::function<void(const std::string&)> again = [&](const std::string& k) {
        log.push_back(std::to_string(now()) + ":end");
        if (++rounds < 2)
            countdown().time(
                1, [&](double r) { log.push_back(std::to_string(now()) + ":" + std::to_string(int(r))); }, again, k);
    };
    countdown().time(
        2, [&](double r) { log.push_back(std::to_string(now()) + ":" + std::to_string(int(r))); }, again, "k");
    env.advance(plat::seconds(10));
    EXPECT_EQ(log, (Log{"0:2", "1:1", "2:end", "2:1", "3:end"}));
}

TEST_F(CountdownTest, RearmingRestartsAndTheOldFinishNeverRuns) {
    Log log;
    arm("k", 5, log);
    env.advance(plat::seconds(2));
    Log newLog;
    arm("k", 10, newLog);
    env.runUntilIdle();
    env.advance(plat::seconds(20));
    EXPECT_EQ(log, (Log{"0:5", "1:4", "2:3"}));
    // Armed at second 2 with 10, it ticks 10 down to 1 at seconds 2 to 11 and ends at 12: ten
    // ticks and one finish make eleven entries.
    ASSERT_EQ(newLog.size(), 11u);
    EXPECT_EQ(newLog.front(), "2:10");
    EXPECT_EQ(newLog[9], "11:1");
    EXPECT_EQ(newLog.back(), "12:end k");
}

TEST_F(CountdownTest, RearmingWhileAnOldTickIsQueuedDropsThatTick) {
    Log log;
    arm("k", 5, log);
    env.runUntilIdle();
    // Stops one clock unit short of the tick, then moves the clock alone by that unit. The timer
    // is now due but its step has not run, as it would have if the advance had covered the whole
    // second.
    env.advance(plat::seconds(1) - plat::Duration(1));
    plat::Clock::advanceVirtual(plat::Duration(1));
    queueDueTicks(1);  // the old arming's tick of 4 waits in the main queue
    Log newLog;
    arm("k", 2, newLog);
    env.runUntilIdle();
    env.advance(plat::seconds(5));
    // The queued tick of 4 would have appeared here as "1:4"; arming the key again made it void
    // even though it was already on its way.
    EXPECT_EQ(log, Log{"0:5"});
    EXPECT_EQ(newLog, (Log{"1:2", "2:1", "3:end k"}));
}

TEST_F(CountdownTest, CancelWhileATickIsQueuedRunsNoBlockAgain) {
    Log log;
    arm("page", 5, log);
    env.runUntilIdle();
    env.advance(plat::seconds(1) - plat::Duration(1));
    plat::Clock::advanceVirtual(plat::Duration(1));
    queueDueTicks(1);
    // Cancelling must also void the step already queued, not just stop the timer, or a page that
    // has gone away would still get a call.
    countdown().cancelTimer("page");
    env.advance(plat::seconds(10));
    EXPECT_EQ(log, Log{"0:5"});
    EXPECT_TRUE(countdown().timerDictionary().empty());

    // Armed again afterwards, it starts from the new value.
    Log again;
    arm("page", 1, again);
    // The clock stood at 1 and moved on by 10, so the new countdown ticks at 11 and ends at 12.
    env.advance(plat::seconds(3));
    EXPECT_EQ(again, (Log{"11:1", "12:end page"}));
    countdown().cancelTimer("not-running");  // ignored
}

TEST_F(CountdownTest, PrefixCancelsSpareTheServiceKeys) {
    Log log;
    const std::vector<std::string> keys = {"luck_time", "bug_time", "shop_time", "online_time_report", "2-timeLimit",
                                           "2-35",      "20-x",     "7-13xg",    "LimitTimePopClose"};
    for (const auto& k : keys)
        arm(k, 100, log);
    env.runUntilIdle();

    // The dash is part of the prefix: "2-timeLimit" and "2-35" go, while "20-x" stays. The table
    // lists its keys in byte order, so digits come first, then capitals, then small letters.
    countdown().cancelTimersWithPrefix("2-");
    EXPECT_EQ(countdown().timerDictionary(),
              (std::vector<std::string>{"20-x", "7-13xg", "LimitTimePopClose", "bug_time", "luck_time",
                                        "online_time_report", "shop_time"}));
    // An empty prefix matches every key, yet the four service keys stay; only cancelAllTimers
    // removes them.
    countdown().cancelTimersWithPrefix("");
    EXPECT_EQ(countdown().timerDictionary(),
              (std::vector<std::string>{"bug_time", "luck_time", "online_time_report", "shop_time"}));
    countdown().cancelAllTimers();
    EXPECT_TRUE(countdown().timerDictionary().empty());
}

TEST_F(CountdownTest, ArmAndCancelFromOtherThreads) {
    Log log;
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i) {
        plat::DispatchQueue::global().async([&, i] {
            // A null tick block is allowed; the finish block still runs.
            countdown().time(
                2, nullptr, [&](const std::string&) { log.push_back("end"); }, "k" + std::to_string(i));
            // The even keys are cancelled by the same task that armed them, so four of the eight
            // countdowns are left to finish.
            if (i % 2 == 0) countdown().cancelTimer("k" + std::to_string(i));
            ++done;
        });
    }
    ASSERT_TRUE(env.runUntil([&] { return done == 8; }));
    env.advance(plat::seconds(5));
    EXPECT_EQ(log.size(), 4u);
    // Starts as true because the answer comes through a block; if that never ran, the check would
    // fail.
    bool exists = true;
    countdown().checkExistTimer("k1", [&](bool e) { exists = e; });
    env.runUntilIdle();
    EXPECT_FALSE(exists);
}

// Hours are not wrapped at a day or held to two digits: 360000 / 3600 is 100. Negative times show
// as zero, and 3725 splits into 3600 + 2 * 60 + 5.
TEST(CountdownText, TimeCaptions) {
    EXPECT_EQ(KXJHCountdown::createTimeStingWithTime(3725), "01:02:05");
    EXPECT_EQ(KXJHCountdown::createTimeStingWithTime(-1), "00:00:00");
    EXPECT_EQ(KXJHCountdown::createTimeStingWithTime(360000), "100:00:00");
    EXPECT_EQ(KXJHCountdown::createMMSS(125), "02:05");
    EXPECT_EQ(KXJHCountdown::createMMSS(-3), "00:00");
}

}  // namespace
