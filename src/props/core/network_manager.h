#pragma once
// The props transport: GET with a query and POST with a form body to the props server, with the
// SDK identity headers, a 3 s time-out and a JSON reply.
//
// - GET: the overlay step and the completion run on the main queue.
// - POST: the overlay shows at once (on the main queue); the completion runs on the URL loader's
//   delegate queue, and callers hop to the main queue themselves. A reply whose "code" is "400"
//   shows its "msg" as an error toast and still reaches the success block.
// - Any reply with a body reaches the success block (JSON, or null when it is not JSON), whatever
//   its HTTP status; transport failures reach the failure block with the status text (none for 401).
// - The loading overlay shows unless the address holds one of the quiet paths; no counting: the
//   first completion hides it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "props/core/json_transport.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class KXJHNetworkManager {
public:
    using Success = KXJHJsonTransport::Success;
    using Failure = KXJHJsonTransport::Failure;

    static void getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);
    static void PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);

    // Form text of the parameters ("" for none).
    static std::string dealWithParam(const plat::Json& params);
    static std::optional<std::string> showErrorInfoWithStatusCode(int status);
    // Whether a request to the address shows the loading overlay.
    static bool showsOverlay(std::string_view address);
    // The seven identity headers, in order.
    static plat::HTTPHeaders identityHeaders();

    // The façade's identity values, stored at initialisation.
    static void setIdentity(std::string platformId, std::string devicesInfo);
    // The loader requests go through (the shared one unless set).
    static void setSessionForTesting(std::shared_ptr<plat::URLSession> session);
};
