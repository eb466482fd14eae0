/*
 * Drains the main queue and the main-thread timers on one thread, which other threads wake through
 * an eventfd. Posted tasks collect in `fifo_` under `mutex_`; `runDueWork()` fires the due timers
 * first, then runs what is queued as one batch. `run()` alternates that drain with a poll()
 * bounded by `timeUntilNextDue()`. Delayed performs sit in a registry with its own mutex, and each
 * goes from its timer to the main queue before it runs; its `done` flag settles whether the run or
 * a cancel gets the task.
 */
#include "platform/dispatch/run_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dispatch/internal.h"
#include "platform/foundation/dcheck.h"
#include "platform/foundation/log.h"

namespace plat {

namespace detail {

MainLoop& MainLoop::shared() {
    static MainLoop* instance = new MainLoop();  // never destroyed: other threads may post at exit
    return *instance;
}

MainLoop::MainLoop()
    : timers_([this] {
          if (!isMainThread()) wake();  // the main thread's own host loop re-reads the deadline anyway
      }) {
    eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (eventFd_ < 0) logError("dispatch", "eventfd failed: the main loop cannot be woken from other threads");
}

void MainLoop::wake() {
    // Only the caller that turns the flag from false to true writes: three posts from other
    // threads before a drain cost one system call.
    if (!wakePending_.exchange(true, std::memory_order_acq_rel) && eventFd_ >= 0) {
        const std::uint64_t one = 1;
        ssize_t n;
        do {
            n = ::write(eventFd_, &one, sizeof one);
        } while (n < 0 && errno == EINTR);
    }
}

void MainLoop::post(Task task, bool isSync) {
    {
        // The task is queued before the wake-up goes out, so a loop that wakes for it finds it.
        std::lock_guard lock(mutex_);
        fifo_.push_back(Item{std::move(task), isSync});
    }
    if (activity().monitoring.load(std::memory_order_acquire)) activity().notify();
    // On the main thread the host loop asks `timeUntilNextDue()` before it sleeps again, which is
    // zero now: no system call needed.
    if (!isMainThread()) wake();
}

bool MainLoop::isMainThread() const {
    if (bound_.load(std::memory_order_acquire)) {
        return mainThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
    }
    // On Linux the first thread of a process has a thread id equal to the process id. The answer
    // is kept per thread, so the system call is made once in each.
    static thread_local const bool initialThread = static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
    return initialThread;
}

void MainLoop::bindToCurrentThread() {
    // The id is stored before the flag: a reader that sees `bound_` true then also sees this id,
    // not an earlier one.
    mainThread_.store(std::this_thread::get_id(), std::memory_order_release);
    bound_.store(true, std::memory_order_release);
}

int MainLoop::runDueWork() {
    GAME_DCHECK_MSG(isMainThread(), "the main run loop driven from another thread");
    if (!isMainThread()) {
        logError("dispatch", "the main run loop was driven from another thread; ignored");
        return 0;
    }
    if (draining_) return 0;
    draining_ = true;
    // Consume the wake-up before taking the work, so that a post after this point writes again.
    // Only a flagged wake-up costs a read. A poster that has flagged but not yet written makes the
    // read fail with EAGAIN; its write still lands, so the next call reads whatever the flag says.
    if (wakePending_.load(std::memory_order_acquire) || fdMayBeReadable_) {
        if (eventFd_ >= 0) {
            std::uint64_t value;
            ssize_t n;
            do {
                n = ::read(eventFd_, &value, sizeof value);
            } while (n < 0 && errno == EINTR);
            fdMayBeReadable_ = n < 0 && errno == EAGAIN;
        }
        wakePending_.store(false, std::memory_order_release);
    }
    // Fired before the swap below, so a task that a timer posts to the main queue, such as a
    // delayed perform, still joins this batch.
    timers_.fireDue(Clock::now());
    std::deque<Item> batch;
    {
        // The swap bounds the call and frees the lock before any task runs. With A and B queued, a
        // task C posted by A goes into the emptied `fifo_`; this call returns 2 and C waits for
        // the next.
        std::lock_guard lock(mutex_);
        batch.swap(fifo_);
    }
    int ran = 0;
    {
        CurrentQueueScope scope(mainQueueImpl().get());
        for (auto& item : batch) {
            item.task();
            // Frees the captures right after the run, so objects held by an early task do not live
            // until the whole batch is done.
            item.task = nullptr;
            ++ran;
        }
    }
    draining_ = false;
    return ran;
}

std::optional<Duration> MainLoop::timeUntilNextDue() {
    {
        std::lock_guard lock(mutex_);
        if (!fifo_.empty()) return Duration::zero();
    }
    const auto next = timers_.earliest();
    if (!next) return std::nullopt;
    // An overdue deadline is clamped because `run()` tests for exactly zero: -5 ms would otherwise
    // become a negative poll() time-out, which waits without limit.
    return std::max(Duration::zero(), *next - Clock::now());
}

std::size_t MainLoop::readyCount() {
    std::lock_guard lock(mutex_);
    return fifo_.size();
}

void MainLoop::run() {
    for (;;) {
        runDueWork();
        // The exchange also clears the request, so a later `run()` does not stop on an old one.
        if (stop_.exchange(false)) break;
        const auto wait = timeUntilNextDue();
        int timeoutMs = -1;
        // With no deadline the time-out stays -1 and poll() waits for a wake-up alone. Otherwise
        // nanoseconds become milliseconds: 1,200,000 ns gives 2, not 1. The 24-hour cap keeps the
        // value within an int; a longer wait just goes round the loop again.
        if (wait) {
            if (*wait == Duration::zero()) continue;
            // Round up so the loop never wakes just before the deadline and spins.
            timeoutMs =
                static_cast<int>(std::min<std::int64_t>((wait->count() + 999'999) / 1'000'000, 24 * 3600 * 1000));
        }
        if (stop_.exchange(false)) break;
        pollfd fd{eventFd_, POLLIN, 0};
        ::poll(&fd, 1, timeoutMs);
    }
}

void MainLoop::stop() {
    stop_.store(true, std::memory_order_release);
    wake();  // a wake-up already flagged makes poll() return as well
}

// Tasks are run or destroyed with the mutex released, since either can lead to a post that locks
// it again. The result counts dropped tasks only: two plain tasks and one sync block give 2.
std::size_t MainLoop::discardQueued() {
    std::deque<Item> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(fifo_);
    }
    std::size_t destroyed = 0;
    for (auto& item : taken) {
        if (item.isSync) {
            // A thread waits for this block: run it rather than leave that thread hanging.
            CurrentQueueScope scope(mainQueueImpl().get());
            item.task();
        } else {
            ++destroyed;
        }
        item.task = nullptr;
    }
    return destroyed;
}

// ---- Delayed performs ----------------------------------------------------------------------------

namespace {

// One delayed perform. The registry holds it, and so does the posted block once the timer has
// fired, so a cancel at that point leaves the block a live object to check.
struct PerformState final : TimerEntry, std::enable_shared_from_this<PerformState> {
    PerformState(const void* t, std::string_view s, Task work) : target(t), selector(s), task(std::move(work)) {}
    void fire(const TimerKey&) override;
    void run();

    const void* const target;
    const std::string selector;
    Task task;  // owned by whoever flips `done`
    std::atomic<bool> done{false};
    TimerKey key;  // guarded by the registry's mutex
};

struct Performs {
    std::mutex mutex;
    std::vector<std::shared_ptr<PerformState>> live;
};
Performs& performs() {
    static Performs* instance = new Performs();
    return *instance;
}

void unregisterPerform(const PerformState* p) {
    // Declared before the lock and so destroyed after the unlock. Finding no entry is normal: a
    // cancel may have taken it out before this run claimed `done`.
    std::shared_ptr<PerformState> removed;
    auto& r = performs();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.live.begin(), r.live.end(), [p](const auto& s) { return s.get() == p; });
    if (it != r.live.end()) {
        removed = std::move(*it);
        r.live.erase(it);
    }
}

void PerformState::fire(const TimerKey&) {
    // Queued instead of run here, so the perform takes its turn behind tasks already in the main
    // queue.
    MainLoop::shared().post([self = shared_from_this()] { self->run(); });
}

void PerformState::run() {
    // Whoever sets `done` first owns `task`; after a cancel the block ends here. The entry leaves
    // the registry before the work runs, so the work can schedule the same target and selector
    // again as a new entry.
    if (done.exchange(true, std::memory_order_acq_rel)) return;
    Task work = std::move(task);
    unregisterPerform(this);
    work();
}

// A null target matches every target and a null selector every selector. The public cancel
// functions turn a null target away so that it does not cancel everything.
void cancelPerforms(const void* target, const std::string_view* selector) {
    std::vector<std::shared_ptr<PerformState>> cancelled;
    {
        auto& r = performs();
        std::lock_guard lock(r.mutex);
        // Survivors keep their order at the front. With performs A1, B1, A2 and target A, `live`
        // keeps B1, while A1 and A2 move to `cancelled`.
        auto it = std::stable_partition(r.live.begin(), r.live.end(), [&](const auto& p) {
            const bool match = (target == nullptr || p->target == target) && (!selector || p->selector == *selector);
            return !match;
        });
        cancelled.assign(std::make_move_iterator(it), std::make_move_iterator(r.live.end()));
        r.live.erase(it, r.live.end());
        for (auto& p : cancelled)
            MainLoop::shared().timers().remove(p->key);
    }
    std::vector<Task> tasks;
    // A perform whose timer has fired may already have its block in the main queue; setting `done`
    // turns that block into a no-op. If the block claimed it first, its task is left alone.
    for (auto& p : cancelled) {
        if (!p->done.exchange(true, std::memory_order_acq_rel)) tasks.push_back(std::move(p->task));
    }
    // `tasks` and `cancelled` are destroyed here, outside every lock.
}

}  // namespace

void cancelAllPerforms() { cancelPerforms(nullptr, nullptr); }

}  // namespace detail

using detail::MainLoop;

int MainRunLoop::wakeupFd() { return MainLoop::shared().wakeupFd(); }
int MainRunLoop::runDueWork() { return MainLoop::shared().runDueWork(); }
std::optional<Duration> MainRunLoop::timeUntilNextDue() { return MainLoop::shared().timeUntilNextDue(); }
std::optional<TimePoint> MainRunLoop::nextDeadline() { return MainLoop::shared().timers().earliest(); }
std::size_t MainRunLoop::readyCount() { return MainLoop::shared().readyCount(); }
void MainRunLoop::run() { MainLoop::shared().run(); }
void MainRunLoop::stop() { MainLoop::shared().stop(); }
bool MainRunLoop::isMainThread() { return MainLoop::shared().isMainThread(); }
void MainRunLoop::bindToCurrentThread() { MainLoop::shared().bindToCurrentThread(); }

void performAfterDelay(const void* target, std::string_view selector, Duration delay, Task task) {
    if (!task || detail::isShutDown()) return;
    auto perform = std::make_shared<detail::PerformState>(target, selector, std::move(task));
    auto& r = detail::performs();
    // Held from before the timer exists until the entry is in `live`. Should the timer fire on the
    // main thread meanwhile, `unregisterPerform()` waits here and then finds the entry; without
    // this, a finished perform could be added and stay.
    std::lock_guard lock(r.mutex);
    // A negative delay counts as zero, and even then the task runs from the main loop, not inside
    // this call.
    perform->key = MainLoop::shared().timers().add(Clock::now() + std::max(delay, Duration::zero()), perform);
    r.live.push_back(std::move(perform));
}

void cancelPreviousPerformRequests(const void* target) {
    if (target == nullptr) return;
    detail::cancelPerforms(target, nullptr);
}

void cancelPreviousPerformRequests(const void* target, std::string_view selector) {
    if (target == nullptr) return;
    detail::cancelPerforms(target, &selector);
}

}  // namespace plat
