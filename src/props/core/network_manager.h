#pragma once
// The props transport: GET with a query and POST with a form body to the props server, on the
// shared request-and-reply core (json_transport.h: queues, "400" toast, failure texts) with the
// façade's identity values. The loading overlay shows unless the address holds one of the quiet
// paths; no counting: the first completion hides it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/json_transport.h"
#include "platform/foundation/json.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class KXJHNetworkManager : public KXJHTransportManager {
public:
    // GET blocks run on the main queue; POST blocks on the session's delegate queue.
    static void getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);
    static void PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);

    // Whether a request to the address shows the loading overlay.
    static bool showsOverlay(std::string_view address);
    // The seven identity headers, in order.
    static plat::HTTPHeaders identityHeaders();

    // The façade's identity values, stored at initialisation.
    static void setIdentity(std::string platformId, std::string devicesInfo);
    // The loader requests go through (the shared one unless set).
    static void setSessionForTesting(std::shared_ptr<plat::URLSession> session);
};
