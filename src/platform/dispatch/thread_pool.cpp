/*
 * Runs queue jobs on detached worker threads that take them in order from one shared list.
 * Submitting a job decides under the mutex whether to signal a sleeper or start a thread; a worker
 * then hands the job to its queue with the mutex released. A worker that blocks in `SyncWaiter`
 * reports it, so that another thread can take its place. The thread counters change only under
 * that mutex, because the growth test combines them.
 */
#include <algorithm>

#include "platform/dispatch/internal.h"

namespace plat::detail {

namespace {
thread_local bool t_poolThread = false;
thread_local std::vector<PoolJob>* t_batch = nullptr;
// Extra threads (beyond the core) leave after this long without work.
constexpr auto kIdleExit = std::chrono::seconds(10);
}  // namespace

Activity& activity() {
    static Activity* instance = new Activity();  // never destroyed: pool threads may outlive statics
    return *instance;
}

ThreadPool& ThreadPool::shared() {
    static ThreadPool* instance = new ThreadPool();
    return *instance;
}

ThreadPool::ThreadPool() {
    // hardware_concurrency() may return 0, which counts as 1 here. With 2 processors width and
    // core are both 4; with 16 they are 16 and 4.
    const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    width_ = std::max(4, cpus);
    core_ = std::min(width_, 4);
}

bool ThreadPool::onPoolThread() { return t_poolThread; }

void ThreadPool::spawnLocked() {
    // Counted by the caller, under its lock, so the next growth test includes the thread before it
    // has started.
    ++threads_;
    std::thread([this] { workerMain(); }).detach();
}

void ThreadPool::submit(PoolJob job) {
    if (t_batch != nullptr) {
        t_batch->push_back(std::move(job));
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake = wakeForLocked();
    }
    // Notified after the unlock, so the woken thread does not wake only to wait for the lock.
    if (wake) wake_.notify_one();
}

void ThreadPool::submitAll(std::vector<PoolJob>& jobs) {
    if (jobs.empty()) return;
    int wakes = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs) {
            jobs_.push_back(std::move(job));
            wakes += wakeForLocked() ? 1 : 0;
        }
    }
    jobs.clear();
    for (int i = 0; i < wakes; ++i)
        wake_.notify_one();
}

bool ThreadPool::wakeForLocked() {
    // Wake one sleeper per job, but not the same sleeper twice: a burst of jobs must not cost a
    // futex call each while the woken threads are still on their way.
    bool wake = false;
    if (idle_ > signalled_) {
        ++signalled_;
        wake = true;
    }
    // Grows only for jobs the sleepers cannot cover. With width 4, six threads, two blocked and
    // one idle, three are running; three queued jobs leave two uncovered, so one thread starts if
    // `maxThreads_` allows.
    const int queuedBeyondIdle = static_cast<int>(jobs_.size()) - idle_;
    if (queuedBeyondIdle > 0 && threads_ - blocked_ - idle_ < width_ && threads_ < maxThreads_ && !stopping_) {
        spawnLocked();
    }
    return wake;
}

// Only the outermost batch on a thread collects; a nested one stays inactive and its jobs go out
// with the outer one, under a single lock.
ThreadPool::Batch::Batch() {
    if (t_batch == nullptr) {
        t_batch = &jobs_;
        active_ = true;
    }
}

ThreadPool::Batch::~Batch() {
    if (!active_) return;
    t_batch = nullptr;
    ThreadPool::shared().submitAll(jobs_);
}

void ThreadPool::blockingBegin() {
    std::lock_guard lock(mutex_);
    ++blocked_;
    const int queuedBeyondIdle = static_cast<int>(jobs_.size()) - idle_;
    if (queuedBeyondIdle > 0 && threads_ - blocked_ - idle_ < width_ && threads_ < maxThreads_ && !stopping_) {
        spawnLocked();
    }
}

void ThreadPool::blockingEnd() {
    std::lock_guard lock(mutex_);
    --blocked_;
}

std::deque<PoolJob> ThreadPool::takeQueued() {
    std::lock_guard lock(mutex_);
    return std::exchange(jobs_, {});
}

// Waits on the thread count, as detached threads cannot be joined. Workers leave only when `jobs_`
// is empty, so queued jobs still run unless `takeQueued()` took them first. Must not be called on
// a pool thread, whose own count would keep the wait from ending.
void ThreadPool::stopAndJoin() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    exited_.wait(lock, [this] { return threads_ == 0; });
    stopping_ = false;
}

void ThreadPool::workerMain() {
    t_poolThread = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (jobs_.empty() && !stopping_) {
            ++idle_;
            bool timedOut = false;
            if (threads_ > core_) {
                timedOut = wake_.wait_for(lock, kIdleExit) == std::cv_status::timeout;
            } else {
                wake_.wait(lock);
            }
            --idle_;
            if (signalled_ > 0) --signalled_;
            // A time-out alone is not enough to leave: a job may have arrived before the lock was
            // retaken, or other threads may have left and brought the count down to the core.
            if (timedOut && jobs_.empty() && threads_ > core_) {
                --threads_;
                exited_.notify_all();
                return;
            }
        }
        if (jobs_.empty()) break;  // stopping
        PoolJob job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        auto queue = std::move(job.queue);
        queue->runJob(std::move(job.item));
        // Let go before the lock is retaken, so that a last reference does not destroy the queue
        // under the pool's mutex.
        queue.reset();
        lock.lock();
    }
    --threads_;
    exited_.notify_all();
}

void SyncWaiter::wait() {
    const bool pool = ThreadPool::onPoolThread();
    if (pool) ThreadPool::shared().blockingBegin();
    {
        std::unique_lock lock(mutex);
        // The predicate covers a `go` set before the wait began, as well as spurious wake-ups.
        cv.wait(lock, [this] { return go; });
    }
    if (pool) ThreadPool::shared().blockingEnd();
}

}  // namespace plat::detail
