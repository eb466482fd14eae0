/*
 * Runs two kinds of timers on top of shared timer heaps. A timer puts its state object in a heap;
 * when it falls due the heap calls `fire`, which arms a repeating timer again and queues at most
 * one task, and that task runs the user's callback. The key that the heap returned links the two
 * sides: a firing whose key is not the stored one is ignored. Each state has its own mutex, held
 * during heap calls but not while user callbacks run. Callbacks to be dropped move to locals
 * declared before the lock, so they are destroyed after the unlock.
 */
#include "platform/dispatch/timer.h"

#include <algorithm>

#include "platform/dispatch/internal.h"
#include "platform/foundation/dcheck.h"
#include "platform/foundation/log.h"

namespace plat {

namespace detail {

namespace {

// The next deadline of a repeating timer that was due at `due`: one interval later, or, when that is
// already past (the timer fired late), the first multiple of the interval still ahead. `missed`
// receives the number of whole intervals skipped.
TimePoint nextAfter(TimePoint due, Duration interval, TimePoint now, std::uint64_t* missed) {
    TimePoint next = due + interval;
    if (next <= now) {
        // With a due time of 0, an interval of 10 and now at 35, `next` starts at 10, `behind` is
        // 25 / 10 + 1 = 3, and the result is 40 with 3 missed (10, 20 and 30). The + 1 keeps the
        // result strictly after `now`: at exactly 10 it gives 20. The interval must be above zero
        // here, which both callers ensure.
        const auto behind = (now - next) / interval + 1;
        next += interval * behind;
        if (missed) *missed = static_cast<std::uint64_t>(behind);
    } else if (missed) {
        *missed = 0;
    }
    return next;
}

using SharedTask = std::shared_ptr<Task>;

}  // namespace

// ---- Dispatch timer sources ----------------------------------------------------------------------

struct TimerSourceState final : TimerEntry, std::enable_shared_from_this<TimerSourceState> {
    explicit TimerSourceState(DispatchQueue q) : queue(std::move(q)) {}

    void fire(const TimerKey& fired) override;
    void deliverTick();
    void scheduleLocked(TimePoint due);
    void unscheduleLocked();
    void queueTickLocked();
    bool activeLocked() const { return !cancelled && suspendCount == 0; }
    // After a cancel, once no handler runs: queue the cancel handler and let go of the handlers.
    void finishCancelLocked(std::vector<SharedTask>& release);

