// The main queue driven by GLib's main loop, as in the program.
#include "platform/shell/main_loop_glib.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch/dispatch.h"

namespace plat::shell {
namespace main_loop_glib_test {

using namespace std::chrono_literals;

class MainQueueInGLib : public ::testing::Test {
protected:
    void SetUp() override { attachMainQueueToGLib(); }
    void TearDown() override {
        detachMainQueueFromGLib();
        // Leave nothing for the next test.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
};

TEST_F(MainQueueInGLib, TaskPostedFromAnotherThreadWakesABlockedLoop) {
    std::atomic<bool> ran{false};
    bool onMainThread = false;
    std::thread poster([&] {
        // Give the main thread time to block in poll() with nothing else to wake it.
        std::this_thread::sleep_for(50ms);
        DispatchQueue::main().async([&] {
            onMainThread = MainRunLoop::isMainThread();
            ran = true;
        });
    });
    EXPECT_TRUE(runGLibUntil([&] { return ran.load(); }, 10s));
    poster.join();
    EXPECT_TRUE(onMainThread);
}

TEST_F(MainQueueInGLib, DelayedTaskWakesTheLoopWhenDueWithoutOtherEvents) {
    bool ran = false;
    DispatchQueue::main().asyncAfter(seconds(0.03), [&] { ran = true; });
    EXPECT_TRUE(runGLibUntil([&] { return ran; }, 10s));
}

TEST_F(MainQueueInGLib, TasksRunInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        DispatchQueue::main().async([&order, i] { order.push_back(i); });
    EXPECT_TRUE(runGLibUntil([&] { return order.size() == 5; }, 10s));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Work a task posts runs on a later turn, so a task that keeps re-posting itself (a busy main
// queue) still lets GLib's other sources of the same priority run: GTK keeps handling events.
TEST_F(MainQueueInGLib, ATaskThatKeepsRepostingDoesNotStarveGLib) {
    bool glibRan = false;
    int reposts = 0;
    std::function<void()> again = [&] {
        ++reposts;
        if (!glibRan) DispatchQueue::main().async(again);
    };
    DispatchQueue::main().async(again);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &glibRan, nullptr);
    EXPECT_TRUE(runGLibUntil([&] { return glibRan; }, 10s));
    EXPECT_TRUE(runGLibUntil([&] { return !MainRunLoop::timeUntilNextDue().has_value(); }, 10s));
    EXPECT_GE(reposts, 1);
}

TEST_F(MainQueueInGLib, DetachedQueueIsNotRun) {
    detachMainQueueFromGLib();
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    EXPECT_FALSE(runGLibUntil([&] { return ran; }, 50ms));
    attachMainQueueToGLib();
    EXPECT_TRUE(runGLibUntil([&] { return ran; }, 10s));
}

TEST_F(MainQueueInGLib, VirtualClockStepsFireDelayedTasks) {
    Clock::installVirtual(Clock::now(), Clock::wallNow());
    bool ran = false;
    DispatchQueue::main().asyncAfter(seconds(30), [&] { ran = true; });
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_FALSE(ran);
    Clock::advanceVirtual(seconds(30));
    EXPECT_TRUE(runGLibUntil([&] { return ran; }, 10s));
    Clock::uninstallVirtual();
}

}  // namespace main_loop_glib_test
}  // namespace plat::shell
