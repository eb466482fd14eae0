#pragma once
// Run-once (the platform's dispatch_once). A function-local `static` or std::call_once serves most
// singletons; `Once` adds a reset for tests, so a singleton's `resetForTesting()` can make its
// creation run again.
//
// - The first `call` runs the function; callers that arrive meanwhile, on any thread, wait until it
//   has finished; every later call returns at once.
// - Calling `call` on the same `Once` from inside its own function deadlocks, as on the platform.
// - `resetForTesting()` must not race with `call`.
#include <atomic>
#include <mutex>
#include <utility>

namespace plat {

class Once {
public:
    template <class F>
    void call(F&& f) {
        if (done_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        if (done_.load(std::memory_order_relaxed)) return;
        std::forward<F>(f)();
        done_.store(true, std::memory_order_release);
    }

    bool done() const { return done_.load(std::memory_order_acquire); }

    void resetForTesting() {
        std::lock_guard lock(mutex_);
        done_.store(false, std::memory_order_release);
    }

private:
    std::mutex mutex_;
    std::atomic<bool> done_{false};
};

}  // namespace plat