    const DispatchQueue queue;
    std::mutex mutex;
    // Shared, so that a running tick keeps its copy alive when the handler is replaced meanwhile.
    SharedTask handler;
    SharedTask cancelHandler;
    bool configured = false;
    // Kept while suspended, when no heap entry exists, so that `resume` can arm the same due time
    // again.
    TimePoint nextDue{};
    Duration interval{};
    int suspendCount = 1;  // made suspended
    bool cancelled = false;
    // Set once the cancel handler has been dealt with, as both `cancel` and `deliverTick` may try
    // to finish a cancel.
    bool cancelFinished = false;
    bool busy = false;               // a tick is queued or its handler runs
    std::uint64_t pendingTicks = 0;  // ticks not yet handed to the handler
    std::uint64_t currentData = 0;
    // Set while an entry of this source waits in the heap, or was taken out and its `fire` has not
    // got the lock yet.
    std::optional<TimerKey> key;
};

namespace {

struct SourceRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<TimerSourceState>> sources;
};
SourceRegistry& sourceRegistry() {
    static SourceRegistry* instance = new SourceRegistry();
    return *instance;
}

}  // namespace

// The mutex must stay held across `add`: the heap may fire the entry on another thread at once,
// and `fire` then waits for the lock and finds the key already stored.
void TimerSourceState::scheduleLocked(TimePoint due) {
    unscheduleLocked();
    key = queue.impl()->timers().add(due, shared_from_this());
}

void TimerSourceState::unscheduleLocked() {
    if (key) {
        queue.impl()->timers().remove(*key);
        key.reset();
    }
}

// `busy` keeps at most one delivery in flight; ticks that arrive meanwhile only raise
// `pendingTicks`. The lambda holds the state strongly, so the state outlives a `DispatchTimer`
// dropped before the queue gets to the tick.
void TimerSourceState::queueTickLocked() {
    if (busy || pendingTicks == 0 || !activeLocked()) return;
    busy = true;
    queue.impl()->async([self = shared_from_this()] { self->deliverTick(); }, false);
}

void TimerSourceState::fire(const TimerKey& fired) {
    const TimePoint due = fired.due;
    std::lock_guard lock(mutex);
    // Only the entry scheduled last counts: a re-armed or cancelled timer leaves stale firings.
    if (!key || *key != fired) return;
    // Cancelling takes the source out of the heap, so a firing of its key means it was not.
    GAME_DCHECK_MSG(!cancelled, "a timer source fired after its cancel");
    if (cancelled) return;
    key.reset();
    pendingTicks += 1;
    if (interval > Duration::zero()) {
        std::uint64_t missed = 0;
        // Counted from the due time, not from now, so a late firing does not shift later ticks.
        // Due at 0 with an interval of 10 and fired at 35, the source gains 1 + 3 = 4 ticks,
        // handed over in one call, and is next due at 40.
        nextDue = nextAfter(due, interval, Clock::now(), &missed);
        pendingTicks += missed;
        if (suspendCount == 0) key = queue.impl()->timers().add(nextDue, shared_from_this());
    } else {
        configured = false;  // a one-shot timer is spent
    }
    queueTickLocked();
}

// The handler runs without the lock, so it may call `cancel`, `suspend` or `setTimer` on its own
// source. `busy` stays true until it has returned, which keeps a second delivery from starting
// beside it on a concurrent queue.
void TimerSourceState::deliverTick() {
    SharedTask run;
    std::vector<SharedTask> release;
    {
        std::lock_guard lock(mutex);
        if (cancelled) {
            busy = false;
            finishCancelLocked(release);
            return;
        }
        if (suspendCount > 0 || pendingTicks == 0) {
            busy = false;  // suspended after the tick was queued: `resume` queues it again
            return;
        }
        currentData = pendingTicks;
        pendingTicks = 0;
        run = handler;
    }
    if (run && *run) (*run)();
    // This is the last reference if the handler was replaced while it ran. Dropping it before
    // locking again lets the destructors of its captures call back into the source.
    run.reset();
    {
        std::lock_guard lock(mutex);
        busy = false;
        if (cancelled) {
            finishCancelLocked(release);
        } else {
            queueTickLocked();  // ticks that fell due while the handler ran
        }
    }
}

// While `busy` is set nothing happens: the queued or running `deliverTick` calls this again when
// it is done, so the cancel handler is queued after the last event handler has ended. The caller
// must let go of `release` only after unlocking.
void TimerSourceState::finishCancelLocked(std::vector<SharedTask>& release) {
    if (cancelFinished || busy) return;
    cancelFinished = true;
    if (cancelHandler && *cancelHandler) {
        queue.impl()->async([h = cancelHandler] { (*h)(); }, false);
    }
    release.push_back(std::move(handler));
    release.push_back(std::move(cancelHandler));
}

// Collects strong references under the registry lock, then handles each source without it. A tick
// still queued finds `cancelled` set and returns without running the handler.
void discardAllTimerSources() {
    std::vector<std::shared_ptr<TimerSourceState>> all;
    {
        auto& r = sourceRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& w : r.sources) {
            if (auto s = w.lock()) all.push_back(std::move(s));
        }
        r.sources.clear();
    }
    std::vector<SharedTask> release;
    for (auto& s : all) {
        std::lock_guard lock(s->mutex);
        s->cancelled = true;
        s->cancelFinished = true;  // destroyed without running: no cancel handler either
        s->unscheduleLocked();
        release.push_back(std::move(s->handler));
        release.push_back(std::move(s->cancelHandler));
    }
}

// ---- Run-loop timers -----------------------------------------------------------------------------

struct RunLoopTimerState final : TimerEntry, std::enable_shared_from_this<RunLoopTimerState> {
    void fire(const TimerKey& fired) override;
    void runFiring();
    void invalidateLocked();

    std::mutex mutex;
    // Weak, because the timer owns this state; a strong reference back would keep both alive for
    // good.
    std::weak_ptr<RunLoopTimer> owner;
    std::shared_ptr<RunLoopTimer::Block> block;
    Duration interval{};
    bool repeats = false;
    bool valid = true;
    // True from the post of `runFiring` until it starts, so at most one firing waits in the main
    // loop.
    bool firingQueued = false;
    TimePoint fireDate{};
    std::optional<TimerKey> key;
};

