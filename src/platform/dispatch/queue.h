#pragma once
// Dispatch queues: the main queue, the global concurrent queues, and serial and concurrent queues
// made by the program. The ordering contract they keep is written in platform/dispatch/dispatch.h.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/task.h"

namespace plat {

// Quality of service of a queue. All levels share one thread pool; the level is kept as the
// queue's attribute and for diagnostics, not as a thread priority.
enum class QoS { UserInteractive, UserInitiated, Default, Utility, Background };

namespace detail {
class QueueImpl;
}

// A handle to a queue (cheap to copy; copies name the same queue). A default-made handle names no
// queue: work given to it is dropped with an error in the log, and `sync` on it runs inline.
class DispatchQueue {
public:
    enum class Kind { Main, Global, Serial, Concurrent };

    DispatchQueue() = default;

    // The main queue, drained by the main run loop on the main thread.
    static DispatchQueue main();
    // The global concurrent queue of a quality of service (the same queue for every call).
    static DispatchQueue global(QoS qos = QoS::Default);
    // A new serial queue: one task at a time, in order, on the thread pool.
    static DispatchQueue serial(std::string label, QoS qos = QoS::Default);
    // A new concurrent queue: tasks run side by side on the thread pool; barrier tasks run alone.
    static DispatchQueue concurrent(std::string label, QoS qos = QoS::Default);

    // Queues `task` to run later; returns at once.
    void async(Task task) const;
    // Runs the task at once when called on this queue, else queues it as `async` does.
    void asyncUnlessCurrent(Task task) const;
    // Queues `task` once `delay` has passed on the clock (a delay of 0 or less is `async`).
    void asyncAfter(Duration delay, Task task) const;
    // On a concurrent queue made by `concurrent()`: `task` waits for every task queued before it,
    // runs alone, and tasks queued after it wait for it. On global and serial queues it is a plain
    // `async`, as on the platform.
    void barrierAsync(Task task) const;

    // Runs `f` and returns its result once it has run. It waits for its turn on the queue (on a
    // serial queue, for the tasks before it; on a concurrent queue, for earlier barriers) and then
    // runs on the calling thread, except on the main queue, where it runs on the main thread.
    // Calling it for the queue that is already current would deadlock on the platform; here it is
    // logged as an error and `f` runs at once.
    template <class F>
    auto sync(F&& f) const -> std::invoke_result_t<F&>;
    // `sync` with barrier semantics (on global and serial queues the same as `sync`).
    template <class F>
    auto barrierSync(F&& f) const -> std::invoke_result_t<F&>;

    // For a thread that hands this queue one task and then goes back to its own wait (the network
    // thread delivering a completion): when this is a serial queue with no task running or
    // waiting, runs `f` at once on the calling thread as the queue's task (the queue current, tasks
    // queued meanwhile waiting behind it) and returns true, sparing the wake-up of a pool thread.
    // Otherwise runs nothing and returns false; the caller then queues the work as usual.
    template <class F>
    bool runHereIfIdle(F&& f) const;

    // Debug check of queue affinity: true while the calling thread runs a task of this queue
    // (including a `sync` block). For the main queue: true on the main thread.
    bool isCurrent() const;

    const std::string& label() const;
    Kind kind() const;
    QoS qos() const;

    explicit operator bool() const { return impl_ != nullptr; }
    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) { return a.impl_ == b.impl_; }

    // For the implementation.
    explicit DispatchQueue(std::shared_ptr<detail::QueueImpl> impl) : impl_(std::move(impl)) {}
    const std::shared_ptr<detail::QueueImpl>& impl() const { return impl_; }

private:
    void syncImpl(const Task& block, bool barrier) const;
    bool runHereIfIdleImpl(void (*run)(void*), void* context) const;

    std::shared_ptr<detail::QueueImpl> impl_;
};

// Short forms for the two queues the product names most.
inline DispatchQueue mainQueue() { return DispatchQueue::main(); }
inline DispatchQueue globalQueue(QoS qos = QoS::Default) { return DispatchQueue::global(qos); }

// Work in flight outside the queues (a transfer on a library's own thread, a child process) that
// will post its result onto a queue. While one exists, the test environment's "run until idle"
// keeps waiting instead of calling the system idle. Post the result first, then release.
class PendingWork {
public:
    PendingWork();
    ~PendingWork();
    PendingWork(PendingWork&& other) noexcept;
    PendingWork& operator=(PendingWork&& other) noexcept;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    // Ends the work early (the destructor then does nothing).
    void release();

private:
    bool active_ = false;
};

template <class F>
auto DispatchQueue::sync(F&& f) const -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        syncImpl([&f] { f(); }, false);
    } else {
        std::optional<R> result;
        syncImpl([&f, &result] { result.emplace(f()); }, false);
        return std::move(*result);
    }
}

template <class F>
bool DispatchQueue::runHereIfIdle(F&& f) const {
    using Fn = std::remove_reference_t<F>;
    return runHereIfIdleImpl([](void* context) { (*static_cast<Fn*>(context))(); },
                             const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

template <class F>
auto DispatchQueue::barrierSync(F&& f) const -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        syncImpl([&f] { f(); }, true);
    } else {
        std::optional<R> result;
        syncImpl([&f, &result] { result.emplace(f()); }, true);
        return std::move(*result);
    }
}

}  // namespace plat
