#pragma once
// The older form of the scrambled account POST: the same coded body ("text/html", 10 s, cache
// ignored), but a reply that is only gunzipped and parsed as JSON (no scramble step), whatever its
// HTTP status or content type. The whole reply is decoded once, when it has fully arrived (nothing
// when it does not decode); a failure to connect, a time-out, or a request that must not be sent
// goes to the failure block. Exactly one block runs, once, on the main queue. Bodies are never
// logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json.h"
#include "platform/net/url_error.h"
#include "platform/net/url_session.h"

class DWONetTool {
public:
    // Both run on the main queue, never inside the caller; the reply is decoded on the session's
    // queue first.
    using Success = std::function<void(std::optional<plat::Json> responseObject)>;
    using Failure = std::function<void(plat::URLError error)>;

    // Made on first use; creation and dropping are serialised.
    static std::shared_ptr<DWONetTool> sharedInstance();
    // Drops the shared tool; the next sharedInstance() makes a fresh one. Requests under way still
    // complete.
    static void distroyInstance();

    // Posts to a full address (https, or http to a loopback host only).
    void POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure);

    DWONetTool();

private:
    std::shared_ptr<plat::URLSession> session_;
};
