#pragma once
// The main run loop: it drains the main queue and fires the main-thread timers (delayed tasks on the
// main queue, delayed performs, run-loop timers, dispatch timers on the main queue).
//
// Three ways to drive it:
// - the GTK shell hooks it into GLib's main loop: watch `wakeupFd()` for input, use
//   `timeUntilNextDue()` as the source's time-out, and call `runDueWork()` when either fires;
// - a program without GLib calls `run()` on the main thread and `stop()` from anywhere;
// - tests drive it through the test environment (tests/support/test_env.h), never directly.
#include <optional>
#include <string_view>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/task.h"

namespace plat {

class MainRunLoop {
public:
    // --- Integration with a host loop (GLib) ---
    // An eventfd that becomes readable when another thread posts work to the main queue or gives a
    // main-thread timer an earlier deadline than before. Work the main thread posts itself shows in
    // `timeUntilNextDue()` (zero) instead, so a host loop asks that before every sleep, as a GLib
    // source's prepare does. `runDueWork()` clears the descriptor; do not read it yourself.
    static int wakeupFd();
    // Main thread only. Moves every main-thread timer that is due into the main queue (in deadline
    // order), then runs the tasks that were queued when it started; work those tasks post runs on
    // the next call (the wake-up descriptor is readable again by then). Returns the number of tasks
    // run. A nested call from inside a main-queue task does nothing and returns 0.
    static int runDueWork();
    // Time until the main loop has something to do: zero when tasks are queued or a timer is due,
    // empty when nothing is queued or scheduled at all.
    static std::optional<Duration> timeUntilNextDue();
    // The earliest deadline of the main-thread timers, if any.
    static std::optional<TimePoint> nextDeadline();
    // Number of tasks in the main queue that are ready to run.
    static std::size_t readyCount();

    // --- Standalone loop ---
    // Main thread only: runs until `stop()` is called, sleeping in poll() between due items.
    static void run();
    // Any thread: makes `run()` return after the current task.
    static void stop();

    // --- The main thread ---
    // The main thread is the thread that started the process, unless another one is bound (tests
    // bind the thread the test body runs on).
    static bool isMainThread();
    static void bindToCurrentThread();
};

// Delayed performs on the main run loop (the platform's "perform after delay" keyed by target and
// selector). `target` is only a key: the task keeps alive what it captures, so a task that must run
// even after its owner lets go (as the platform's retained target does) captures the owner strongly.
void performAfterDelay(const void* target, std::string_view selector, Duration delay, Task task);
// Cancels every perform of `target` that has not started yet (any selector).
void cancelPreviousPerformRequests(const void* target);
// Cancels the performs of `target` with this selector that have not started yet.
void cancelPreviousPerformRequests(const void* target, std::string_view selector);

}  // namespace plat
