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

#include "platform/foundation/json.h"
#include "platform/net/url_error.h"
#include "platform/net/url_session.h"

class NetWorkManager {
public:
    using Success = std::function<void(std::optional<plat::Json> responseObject)>;
    using Failure = std::function<void(plat::URLError error)>;

    static std::shared_ptr<NetWorkManager> sharedInstance();
    static void resetForTesting();

    // Posts to the account base address followed by `path`.
    void PostCouponURL(std::string_view path, const plat::Json& parameters, Success success, Failure failure);
    // Posts to a full address (https, or http to a loopback host only).
    void POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure);

    NetWorkManager();

private:
    std::shared_ptr<plat::URLSession> session_;
};

// The plain transport's and the scrambled transport's local failures (nothing was sent).
plat::URLError accountLocalFailure(std::string address, std::string message);
