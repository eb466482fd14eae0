#pragma once
// The scrambled account transport: posts a parameter set in the account request coding
// ("text/html", 10 s) and hands the decoded reply to the success block, whatever the HTTP status
// (nothing when the reply does not decode). A failure to connect, a time-out, or a body that
// cannot be coded goes to the failure block. Exactly one block runs, once, on the main queue.
// Bodies are never logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/session.h"
#include "platform/foundation/json.h"
#include "platform/foundation/result.h"
#include "platform/net/url_error.h"
#include "platform/net/url_session.h"

class NetWorkManager {
public:
    // Both run on the main queue, never inside the caller; the reply is decoded on the session's
    // queue first.
    using Success = std::function<void(std::optional<plat::Json> responseObject)>;
    using Failure = std::function<void(plat::URLError error)>;

    static std::shared_ptr<NetWorkManager> sharedInstance();
    static void resetForTesting();
    // A scrambled request gives up after 10 s on the loader's real clock; tests shorten the wait.
    static void setTimeoutForTesting(std::optional<plat::Duration> timeout);

    // Whether the blocks are bound to the signed-in session the request is sent in (see
    // accountSessionBound below); only a request that belongs to no player is sent unbound.
    enum class Binding { Session, NoPlayer };

    // Posts to the account base address followed by `path`.
    void PostCouponURL(std::string_view path, const plat::Json& parameters, Success success, Failure failure,
                       Binding binding = Binding::Session);
    // Posts to a full address (https, or http to a loopback host only).
    void POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure,
              Binding binding = Binding::Session);

    NetWorkManager();

private:
    std::shared_ptr<plat::URLSession> session_;
};

// The plain transport's and the scrambled transport's local failures (nothing was sent).
plat::URLError accountLocalFailure(std::string address, std::string message);
// Logs a request that was not sent and calls `failure` with its local failure on the main queue,
// never inside the caller.
void failAccountRequestLocally(const std::string& address, std::string message,
                               std::function<void(plat::URLError)> failure);

// A loader for scrambled requests: completions on its delegate queue (the transports hop to the
// main queue from there), no cache.
std::shared_ptr<plat::URLSession> scrambledAccountSession(std::string label);
// The scrambled POST of a parameter set: the coded body, "Content-Type" "text/html", 10 s, the
// cache ignored. An error (with its text) when it must not be sent: an address that is neither
// https nor loopback, or parameters that cannot be coded.
plat::Result<plat::URLRequest> scrambledAccountRequest(const std::string& address, const plat::Json& parameters);

// A block of an account request bound to the session it was sent in (platform/dispatch/session.h):
// every account transport binds both blocks, so an answer that comes after its player signed out
// reaches no screen, no store and sends nothing.
template <class Block>
Block accountSessionBound(Block block) {
    if (!block) return block;
    return Block(plat::inSession(std::move(block)));
}
