#pragma once
// Private to platform/dispatch: the thread pool, the timer heaps, the queue state and the main loop.
#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/task.h"

namespace plat::detail {

// ---- Activity: what the test environment waits on ------------------------------------------------

struct Activity {
    std::atomic<std::int64_t> backgroundInFlight{0};
    std::atomic<std::int64_t> external{0};
    std::atomic<bool> monitoring{false};  // set by the test environment
    std::mutex mutex;
    std::condition_variable changed;

    void notify() {
        std::lock_guard lock(mutex);
        changed.notify_all();
    }
    void backgroundAccepted(std::int64_t n = 1) { backgroundInFlight.fetch_add(n, std::memory_order_relaxed); }
    void backgroundDone(std::int64_t n = 1) {
        if (backgroundInFlight.fetch_sub(n, std::memory_order_acq_rel) == n) notify();
    }
};
Activity& activity();

// True once shutdownDispatch() has run: new work is destroyed without running.
bool isShutDown();

// ---- The thread pool -----------------------------------------------------------------------------

class QueueImpl;

struct QueueItem {
    Task task;
    bool barrier = false;
    struct SyncWaiter* waiter = nullptr;  // a `sync` caller waiting for its turn
};

struct SyncWaiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool go = false;
    void release() {
        std::lock_guard lock(mutex);
        go = true;
        cv.notify_all();
    }
    void wait();  // tells the pool the thread blocks
};

struct PoolJob {
    std::shared_ptr<QueueImpl> queue;
    QueueItem item;
};

class ThreadPool {
public:
    static ThreadPool& shared();

    void submit(PoolJob job);

    // While one lives on a thread, that thread's submissions are collected and handed to the pool
    // in one go when it ends (the timer thread firing a thousand ticks takes the pool's lock once).
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::vector<PoolJob> jobs_;
        bool active_ = false;  // false when nested in another batch, which collects instead
    };
    // A pool thread is about to block (in `sync`) or has stopped blocking: the pool may start
    // another thread so queued work keeps moving.
    void blockingBegin();
    void blockingEnd();
    // Jobs not yet started, taken out of the pool (for discarding).
    std::deque<PoolJob> takeQueued();
    // Stops every thread once the queued jobs are gone; waits for them.
    void stopAndJoin();
    static bool onPoolThread();

private:
    ThreadPool();
    void spawnLocked();
    void submitAll(std::vector<PoolJob>& jobs);
    // Counts a job in; true when a sleeper should be notified (after the lock is released).
    bool wakeForLocked();
    void workerMain();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable exited_;
    std::deque<PoolJob> jobs_;
    int threads_ = 0;
    int idle_ = 0;
    int signalled_ = 0;  // sleepers notified that have not woken yet
    int blocked_ = 0;
    int width_ = 4;  // threads that may run jobs at once (not counting blocked ones)
    int core_ = 4;   // threads kept when idle
    int maxThreads_ = 64;
    bool stopping_ = false;
};

// ---- Timer heaps ---------------------------------------------------------------------------------

struct TimerKey {
    TimePoint due;
    std::uint64_t seq = 0;
    auto operator<=>(const TimerKey&) const = default;
};

// Something that sits in a timer heap until its deadline.
struct TimerEntry {
    virtual ~TimerEntry() = default;
    // Called without any heap lock held, once the deadline of `key` has come.
    virtual void fire(const TimerKey& key) = 0;
};

class TimerHeap {
public:
    using Fired = std::vector<std::pair<TimerKey, std::shared_ptr<TimerEntry>>>;

    explicit TimerHeap(std::function<void()> onEarlierDeadline) : onEarlier_(std::move(onEarlierDeadline)) {}

    TimerKey add(TimePoint due, std::shared_ptr<TimerEntry> entry);
    bool remove(const TimerKey& key);
    std::optional<TimePoint> earliest();
    Fired takeDue(TimePoint now);
    Fired takeAll();
    std::size_t size();

    // Fires what is due at `now`, in deadline order. Returns how many fired.
    int fireDue(TimePoint now);

