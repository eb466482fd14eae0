/*
 * Implements the queues on top of the main loop, the thread pool and the timer heaps. A task for
 * the main queue goes to the main loop and one for a global queue straight to the pool, while
 * serial and concurrent queues hold tasks in `pending_` until `pumpLocked` grants them a turn.
 * Each turn granted there is given back through `finished`, which pumps again, so the queue moves
 * on by itself. A `sync` caller waits in the same line but runs its block on its own thread.
 * Accepted background tasks are counted until they have run or been destroyed, which is how a
 * discard knows when all is quiet.
 */
#include "platform/dispatch/queue.h"

#include <array>

#include "platform/dispatch/internal.h"
#include "platform/foundation/log.h"

namespace plat {

namespace detail {

namespace {

// Innermost scope of this thread; the scopes live on the stack and are linked outwards through
// `previous_`.
thread_local const CurrentQueueScope* t_currentScope = nullptr;

struct Registry {
    std::mutex mutex;
    // Weak, so that being listed does not keep a queue alive.
    std::vector<std::weak_ptr<QueueImpl>> queues;
};
Registry& registry() {
    // Never deleted, so it stays usable while other statics are being destroyed at exit.
    static Registry* instance = new Registry();
    return *instance;
}

void registerQueue(const std::shared_ptr<QueueImpl>& queue) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Sweeps dead entries only at multiples of 64, to keep adding cheap. If 10 of 64 have expired,
    // the list shrinks to 54 and the next sweep comes once it has grown to 64 again.
    if (r.queues.size() >= 64 && r.queues.size() % 64 == 0) {
        std::erase_if(r.queues, [](const auto& w) { return w.expired(); });
    }
    r.queues.push_back(queue);
}

// A delayed task: queued on its queue at its deadline.
struct DelayedTask final : TimerEntry {
    DelayedTask(std::shared_ptr<QueueImpl> q, Task t) : queue(std::move(q)), task(std::move(t)) {}
    // Moves the task out, so an entry can fire only once. Going through `async` puts it behind
    // what is already queued, and drops it after shutdown.
    void fire(const TimerKey&) override { queue->async(std::move(task), false); }
    // Keeps the queue alive until the deadline, even if every `DispatchQueue` handle to it is
    // gone.
    std::shared_ptr<QueueImpl> queue;
    Task task;
};

}  // namespace

CurrentQueueScope::CurrentQueueScope(const QueueImpl* queue) : queue_(queue), previous_(t_currentScope) {
    t_currentScope = this;
}

CurrentQueueScope::~CurrentQueueScope() { t_currentScope = previous_; }

bool CurrentQueueScope::contains(const QueueImpl* queue) {
    // Looks at the outer scopes too: a task of queue A that syncs onto B, whose block syncs onto
    // A, must find A current, since waiting for A there would never end.
    for (const CurrentQueueScope* s = t_currentScope; s != nullptr; s = s->previous_) {
        if (s->queue_ == queue) return true;
    }
    return false;
}

// Covers serial and concurrent queues only, as the main and global ones are never registered. The
// strong references keep each queue alive while the caller works on it.
std::vector<std::shared_ptr<QueueImpl>> liveQueues() {
    auto& r = registry();
    std::vector<std::shared_ptr<QueueImpl>> live;
    std::lock_guard lock(r.mutex);
    for (const auto& w : r.queues) {
        if (auto q = w.lock()) live.push_back(std::move(q));
    }
    return live;
}

QueueImpl::QueueImpl(DispatchQueue::Kind kind, std::string label, QoS qos)
    : kind_(kind), label_(std::move(label)), qos_(qos) {}

TimerHeap& QueueImpl::timers() const {
    return kind_ == DispatchQueue::Kind::Main ? MainLoop::shared().timers() : backgroundTimers();
}

bool QueueImpl::isCurrent() const {
    // True anywhere on the main thread, even outside a task.
    if (kind_ == DispatchQueue::Kind::Main) return MainLoop::shared().isMainThread();
    return CurrentQueueScope::contains(this);
}

void QueueImpl::async(Task task, bool barrier) {
    if (!task) return;
    if (isShutDown()) return;  // destroyed without running
    switch (kind_) {
        case DispatchQueue::Kind::Main:
            MainLoop::shared().post(std::move(task));
            return;
        case DispatchQueue::Kind::Global:
            // Counted before submitting: a quick pool thread could otherwise count the task as
            // done first, and the counter would pass zero unnoticed.
            activity().backgroundAccepted();
            ThreadPool::shared().submit(PoolJob{shared_from_this(), QueueItem{std::move(task), false, nullptr}});
            return;
        case DispatchQueue::Kind::Serial:
        case DispatchQueue::Kind::Concurrent: {
            activity().backgroundAccepted();
            std::lock_guard lock(mutex_);
            pending_.push_back(QueueItem{std::move(task), barrier, nullptr});
            pumpLocked();
            return;
        }
    }
}

// Starts as many items from the front as the rules allow; the caller holds `mutex_`. With A, B,
// barrier C and D queued on a concurrent queue, A and B start and `running_` is 2. C stops the
// loop until both have finished, then runs alone, and D starts when C's `finished` pumps again.
// Submitting under the lock keeps the pool's order equal to the queue's.
void QueueImpl::pumpLocked() {
    while (!pending_.empty() && !exclusiveRunning_) {
        QueueItem& front = pending_.front();
        const bool ex = exclusive(front);
        if (ex && running_ > 0) break;
        if (ex) {
            exclusiveRunning_ = true;
        } else {
            ++running_;
        }
        QueueItem item = std::move(front);
        pending_.pop_front();
        // The turn is already booked for the waiting thread, which must call `finished` itself
        // after its block.
        if (item.waiter != nullptr) {
            item.waiter->release();
        } else {
            ThreadPool::shared().submit(PoolJob{shared_from_this(), std::move(item)});
        }
        if (ex) break;
    }
}

void QueueImpl::finished(bool wasExclusive) {
    std::lock_guard lock(mutex_);
    if (wasExclusive) {
        exclusiveRunning_ = false;
    } else {
        --running_;
    }
    pumpLocked();
}

void QueueImpl::runJob(QueueItem item) {
    // With 40 tasks waiting on a serial queue, this thread runs 32, then `finished` submits the
    // 33rd as a new pool job.
    for (int ran = 1;; ++ran) {
        const bool ex = exclusive(item);
        {
            CurrentQueueScope scope(this);
            item.task();
            item.task = nullptr;  // what the task captured goes while the queue is still held
        }
        // A serial queue's next task runs on this thread while it still holds the queue: handing
        // each one back to the pool would wake another pool thread per task. Bounded, so that a
        // busy queue still gives the thread back to the others now and then.
        if (kind_ == DispatchQueue::Kind::Serial && ran < kSerialDrainLimit && takeNext(item)) {
            activity().backgroundDone();
            continue;
        }
        // Global queues book no turns, so there is none to give back. The in-flight count drops
        // last, so whoever sees zero knows the queue's own state is settled.
        if (kind_ != DispatchQueue::Kind::Global) finished(ex);
        activity().backgroundDone();
        return;
    }
}

// Leaves `exclusiveRunning_` set, because the queue passes from one task to the next without being
// released.
bool QueueImpl::takeNext(QueueItem& item) {
    std::lock_guard lock(mutex_);
    // A waiting sync takes its turn on its own thread; after shutdown what is left is discarded.
    if (pending_.empty() || pending_.front().waiter != nullptr || isShutDown()) return false;
    item = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

bool QueueImpl::runHereIfIdle(void (*run)(void*), void* context) {
    if (kind_ != DispatchQueue::Kind::Serial || isShutDown()) return false;
    {
        std::lock_guard lock(mutex_);
        if (exclusiveRunning_ || running_ > 0 || !pending_.empty()) return false;
        exclusiveRunning_ = true;  // as a pool thread holds it: later tasks queue behind this one
    }
    // Counted as a running background task, so that discarding all work waits for it.
    activity().backgroundAccepted();
    // Gives the queue back even if `run` throws. It is declared before `scope`, so the thread
    // stops being current before the next task can start.
    struct Release {
        QueueImpl* queue;
        ~Release() {
            queue->finished(true);
            activity().backgroundDone();
        }
    } release{this};
    CurrentQueueScope scope(this);
    run(context);
    return true;
}

void QueueImpl::discardJob(QueueItem item) {
    const bool ex = exclusive(item);
    // Destroyed before the turn is given back, so captured objects go while no later task of a
    // serial queue runs.
    item.task = nullptr;
    if (kind_ != DispatchQueue::Kind::Global) finished(ex);
    activity().backgroundDone();
}

std::size_t QueueImpl::discardPending() {
    std::deque<QueueItem> dropped;
    {
        std::lock_guard lock(mutex_);
        std::deque<QueueItem> kept;
        for (auto& item : pending_) {
            // A waiting `sync` has a thread blocked on it that would never wake if its item were
            // dropped. From A, a sync and B, only the sync stays and 2 is returned.
            if (item.waiter != nullptr) {
                kept.push_back(std::move(item));
            } else {
                dropped.push_back(std::move(item));
            }
        }
        pending_ = std::move(kept);
        // Dropping a barrier can free the `sync` readers that were held up behind it.
        pumpLocked();
    }
    const auto n = dropped.size();
    // Outside the lock, because destroying a capture may run code that posts to this same queue
    // and would lock `mutex_` again.
    dropped.clear();
    if (n > 0) activity().backgroundDone(static_cast<std::int64_t>(n));
    return n;
}

void QueueImpl::sync(const Task& block, bool barrier) {
    if (isCurrent()) {
        logError("dispatch",
                 std::string("sync on the current queue \"") + label_ + "\" would deadlock; running inline");
        block();
        return;
    }
    if (isShutDown()) {
        block();
        return;
    }
    switch (kind_) {
        case DispatchQueue::Kind::Main: {
            // Lives on this stack and is used by reference from the main thread, which is valid
            // because the caller stays here until `release`. The `true` below marks the item as
            // one to run even in a discard; otherwise this wait would not end.
            SyncWaiter done;
            MainLoop::shared().post(
                [&block, &done] {
                    block();
                    done.release();
                },
                true);
            done.wait();
            return;
        }
        case DispatchQueue::Kind::Global: {
            // Global queues exclude nothing, so there is no turn to wait for.
            CurrentQueueScope scope(this);
            block();
            return;
        }
        case DispatchQueue::Kind::Serial:
        case DispatchQueue::Kind::Concurrent: {
            SyncWaiter turn;
            // Must agree with what `exclusive` says of the queued item, or `finished` would give
            // back the wrong kind of turn.
            const bool ex = kind_ == DispatchQueue::Kind::Serial || barrier;
            {
                std::lock_guard lock(mutex_);
                pending_.push_back(QueueItem{nullptr, barrier, &turn});
                pumpLocked();
            }
            turn.wait();
            {
                CurrentQueueScope scope(this);
                block();
            }
            finished(ex);
            return;
        }
    }
}

const std::shared_ptr<QueueImpl>& mainQueueImpl() {
    static auto* instance = new std::shared_ptr<QueueImpl>(
        std::make_shared<QueueImpl>(DispatchQueue::Kind::Main, "main", QoS::UserInteractive));
    return *instance;
}

}  // namespace detail

using detail::QueueImpl;

DispatchQueue DispatchQueue::main() { return DispatchQueue(detail::mainQueueImpl()); }

DispatchQueue DispatchQueue::global(QoS qos) {
    static auto* queues = [] {
        auto* all = new std::array<std::shared_ptr<QueueImpl>, 5>();
        const char* labels[] = {"global.user-interactive", "global.user-initiated", "global.default", "global.utility",
                                "global.background"};
        // The index doubles as the `QoS` value, so the labels must stay in the order of that enum.
        for (std::size_t i = 0; i < all->size(); ++i) {
            (*all)[i] = std::make_shared<QueueImpl>(Kind::Global, labels[i], static_cast<QoS>(i));
        }
        return all;
    }();
    return DispatchQueue((*queues)[static_cast<std::size_t>(qos)]);
}

DispatchQueue DispatchQueue::serial(std::string label, QoS qos) {
    auto impl = std::make_shared<QueueImpl>(Kind::Serial, std::move(label), qos);
    detail::registerQueue(impl);
    return DispatchQueue(std::move(impl));
}

DispatchQueue DispatchQueue::concurrent(std::string label, QoS qos) {
    auto impl = std::make_shared<QueueImpl>(Kind::Concurrent, std::move(label), qos);
    detail::registerQueue(impl);
    return DispatchQueue(std::move(impl));
}

void DispatchQueue::async(Task task) const {
    if (!impl_) {
        logError("dispatch", "async on a null queue: task dropped");
        return;
    }
    impl_->async(std::move(task), false);
}

void DispatchQueue::barrierAsync(Task task) const {
    if (!impl_) {
        logError("dispatch", "barrier async on a null queue: task dropped");
        return;
    }
    // The barrier flag survives only on concurrent queues.
    impl_->async(std::move(task), impl_->kind() == Kind::Concurrent);
}

void DispatchQueue::asyncAfter(Duration delay, Task task) const {
    if (!impl_) {
        logError("dispatch", "async after on a null queue: task dropped");
        return;
    }
    if (!task || detail::isShutDown()) return;
    // A zero or negative delay skips the heap and queues at once, so it does not wait for a timer
    // to be served.
    if (delay <= Duration::zero()) {
        impl_->async(std::move(task), false);
        return;
    }
    impl_->timers().add(Clock::now() + delay, std::make_shared<detail::DelayedTask>(impl_, std::move(task)));
}

void DispatchQueue::syncImpl(const Task& block, bool barrier) const {
    if (!impl_) {
        logError("dispatch", "sync on a null queue: running inline");
        block();
        return;
    }
    impl_->sync(block, barrier && impl_->kind() == Kind::Concurrent);
}

// False also for a null queue; the caller then still has its work to place.
bool DispatchQueue::runHereIfIdleImpl(void (*run)(void*), void* context) const {
    return impl_ && impl_->runHereIfIdle(run, context);
}

void DispatchQueue::asyncUnlessCurrent(Task task) const {
    // Running inline overtakes tasks already waiting on the queue. A null queue is never current,
    // so its task ends in `async`, which logs and drops it.
    if (isCurrent()) {
        task();
    } else {
        async(std::move(task));
    }
}

bool DispatchQueue::isCurrent() const { return impl_ && impl_->isCurrent(); }

const std::string& DispatchQueue::label() const {
    // Static because the function returns a reference.
    static const std::string none;
    return impl_ ? impl_->label() : none;
}

DispatchQueue::Kind DispatchQueue::kind() const { return impl_ ? impl_->kind() : Kind::Serial; }

QoS DispatchQueue::qos() const { return impl_ ? impl_->qos() : QoS::Default; }

PendingWork::PendingWork() : active_(true) { detail::activity().external.fetch_add(1, std::memory_order_relaxed); }

PendingWork::~PendingWork() { release(); }

// The count moves along with the flag, so the pair still stands for one piece of work.
PendingWork::PendingWork(PendingWork&& other) noexcept : active_(std::exchange(other.active_, false)) {}

PendingWork& PendingWork::operator=(PendingWork&& other) noexcept {
    if (this != &other) {
        // Gives up the work held so far before taking over the other's.
        release();
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}

void PendingWork::release() {
    // Makes a second release harmless, such as an explicit one followed by the destructor. Only
    // the release that brings the count to zero wakes the waiters.
    if (!active_) return;
    active_ = false;
    auto& a = detail::activity();
    if (a.external.fetch_sub(1, std::memory_order_acq_rel) == 1) a.notify();
}

}  // namespace plat
