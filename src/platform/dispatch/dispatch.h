#pragma once
// The dispatch layer: queues, the main run loop, timers, run-once and the one clock.
//
// ORDERING CONTRACT (tested in tests/platform/dispatch)
//
// What runs where
// - The main queue runs on the main thread, one task at a time, drained by the main run loop.
//   Delayed performs, run-loop timers and dispatch timers on the main queue fire there too.
// - Global queues run tasks side by side on a small shared thread pool. Serial queues run one task
//   at a time in order on that pool (not always the same thread), or on a thread that hands an
//   idle serial queue its task (`runHereIfIdle`). Concurrent queues made by
//   `DispatchQueue::concurrent` run tasks side by side on the pool, barriers alone.
// - A dispatch timer's event and cancel handlers run on the timer's queue.
// - `sync` runs its block on the calling thread once its turn has come (on the main thread for the
//   main queue).
//
// Order
// - FIFO: tasks queued on one queue from one thread start in the order they were queued; on the
//   main and serial queues they also end in that order.
// - Delays: a delayed task is queued on its queue when its deadline (clock time of the call plus the
//   delay) has come, behind what was queued before that moment. Deadlines are ordered by time, and
//   equal deadlines by the order of the calls; so delayed tasks with equal delays, or with
//   non-decreasing delays posted one after the other, run in the order they were posted.
// - A main-queue task posted from a background queue (or from any thread) reaches the main queue
//   and runs after the main tasks already queued.
//
// Barriers
// - On a concurrent queue made by `concurrent()`: a barrier task starts after every task queued
//   before it has ended and runs alone; tasks queued after it start once it has ended. `sync`
//   readers run side by side between barriers.
// - On global and serial queues a barrier is a plain `async` (`barrierSync` a plain `sync`): global
//   queues never exclude, and serial queues exclude anyway, as on the platform.
//
// Timers
// - All read the one clock (platform/dispatch/clock.h); in tests the clock is virtual and only the
//   test environment moves it, firing every timer in deadline order as it goes.
// - Cancelling: see DispatchTimer (no handler starts after `cancel()` returns) and RunLoopTimer
//   (`invalidate()` also drops a firing already queued). Delayed performs cancelled before they
//   start never run.
//
// Debug check
// - `DispatchQueue::isCurrent()` tells whether the calling thread runs a task of that queue; use it
//   in assertions of queue affinity (for the main queue: whether this is the main thread).
//
// Shutdown
// - `shutdownDispatch()` (at program exit) and the test environment's teardown destroy every
//   pending task, delayed task, perform and timer WITHOUT running it; tasks already running finish.
//   Work posted after shutdown is destroyed at once without running (a `sync` runs inline). A
//   background task blocked in `sync` onto the main queue during shutdown still gets its block run.

#include "platform/dispatch/clock.h"
#include "platform/dispatch/once.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/run_loop.h"
#include "platform/dispatch/task.h"
#include "platform/dispatch/timer.h"

namespace plat {

// Ends the dispatch layer at program exit: stops the timer thread, destroys pending work without
// running it, waits for running tasks and joins the pool threads. Call on the main thread.
void shutdownDispatch();

}  // namespace plat