namespace {

struct RunLoopTimers {
    std::mutex mutex;
    std::vector<std::shared_ptr<RunLoopTimer>> scheduled;  // the run loop holds its timers
};
RunLoopTimers& runLoopTimers() {
    static RunLoopTimers* instance = new RunLoopTimers();
    return *instance;
}

void unregisterRunLoopTimer(const RunLoopTimer* timer) {
    std::shared_ptr<RunLoopTimer> removed;
    auto& r = runLoopTimers();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.scheduled.begin(), r.scheduled.end(), [timer](const auto& t) { return t.get() == timer; });
    if (it != r.scheduled.end()) {
        removed = std::move(*it);
        r.scheduled.erase(it);
    }
    // `removed` may be the last reference; it is destroyed after the unlock (declared first).
}

}  // namespace

void RunLoopTimerState::fire(const TimerKey& fired) {
    const TimePoint due = fired.due;
    std::lock_guard lock(mutex);
    if (!key || *key != fired) return;
    // Invalidation takes the timer out of the heap, so a firing of its key means it was not.
    GAME_DCHECK_MSG(valid, "a run-loop timer fired after its invalidation");
    if (!valid) return;
    key.reset();
    if (repeats) {
        // Done even when the last firing is still queued, so the schedule moves on while the main
        // thread is held up.
        fireDate = nextAfter(due, interval, Clock::now(), nullptr);
        key = MainLoop::shared().timers().add(fireDate, shared_from_this());
    }
    if (firingQueued) return;  // the last firing still waits behind other work: no pile-up
    firingQueued = true;
    MainLoop::shared().post([self = shared_from_this()] { self->runFiring(); });
}

void RunLoopTimerState::runFiring() {
    GAME_DCHECK_MSG(MainLoop::shared().isMainThread(), "a run-loop timer fired off the main thread");
    std::shared_ptr<RunLoopTimer::Block> run;
    std::shared_ptr<RunLoopTimer> timer;
    {
        std::lock_guard lock(mutex);
        // Cleared before the block runs, so a firing that falls due during a long block can queue
        // the next one.
        firingQueued = false;
        if (!valid) return;
        run = block;
        // Keeps the timer alive through the call, as the block may invalidate it and the run loop
        // then drops its reference.
        timer = owner.lock();
    }
    if (!timer) return;
    if (run && *run) (*run)(timer);
    if (!repeats) timer->invalidate();
}

// Leaves `block` in place: the callers move it out, to destroy it after the unlock.
void RunLoopTimerState::invalidateLocked() {
    valid = false;
    if (key) {
        MainLoop::shared().timers().remove(*key);
        key.reset();
    }
}

// The list is emptied before the loop because `invalidate` locks the same mutex through
// `unregisterRunLoopTimer`; calling it under the lock would deadlock.
void invalidateAllRunLoopTimers() {
    std::vector<std::shared_ptr<RunLoopTimer>> all;
    {
        auto& r = runLoopTimers();
        std::lock_guard lock(r.mutex);
        all = std::move(r.scheduled);
        r.scheduled.clear();
    }
    for (auto& t : all)
        t->invalidate();
}

}  // namespace detail

// ---- DispatchTimer -------------------------------------------------------------------------------

DispatchTimer::DispatchTimer(DispatchQueue queue)
    : state_(std::make_shared<detail::TimerSourceState>(std::move(queue))) {}

std::shared_ptr<DispatchTimer> DispatchTimer::create(DispatchQueue queue) {
    if (!queue) {
        logError("dispatch", "timer source on a null queue: using the default global queue");
        queue = DispatchQueue::global();
    }
    std::shared_ptr<DispatchTimer> timer(new DispatchTimer(std::move(queue)));
    auto& r = detail::sourceRegistry();
    std::lock_guard lock(r.mutex);
    // Sweeps out dead sources now and then rather than on each call. With 64 entries of which 10
    // are dead, 54 stay and the next sweep comes at 64 again; if all 64 live, it comes at 128.
    if (r.sources.size() >= 64 && r.sources.size() % 64 == 0) {
        std::erase_if(r.sources, [](const auto& w) { return w.expired(); });
    }
    r.sources.push_back(timer->state_);
    return timer;
}

DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::setTimer(Duration start, Duration interval, Duration /*leeway*/) {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.cancelled) return;
    s.configured = true;
    s.interval = std::max(interval, Duration::zero());
    s.nextDue = Clock::now() + std::max(start, Duration::zero());
    // A delivery already queued then finds no ticks, unless the new schedule has added some, and
    // just clears `busy`.
    s.pendingTicks = 0;
    if (s.suspendCount == 0) {
        s.scheduleLocked(s.nextDue);
    } else {
        s.unscheduleLocked();
    }
}

void DispatchTimer::setEventHandler(Task handler) {
    auto fresh = std::make_shared<Task>(std::move(handler));
    detail::SharedTask old;
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;  // `fresh` goes after the unlock (declared before the guard)
    old = std::exchange(state_->handler, std::move(fresh));
}

void DispatchTimer::setCancelHandler(Task handler) {
    auto fresh = std::make_shared<Task>(std::move(handler));
    detail::SharedTask old;
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    old = std::exchange(state_->cancelHandler, std::move(fresh));
}

void DispatchTimer::resume() {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.cancelled) return;
    if (s.suspendCount == 0) {
        logError("dispatch", "timer source resumed more often than suspended");
        return;
    }
    if (--s.suspendCount > 0) return;
    // A due time that passed during the suspension goes in unchanged: it is due at once, and
    // `fire` counts the intervals missed.
    if (s.configured && !s.key) s.scheduleLocked(s.nextDue);
    s.queueTickLocked();
}

void DispatchTimer::suspend() {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.cancelled) return;
    if (s.suspendCount++ == 0) s.unscheduleLocked();
}

void DispatchTimer::cancel() {
    std::vector<detail::SharedTask> release;
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.cancelled) return;
    s.cancelled = true;
    s.unscheduleLocked();
    s.finishCancelLocked(release);
}

bool DispatchTimer::isCancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

std::uint64_t DispatchTimer::data() const {
    std::lock_guard lock(state_->mutex);
    return state_->currentData;
}

const DispatchQueue& DispatchTimer::queue() const { return state_->queue; }

// ---- RunLoopTimer --------------------------------------------------------------------------------

RunLoopTimer::RunLoopTimer(Duration interval, bool repeats, Block block)
    : state_(std::make_shared<detail::RunLoopTimerState>()) {
    state_->interval = std::max(interval, Duration(std::chrono::microseconds(100)));
    state_->repeats = repeats;
    state_->block = std::make_shared<Block>(std::move(block));
}

std::shared_ptr<RunLoopTimer> RunLoopTimer::scheduled(Duration interval, bool repeats, Block block) {
    auto timer = std::make_shared<RunLoopTimer>(interval, repeats, std::move(block));
    if (detail::isShutDown()) {
        timer->state_->valid = false;
        return timer;
    }
    timer->state_->owner = timer;
    {
        auto& r = detail::runLoopTimers();
        std::lock_guard lock(r.mutex);
        r.scheduled.push_back(timer);
    }
    auto& s = *timer->state_;
    std::lock_guard lock(s.mutex);
    // `invalidateAllRunLoopTimers` may have run since the timer was listed; arming it now would
    // leave an invalid timer in the heap.
    if (s.valid) {
        s.fireDate = Clock::now() + s.interval;
        s.key = detail::MainLoop::shared().timers().add(s.fireDate, timer->state_);
    }
    return timer;
}

RunLoopTimer::~RunLoopTimer() {
    std::shared_ptr<Block> release;
    std::lock_guard lock(state_->mutex);
    state_->invalidateLocked();
    release = std::move(state_->block);
}

void RunLoopTimer::invalidate() {
    std::shared_ptr<Block> release;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->valid) return;
        state_->invalidateLocked();
        release = std::move(state_->block);
    }
    // Comes last and outside the lock: the list may hold the final reference, so `this` may be
    // gone when the call returns.
    detail::unregisterRunLoopTimer(this);
}

bool RunLoopTimer::isValid() const {
    std::lock_guard lock(state_->mutex);
    return state_->valid;
}

void RunLoopTimer::fire() {
    std::shared_ptr<Block> run;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->valid) return;
        // The extra reference keeps the block alive if it invalidates its own timer while running.
        run = state_->block;
    }
    if (run && *run) (*run)(shared_from_this());
    if (!state_->repeats) invalidate();
}

Duration RunLoopTimer::interval() const { return state_->interval; }
bool RunLoopTimer::repeats() const { return state_->repeats; }

TimePoint RunLoopTimer::fireDate() const {
    std::lock_guard lock(state_->mutex);
    return state_->fireDate;
}

}  // namespace plat
