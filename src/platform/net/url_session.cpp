/*
 * Turns requests into tasks, hands started tasks to the network engine and brings each outcome
 * back to the session's delivery queue. resume() leads to startTask(), which registers the task
 * and builds a job whose finish callback ends in complete(); cancel() completes an unsent task
 * itself or asks the engine to stop a running one. A task's sendMutex_ is taken before the
 * session's mutex_, so session code calls into tasks after letting its own mutex go. Each started
 * transfer also gets a slot that tells the test environment whether to wait for it.
 */
#include "platform/net/url_session.h"

#include <optional>
#include <vector>

#include "platform/net/network_engine.h"

namespace plat {

namespace {

std::atomic<std::uint64_t> gNextTaskId{1};
std::mutex gSessionMutex;
std::shared_ptr<URLSession> gSharedSession;

// A transfer's standing as outside work; a held one may come to count later.
struct PendingSlot {
    std::mutex mutex;
    std::optional<PendingWork> pending;
    bool done = false;

    void count() {
        std::lock_guard lock(mutex);
        // countUncountedTransfers() may reach a slot after its transfer has finished; without the
        // done check it would make a PendingWork that no release() follows.
        if (!done && !pending) pending.emplace();
    }
    void release() {
        std::lock_guard lock(mutex);
        done = true;
        pending.reset();
    }
};

struct UncountedTransfers {
    std::mutex mutex;
    std::string part;
    // Weak, so the list does not keep the slot of a finished transfer alive.
    std::vector<std::weak_ptr<PendingSlot>> slots;
};

UncountedTransfers& uncounted() {
    static UncountedTransfers u;
    return u;
}

std::shared_ptr<PendingSlot> pendingSlotFor(const std::string& url) {
    auto slot = std::make_shared<PendingSlot>();
    auto& u = uncounted();
    std::lock_guard lock(u.mutex);
    // Emptiness is tested first because find() of an empty string matches everywhere. With part
    // "slow", "/slow/1" is held back and "/fast/1" counts at once. Matching and listing share one
    // lock, so a transfer is either listed before countUncountedTransfers() takes the list or sees
    // the cleared part.
    if (!u.part.empty() && url.find(u.part) != std::string::npos) {
        u.slots.push_back(slot);
    } else {
        slot->count();
    }
    return slot;
}

URLResult cancelledResult(const URLRequest& request) {
    URLResult result;
    URLError error;
    error.code = URLErrorCode::Cancelled;
    error.url = request.url;
    error.message = std::string(describeURLErrorCode(URLErrorCode::Cancelled));
    result.error = std::move(error);
    return result;
}

}  // namespace

// ---- Task ----------------------------------------------------------------------------------------

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSession> session, std::uint64_t id, URLRequest request,
                                       Completion completion)
    : session_(std::move(session)), id_(id), request_(std::move(request)), completion_(std::move(completion)) {}

void URLSessionDataTask::resume() {
    std::lock_guard lock(sendMutex_);
    State expected = State::Suspended;
    if (!state_.compare_exchange_strong(expected, State::Running)) return;
    session_->startTask(shared_from_this());
}

void URLSessionDataTask::cancel() {
    std::lock_guard lock(sendMutex_);
    State expected = State::Suspended;
    if (state_.compare_exchange_strong(expected, State::Completed)) {
        // mayRunHere stays false: a completion run directly here would lock sendMutex_ a second
        // time if it called resume() or cancel() on this task.
        complete(cancelledResult(request_));
        return;
    }
    // The failed exchange has written the actual state into expected; for a Completed task nothing
    // is left to do.
    if (expected == State::Running) net_detail::NetworkEngine::instance().cancel(id_);
}

