#pragma once
// Runs the platform's main run loop inside GLib's: one GSource on the default main context watches
// the main run loop's wake-up descriptor, sleeps until its next timer is due and then runs the due
// main-queue work. Tasks, delayed tasks and main-thread timers thus run on the GTK thread between
// GTK's own events, and a task posted from a background queue wakes the loop at once.
#include <chrono>
#include <functional>

namespace plat::shell {

// Attaches the source (once; later calls do nothing). Main thread only, the thread that runs GLib.
void attachMainQueueToGLib();
// Removes it again (program end, tests).
void detachMainQueueFromGLib();
bool isMainQueueAttachedToGLib();

// Iterates GLib's default main context until `done()` holds or `limit` of real time has passed;
// answers done(). For tests and benchmarks of the real engine: the limit is their watchdog.
bool runGLibUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace plat::shell
