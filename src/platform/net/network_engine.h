#pragma once
// The network thread: every transfer of every session runs on one thread on libcurl's multi
// interface, so a slow or silent server never holds up another request. Internal to platform/net;
// sessions (url_session.h) are the public face.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/net/url_cache.h"
#include "platform/net/url_request.h"

namespace plat::net_detail {

// A redirect from an https address to an explicit http one (a relative or scheme-relative
// Location keeps the scheme).
bool isDowngradeRedirect(std::string_view from, std::string_view location);
// Methods that may be sent again without changing the outcome; no other request is ever repeated.
bool isIdempotentMethod(std::string_view method);

struct TransferJob {
    std::uint64_t id = 0;
    URLRequest request;  // session headers already merged
    std::size_t maxBodyBytes = 0;
    std::shared_ptr<URLCache> cache;  // null: no cache
    // Called exactly once with the outcome (also for a cancel): on the network thread, or at once
    // in `start()` once networking has ended.
    std::function<void(URLResult)> finish;
};

class NetworkEngine {
public:
    static NetworkEngine& instance();

    // Both may be called from any thread; they only queue a command for the network thread.
    void start(TransferJob job);
    void cancel(std::uint64_t id);

    // Stops the thread; transfers still running are dropped without a completion. Later starts
    // finish at once with Cancelled.
    void shutdown();

    // True, once, inside a `finish` the network thread calls from its loop while no other transfer
    // is in flight or waiting: that finish may hand its outcome on there and then. False anywhere
    // else, in particular inside `start()` and in whatever the finish calls after taking the turn.
    static bool takeDeliveryTurn();

    ~NetworkEngine();
    NetworkEngine(const NetworkEngine&) = delete;
    NetworkEngine& operator=(const NetworkEngine&) = delete;

private:
    NetworkEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net_detail
