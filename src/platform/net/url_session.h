#pragma once
// URL loading: sessions and their data tasks.
//
// - Every transfer of every session runs on one network thread (libcurl's multi interface), so a
//   slow, silent or refusing server never holds up another request.
// - A completion runs exactly once per task, never inside `resume()`, on the queue the session's
//   delivery rule names: its delegate queue (one serial background queue per session, completions
//   in the order they finish) or the main queue. When the delegate queue is idle and no other
//   transfer is in flight, the network thread runs the completion itself as that queue's task;
//   requests sent meanwhile start when it returns.
// - Only http and https are loaded; TLS certificates and host names are always verified.
// - A request's time-out covers the whole exchange; it ends the task with TimedOut.
// - Transport failures (time-out, refused, lost connection, a reply that cannot be parsed, a
//   body over the limit) come without a response; a reply that fails a check the request asked
//   for (status, content type) comes with its response attached. HTTP error statuses are not
//   failures unless the request asks for that check.
// - While a task runs it counts as outside work for the test environment (PendingWork), which
//   then waits for its completion instead of calling the program idle.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/dispatch/queue.h"
#include "platform/net/url_cache.h"
#include "platform/net/url_error.h"
#include "platform/net/url_request.h"

namespace plat {

// Where a session's completions run.
enum class URLDelivery {
    DelegateQueue,  // the session's delegate queue
    MainQueue,
};

struct URLSessionConfiguration {
    URLDelivery delivery = URLDelivery::DelegateQueue;
    // Added to every request that does not set the field itself.
    HTTPHeaders additionalHeaders;
    // Sent as "User-Agent" unless a request sets its own; empty sends none.
    std::string userAgent = "gameclient/0.1";
    // Largest reply body accepted, unless a request sets its own limit.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    // The cache; null uses URLCache::shared() as it is when each request starts.
    std::shared_ptr<URLCache> cache;
    bool usesCache = true;
};

class URLSession;

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    enum class State { Suspended, Running, Completed };
    using Completion = std::function<void(URLResult)>;

    // Starts the task (a task that is not suspended ignores it).
    void resume();
    // Ends the task with Cancelled unless it has completed; its completion still runs once, on the
    // delivery queue. A suspended task is cancelled without being sent.
    void cancel();

    State state() const { return state_.load(); }
    std::uint64_t taskIdentifier() const { return id_; }
    const URLRequest& originalRequest() const { return request_; }

    // For the session.
    URLSessionDataTask(std::shared_ptr<URLSession> session, std::uint64_t id, URLRequest request,
                       Completion completion);
    // Posts the completion with `result` to the delivery queue (only the first call does). With
    // `mayRunHere` (the network thread handing it on, nothing else in flight) it runs at once on
    // this thread when the delegate queue is idle.
    void complete(URLResult result, bool mayRunHere = false);

private:
    std::shared_ptr<URLSession> session_;
    const std::uint64_t id_;
    const URLRequest request_;
    // Orders resume and cancel, so a cancel never reaches the network thread before the start.
    std::mutex sendMutex_;
    std::mutex mutex_;
    Completion completion_;  // moved out when delivered
    std::atomic<State> state_{State::Suspended};
};

class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    using Completion = URLSessionDataTask::Completion;

    static std::shared_ptr<URLSession> create(URLSessionConfiguration configuration = {}, std::string label = "");
    // The process-wide loader: completions on its delegate queue, the shared cache.
    static std::shared_ptr<URLSession> shared();
    static void resetSharedForTesting();

    // A suspended task; call `resume()` to send it.
    std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request, Completion completion);
    // A task that is already sent.
    std::shared_ptr<URLSessionDataTask> send(URLRequest request, Completion completion);

    // Cancels every task that has not completed; tasks made afterwards fail with Cancelled.
    void invalidateAndCancel();

    const URLSessionConfiguration& configuration() const { return configuration_; }
    const DispatchQueue& delegateQueue() const { return delegateQueue_; }
    // The queue completions run on (the delegate queue or the main queue).
    DispatchQueue deliveryQueue() const;

    // For the implementation.
    URLSession(URLSessionConfiguration configuration, std::string label);
    void startTask(const std::shared_ptr<URLSessionDataTask>& task);
    void taskEnded(std::uint64_t id);

private:
    const URLSessionConfiguration configuration_;
    const DispatchQueue delegateQueue_;
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::weak_ptr<URLSessionDataTask>> running_;
    bool invalidated_ = false;
};

// Ends URL loading at program exit: stops the network thread; transfers still running end
// without completions. Call before the dispatch layer is shut down.
void shutdownNetworking();

// Test hooks for answers held back on purpose (a late answer after a time-out fell due).
namespace net_testing {
// Transfers to an address containing `part` do not count as outside work for the test environment
// (empty: every transfer counts), so a test may move the virtual clock while such an answer is held.
void setUncountedTransfers(std::string part);
// The uncounted transfers still in flight count again (the environment waits for their answers),
// and later transfers count as usual.
void countUncountedTransfers();
}  // namespace net_testing

}  // namespace plat