void URLSessionDataTask::complete(URLResult result, bool mayRunHere) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (!completion_) return;
        completion = std::move(completion_);
        // A moved-from std::function has an unspecified value, so the explicit null is what makes
        // a later call return early.
        completion_ = nullptr;
    }
    state_.store(State::Completed);
    session_->taskEnded(id_);
    // Handed on by the network thread to an idle delegate queue: the completion runs there as the
    // queue's task, with no pool thread to wake. Never inside resume() or cancel(), which get no turn.
    if (mayRunHere && session_->configuration().delivery == URLDelivery::DelegateQueue &&
        session_->delegateQueue().runHereIfIdle([&completion, &result] {
            auto run = std::move(completion);  // what it holds goes while the queue is still held
            run(std::move(result));
        })) {
        return;
    }
    // Both values are still intact here: the lambda above holds references and moves from them
    // only when it runs.
    session_->deliveryQueue().async(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

// ---- Session -------------------------------------------------------------------------------------

URLSession::URLSession(URLSessionConfiguration configuration, std::string label)
    : configuration_(std::move(configuration)),
      delegateQueue_(
          DispatchQueue::serial(label.empty() ? "plat.net.session" : "plat.net.session." + label, QoS::Default)) {}

// dataTask() calls shared_from_this(), which throws unless a shared_ptr owns the session.
std::shared_ptr<URLSession> URLSession::create(URLSessionConfiguration configuration, std::string label) {
    return std::make_shared<URLSession>(std::move(configuration), std::move(label));
}

std::shared_ptr<URLSession> URLSession::shared() {
    std::lock_guard lock(gSessionMutex);
    if (!gSharedSession) gSharedSession = create({}, "shared");
    return gSharedSession;
}

void URLSession::resetSharedForTesting() {
    std::shared_ptr<URLSession> old;
    {
        std::lock_guard lock(gSessionMutex);
        // The move leaves the global null, so the next shared() builds a new session.
        old = std::move(gSharedSession);
    }
    if (old) old->invalidateAndCancel();
}

DispatchQueue URLSession::deliveryQueue() const {
    return configuration_.delivery == URLDelivery::MainQueue ? DispatchQueue::main() : delegateQueue_;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(URLRequest request, Completion completion) {
    // Ids come from one process-wide counter because sessions share the engine, which cancels by
    // id. The task owns its session and the session refers back weakly, so no ownership cycle
    // forms.
    return std::make_shared<URLSessionDataTask>(shared_from_this(), gNextTaskId.fetch_add(1), std::move(request),
                                                std::move(completion));
}

std::shared_ptr<URLSessionDataTask> URLSession::send(URLRequest request, Completion completion) {
    auto task = dataTask(std::move(request), std::move(completion));
    task->resume();
    return task;
}

void URLSession::startTask(const std::shared_ptr<URLSessionDataTask>& task) {
    bool invalidated = false;
    {
        // Checking and registering under one lock means invalidateAndCancel() either finds the
        // task in running_ or has already set the flag read here.
        std::lock_guard lock(mutex_);
        invalidated = invalidated_;
        if (!invalidated) running_[task->taskIdentifier()] = task;
    }
    if (invalidated) {
        // Called after unlocking, since complete() reaches taskEnded(), which locks mutex_ again.
        task->complete(cancelledResult(task->originalRequest()));
        return;
    }

    net_detail::TransferJob job;
    job.id = task->taskIdentifier();
    job.request = task->originalRequest();
    for (const auto& [field, value] : configuration_.additionalHeaders) {
        if (!job.request.value(field)) job.request.addValue(value, field);
    }
    // Comes after the additional headers, so a "User-Agent" among those wins over userAgent.
    if (!configuration_.userAgent.empty() && !job.request.value("User-Agent")) {
        job.request.addValue(configuration_.userAgent, "User-Agent");
    }
    // Zero means no limit of its own: 0 against a session limit of 16777216 gives 16777216, while
    // 1024 gives 1024.
    job.maxBodyBytes = job.request.maxBodyBytes > 0 ? job.request.maxBodyBytes : configuration_.maxBodyBytes;
    if (configuration_.usesCache) job.cache = configuration_.cache ? configuration_.cache : URLCache::shared();
    // Counted as outside work until the completion is on its queue.
    auto pending = pendingSlotFor(job.request.url);
    // The callback owns the task, and through it the session, so a caller may drop both while the
    // transfer runs.
    job.finish = [task, pending](URLResult result) {
        task->complete(std::move(result), net_detail::NetworkEngine::takeDeliveryTurn());
        // Released after complete(), so there is no moment when neither the slot nor the delivered
        // completion accounts for the work.
        pending->release();
    };
    net_detail::NetworkEngine::instance().start(std::move(job));
}

void URLSession::taskEnded(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    running_.erase(id);
}

void URLSession::invalidateAndCancel() {
    std::vector<std::shared_ptr<URLSessionDataTask>> tasks;
    {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
        for (auto& [id, weak] : running_) {
            if (auto task = weak.lock()) tasks.push_back(std::move(task));
        }
    }
    // Cancelling under mutex_ could deadlock: cancel() takes sendMutex_, which a concurrent
    // resume() holds while it waits for mutex_.
    for (auto& task : tasks)
        task->cancel();
}

void shutdownNetworking() { net_detail::NetworkEngine::instance().shutdown(); }

namespace net_testing {

void setUncountedTransfers(std::string part) {
    auto& u = uncounted();
    std::lock_guard lock(u.mutex);
    // Affects transfers started from now on; slots already listed stay uncounted until
    // countUncountedTransfers().
    u.part = std::move(part);
}

void countUncountedTransfers() {
    std::vector<std::weak_ptr<PendingSlot>> slots;
    {
        auto& u = uncounted();
        std::lock_guard lock(u.mutex);
        u.part.clear();
        slots.swap(u.slots);
    }
    for (auto& weak : slots) {
        if (auto slot = weak.lock()) slot->count();
    }
}

}  // namespace net_testing

}  // namespace plat
