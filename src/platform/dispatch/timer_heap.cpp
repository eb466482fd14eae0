/*
 * Keeps timer entries ordered by due time and runs the one thread that fires those of the
 * background queues. When a new entry comes first, `add` calls the heap's callback; for the
 * background heap this wakes the thread, which fires what is due and sleeps until the next
 * deadline. Entries are taken out under the heap's lock but fired without it, so they can add
 * themselves again. A generation counter, guarded by the thread's own mutex, keeps a wake-up from
 * being lost while the thread is busy firing.
 */
#include <condition_variable>
#include <thread>

#include "platform/dispatch/internal.h"

namespace plat::detail {

namespace {

std::atomic<std::uint64_t> g_sequence{0};

// Timers of the background queues that fall due within this window are fired in one wake-up:
// a tick may come this much late, never early, and a thousand timers armed in the same instant cost
// one wake-up instead of a thousand.
constexpr Duration kCoalesce = std::chrono::microseconds(500);

// The thread that serves the background heap under the real clock.
class TimerThread {
public:
    static TimerThread& shared() {
        static TimerThread* instance = new TimerThread();
        return *instance;
    }

    TimerHeap heap{[this] { wake(); }};

    void wake() {
        std::lock_guard lock(mutex_);
        ++generation_;
        // The thread starts with the first wake-up, and no longer once `stop` was called.
        if (!started_ && !stopped_) {
            started_ = true;
            running_ = true;
            std::thread([this] { main(); }).detach();
        }
        cv_.notify_all();
    }

    void setManual(bool on) {
        std::lock_guard lock(mutex_);
        manual_ = on;
        ++generation_;
        cv_.notify_all();
    }

    void stop() {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        cv_.notify_all();
        // Returns at once if the thread never started. The timer thread must not call this itself,
        // as it would wait for its own exit.
        exited_.wait(lock, [this] { return !running_; });
    }

private:
    void main() {
        std::unique_lock lock(mutex_);
        while (!stopped_) {
            // The mutex is released while entries fire, because their `add` may call `wake`, which
            // locks it. If `generation_` has moved on by the time it is locked again, `next` may
            // be out of date, so the loop starts over instead of sleeping.
            const std::uint64_t seen = generation_;
            const bool manual = manual_;
            lock.unlock();
            std::optional<TimePoint> next;
            if (!manual) {
                const TimePoint now = Clock::now();
                heap.fireDue(now);
                next = heap.earliest();
            }
            lock.lock();
            if (stopped_ || generation_ != seen) continue;
            if (!next || Clock::isVirtual()) {
                // Nothing scheduled, timers driven by the test environment, or virtual time (which
                // moves only when the clock says so): wait to be told.
                cv_.wait(lock, [&] { return stopped_ || generation_ != seen; });
            } else {
                // With entries due at 10.0 and 10.3 ms, the thread sleeps until 10.5 ms and fires
                // both.
                const auto deadline = *next + kCoalesce;
                cv_.wait_until(lock, deadline, [&] { return stopped_ || generation_ != seen; });
            }
        }
        running_ = false;
        exited_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable exited_;
    std::uint64_t generation_ = 0;
    bool manual_ = false;
    bool started_ = false;
    bool stopped_ = false;
    bool running_ = false;
};

}  // namespace

std::uint64_t nextSequence() { return g_sequence.fetch_add(1, std::memory_order_relaxed) + 1; }

TimerKey TimerHeap::add(TimePoint due, std::shared_ptr<TimerEntry> entry) {
    TimerKey key{due, nextSequence()};
    bool earlier;
    {
        std::lock_guard lock(mutex_);
        earlier = entries_.empty() || key < entries_.begin()->first;
        entries_.emplace(key, std::move(entry));
    }
    if (earlier && onEarlier_) onEarlier_();
    return key;
}

// False can mean that the entry was already taken out to be fired. Its `fire` may then still come,
// so the entry has to recognise the key as stale.
bool TimerHeap::remove(const TimerKey& key) {
    std::shared_ptr<TimerEntry> removed;  // destroyed after the lock is released
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    removed = std::move(it->second);
    entries_.erase(it);
    return true;
}

std::optional<TimePoint> TimerHeap::earliestLocked() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.due;
}

std::optional<TimePoint> TimerHeap::earliest() {
    std::lock_guard lock(mutex_);
    return earliestLocked();
}

TimerHeap::Fired TimerHeap::takeDue(TimePoint now) {
    Fired due;
    std::lock_guard lock(mutex_);
    auto it = entries_.begin();
    // Stops at the first entry still ahead, which relies on the keys being sorted by due time.
    while (it != entries_.end() && it->first.due <= now) {
        due.emplace_back(it->first, std::move(it->second));
        it = entries_.erase(it);
    }
    return due;
}

TimerHeap::Fired TimerHeap::takeAll() {
    Fired all;
    std::lock_guard lock(mutex_);
    for (auto& [key, entry] : entries_)
        all.emplace_back(key, std::move(entry));
    entries_.clear();
    return all;
}

std::size_t TimerHeap::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// The count includes entries whose `fire` ignored a stale key.
int TimerHeap::fireDue(TimePoint now) {
    Fired due = takeDue(now);
    ThreadPool::Batch batch;
    for (auto& [key, entry] : due)
        entry->fire(key);
    return static_cast<int>(due.size());
}

TimerHeap& backgroundTimers() { return TimerThread::shared().heap; }
void wakeTimerThread() { TimerThread::shared().wake(); }
void setManualBackgroundTimers(bool on) { TimerThread::shared().setManual(on); }
void stopTimerThread() { TimerThread::shared().stop(); }

}  // namespace plat::detail
