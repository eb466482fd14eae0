#pragma once
// Hooks for the test environment (tests/support/test_env.h), which drives the dispatch layer under
// the virtual clock. The program never calls these.
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/dispatch/clock.h"

namespace plat::dispatch_driver {

// While on, the timer thread leaves the timers of background queues alone, and the test
// environment fires them with `fireDueTimers()` instead; every post to the main queue and every
// end of background work wakes `waitForActivity`.
void setManualTimers(bool on);

// The earliest deadline of all timers (main run loop and background queues).
std::optional<TimePoint> nextDeadline();
// Fires every background-queue timer due at Clock::now() (their tasks and ticks go to their
// queues) and moves the due main-thread timers into the main queue. Returns how many fired.
int fireDueTimers();

// Tasks accepted by background queues that have not finished yet (queued or running).
std::int64_t backgroundInFlight();
// Live PendingWork guards.
std::int64_t externalPending();

// Waits, for at most `realTimeout` of real time, until a task is posted to the main queue, the
// background work becomes quiescent, or external work ends. Returns at once if the main queue has
// ready work or nothing is in flight.
void waitForActivity(std::chrono::milliseconds realTimeout);

// Destroys, without running them, every queued task and every pending timer of every queue,
// cancels all dispatch timers, invalidates all run-loop timers and delayed performs, and waits for
// running background tasks to finish. The layer stays usable afterwards.
void discardAllWork();

}  // namespace plat::dispatch_driver