    std::mutex& mutex() { return mutex_; }
    bool emptyLocked() const { return entries_.empty(); }
    std::optional<TimePoint> earliestLocked() const;

private:
    std::mutex mutex_;
    std::map<TimerKey, std::shared_ptr<TimerEntry>> entries_;
    std::function<void()> onEarlier_;
};

std::uint64_t nextSequence();

// The heap of every queue but the main one, served by the timer thread.
TimerHeap& backgroundTimers();
// Wakes the timer thread to re-read deadlines and the clock mode.
void wakeTimerThread();
void setManualBackgroundTimers(bool on);
void stopTimerThread();

// ---- Queues --------------------------------------------------------------------------------------

class QueueImpl : public std::enable_shared_from_this<QueueImpl> {
public:
    QueueImpl(DispatchQueue::Kind kind, std::string label, QoS qos);

    DispatchQueue::Kind kind() const { return kind_; }
    const std::string& label() const { return label_; }
    QoS qos() const { return qos_; }
    TimerHeap& timers() const;

    void async(Task task, bool barrier);
    void sync(const Task& block, bool barrier);

    // Runs one item on the calling pool thread (with this queue current); a serial queue's items
    // queued behind it follow on the same thread, up to kSerialDrainLimit in all.
    void runJob(QueueItem item);
    static constexpr int kSerialDrainLimit = 32;
    // Destroys a job that never started, keeping the queue's bookkeeping right.
    void discardJob(QueueItem item);
    // Destroys every queued item that is not a waiting `sync`. Returns how many.
    std::size_t discardPending();

    bool isCurrent() const;

    // Runs `run(context)` on the calling thread as the next task of an idle serial queue; false
    // (nothing run) when the queue is not serial, is busy or has work waiting.
    bool runHereIfIdle(void (*run)(void*), void* context);

private:
    // Takes the next queued task for the thread that still holds this serial queue.
    bool takeNext(QueueItem& item);
    bool exclusive(const QueueItem& item) const { return kind_ == DispatchQueue::Kind::Serial || item.barrier; }
    void pumpLocked();
    void finished(bool exclusive);

    const DispatchQueue::Kind kind_;
    const std::string label_;
    const QoS qos_;

    std::mutex mutex_;
    std::deque<QueueItem> pending_;
    int running_ = 0;
    bool exclusiveRunning_ = false;
};

// The queues made so far (weakly), for discarding all work.
std::vector<std::shared_ptr<QueueImpl>> liveQueues();
const std::shared_ptr<QueueImpl>& mainQueueImpl();

// Marks the calling thread as running a task of `queue` while it lives.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const QueueImpl* queue);
    ~CurrentQueueScope();
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
    static bool contains(const QueueImpl* queue);

private:
    const QueueImpl* queue_;
    const CurrentQueueScope* previous_;
};

// ---- The main loop -------------------------------------------------------------------------------

class MainLoop {
public:
    static MainLoop& shared();

    // Queues a task on the main queue (any thread). `isSync` marks a `sync` from another thread,
    // which is run, not destroyed, when all work is discarded.
    void post(Task task, bool isSync = false);
    int runDueWork();
    std::optional<Duration> timeUntilNextDue();
    std::size_t readyCount();
    void run();
    void stop();
    TimerHeap& timers() { return timers_; }
    int wakeupFd() const { return eventFd_; }
    void wake();
    bool isMainThread() const;
    void bindToCurrentThread();

    // Destroys queued tasks (runs waiting `sync` blocks). Returns how many were destroyed.
    std::size_t discardQueued();

private:
    MainLoop();
    struct Item {
        Task task;
        bool isSync = false;
    };

    std::mutex mutex_;
    std::deque<Item> fifo_;
    int eventFd_ = -1;
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> stop_{false};
    bool draining_ = false;         // main thread only
    bool fdMayBeReadable_ = false;  // main thread only: a flagged write may still land
    std::atomic<bool> bound_{false};
    std::atomic<std::thread::id> mainThread_{};
    TimerHeap timers_;
};

// Delayed performs and run-loop timers, for discarding all work.
void cancelAllPerforms();
void invalidateAllRunLoopTimers();
void discardAllTimerSources();

}  // namespace plat::detail
