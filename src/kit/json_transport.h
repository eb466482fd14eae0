#pragma once
// The request-and-reply steps the props and channel transports share: a GET with a query or a form
// POST carrying the identity headers, a JSON reply (null when the body is not JSON), the error toast
// of a POST answered "400", and the platform's failure texts.
//
// - GET completions run on the main queue; POST completions on the URL loader's delegate queue.
// - Any reply with a body reaches `success`, whatever its HTTP status; a transport failure reaches
//   `failure` with the status text (none for 401).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/clock.h"
#include "platform/foundation/json.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class KXJHJsonTransport {
public:
    using Success = std::function<void(const plat::Json& reply)>;
    using Failure = std::function<void(const std::optional<std::string>& text)>;

    // What the loading overlay does around a request.
    enum class Overlay { Untouched, HideAfter, ShowAndHide };

    struct Call {
        std::shared_ptr<plat::URLSession> session;
        plat::HTTPHeaders headers;
        Overlay overlay = Overlay::Untouched;
        const char* log = "props";  // the system-log category of failures
        // Both blocks, and a POST's "400" toast, bound to the signed-in session the request was
        // sent in: the answer of a player who has signed out since reaches neither and tells
        // nothing (platform/dispatch/session.h). The check runs where the block runs; a POST's
        // block that hops to the main queue binds its hop too.
        bool sessionBound = false;
    };

    // The GET address: url with its own query kept, and params (unless null) added as form text
    // after "?".
    static std::string queryAddress(const std::string& url, const plat::Json& params);
    // One block, on the main queue (the reply is parsed on the session's queue first).
    static void get(const Call& call, const std::string& address, Success success, Failure failure);
    // One block, on the session's delivery queue: for the shared session both managers use, its
    // delegate queue, never the main queue. Only the overlay hides on the main queue.
    static void post(const Call& call, const std::string& url, const plat::Json& params, Success success,
                     Failure failure);

    // Form text of the parameters ("" for none).
    static std::string formText(const plat::Json& params);
    static std::optional<std::string> errorText(int status);
    // The application bundle identifier ("" when none is configured).
    static std::string packageName();
    // The seven identity headers, in the order they are sent: "gameId", "platformId",
    // "packageName", "osType" ("2"), "deviceName", "sdkVersion" ("2.3.0"), "devicesInfo".
    static plat::HTTPHeaders identityHeaders(std::string gameId, std::string platformId, std::string deviceName,
                                             std::string devicesInfo);

    // Both transports time out after 3 s on the loader's real clock; tests shorten the wait.
    static plat::Duration timeout();
    static void setTimeoutForTesting(std::optional<plat::Duration> timeout);
};

// What each server's manager offers besides its own requests: the reply types, the form text and
// the failure texts of the shared core.
class KXJHTransportManager {
public:
    using Success = KXJHJsonTransport::Success;
    using Failure = KXJHJsonTransport::Failure;

    // Form text of the parameters ("" for none).
    static std::string dealWithParam(const plat::Json& params) { return KXJHJsonTransport::formText(params); }
    static std::optional<std::string> showErrorInfoWithStatusCode(int status) {
        return KXJHJsonTransport::errorText(status);
    }
};
