#pragma once
// Queue affinity that fails loudly: main-queue-only entry points (views, controllers, the channel
// core, the props scheduler and façade) check that they run on the main thread, and a call from
// another thread logs where it came in and aborts, instead of racing quietly. The check is a
// thread-local read; it is on unless the build sets GAME_THREAD_CHECKS to 0.
#ifndef GAME_THREAD_CHECKS
#define GAME_THREAD_CHECKS 1
#endif

namespace plat::detail {
// Aborts with `where` in the log unless the calling thread is the main thread.
void requireMainThread(const char* where);
}  // namespace plat::detail

#if GAME_THREAD_CHECKS
#define PLAT_REQUIRE_MAIN_THREAD() ::plat::detail::requireMainThread(__func__)
#else
#define PLAT_REQUIRE_MAIN_THREAD() ((void)0)
#endif
