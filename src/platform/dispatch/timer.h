#pragma once
// Timers: dispatch timer sources (ticks delivered on any queue) and repeating run-loop timers (fired
// by the main run loop). Both read the one clock and sit in a single timer heap per loop (one for
// the main run loop, one for all other queues), never a thread per timer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/task.h"

namespace plat {

namespace detail {
struct TimerSourceState;
struct RunLoopTimerState;
}  // namespace detail

// A dispatch timer source. It is made suspended; `setTimer` and `resume` start it.
//
// - Ticks: the first tick comes `start` after `setTimer` (a start of zero: at once), then one every
//   `interval` (an interval of zero: a single tick). Each tick queues the event handler on the
//   source's queue. The handler never runs side by side with itself, even on a concurrent queue:
//   a tick that falls due while the previous one is queued or running is folded into the next call
//   (`data()` tells how many), so a slow queue never piles up ticks. Ticks of timers on background
//   queues may come up to 0.5 ms late (timers due together share one wake-up), never early.
// - Cancel: `cancel()` stops all further ticks. No event handler *starts* after `cancel()` has
//   returned, on whatever thread it is called: a tick already queued on the queue is dropped when
//   its turn comes. A handler that has already started (on another thread) runs to its end; called
//   from the source's own serial queue or the main queue for a main-queue source, nothing can be
//   running, so the handler never runs again. The cancel handler, if set, is queued once after
//   the cancel.
// - Lifetime: the source lives as long as its owner holds it; dropping the last reference cancels
//   it. Keep a strong reference for as long as it should tick, as on the platform. The handlers are
//   released once the source is cancelled, so a handler may capture its own source.
// - Calls may come from any thread.
class DispatchTimer {
public:
    static std::shared_ptr<DispatchTimer> create(DispatchQueue queue);
    ~DispatchTimer();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    // (Re)arms the timer: first tick `start` from now, then every `interval`. Re-arming drops a tick
    // that is queued but has not reached the handler yet. `leeway` is accepted for the platform's
    // signature and otherwise ignored.
    void setTimer(Duration start, Duration interval, Duration leeway = Duration::zero());
    void setEventHandler(Task handler);
    void setCancelHandler(Task handler);
    // The first `resume` activates the source; later ones undo a `suspend`.
    void resume();
    // Holds the ticks back; ticks that fall due while suspended are delivered as one on `resume`.
    void suspend();
    void cancel();
    bool isCancelled() const;
    // Inside the event handler: the number of ticks folded into this call (1 when none was late).
    std::uint64_t data() const;
    const DispatchQueue& queue() const;

private:
    explicit DispatchTimer(DispatchQueue queue);
    std::shared_ptr<detail::TimerSourceState> state_;
};

// A timer on the main run loop (the platform's scheduled timer with a target or a block).
//
// - It fires on the main thread, first `interval` after it was scheduled, then every `interval`
//   while it repeats. A late firing does not make up for the firings it missed: the next one is
//   the next multiple of the interval still ahead.
// - The run loop holds the timer until it is invalidated; a timer that does not repeat is
//   invalidated after its firing. The block gets the timer that fired.
// - `invalidate()` stops it for good, also when its firing is already queued behind other main
//   work. Main thread use is expected, as on the platform; calls from other threads are safe.
class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
public:
    using Block = std::function<void(const std::shared_ptr<RunLoopTimer>&)>;

    // Makes a timer and schedules it on the main run loop. Intervals below 0.1 ms count as 0.1 ms,
    // as on the platform.
    static std::shared_ptr<RunLoopTimer> scheduled(Duration interval, bool repeats, Block block);
    ~RunLoopTimer();

    void invalidate();
    bool isValid() const;
    // Fires the timer now, on the calling thread, without changing its schedule; a timer that does
    // not repeat is invalidated by it.
    void fire();
    Duration interval() const;
    bool repeats() const;
    // The time of the next firing (meaningless once invalid).
    TimePoint fireDate() const;

    // For the implementation.
    RunLoopTimer(Duration interval, bool repeats, Block block);

private:
    std::shared_ptr<detail::RunLoopTimerState> state_;
};

}  // namespace plat
