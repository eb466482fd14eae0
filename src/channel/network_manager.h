#pragma once
// The channel transport: form POST and GET to the channel server on the shared request-and-reply
// core (kit/json_transport.h: queues, "400" toast, failure texts) with the channel core's
// identity values and no loading overlay. Nothing is retried here.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/channel_interfaces.h"
#include "kit/json_transport.h"
#include "platform/foundation/json.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class SKXJHNetworkManager : public KXJHTransportManager {
public:
    // GET blocks run on the main queue; POST blocks on the session's delegate queue.
    static void getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);
    static void PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);

    // The application bundle identifier ("" when none is configured).
    static std::string packageName();
    // The seven identity headers, in order, computed afresh.
    static plat::HTTPHeaders identityHeaders();

    // The loader requests go through (the shared one unless set).
    static void setSessionForTesting(std::shared_ptr<plat::URLSession> session);
};

// The channel core's transport on SKXJHNetworkManager's POST.
class SKXJHURLTransport final : public SKXJHChannelTransport {
public:
    void post(const std::string& url, const plat::Json& params, Success success, Failure failure) override;
};
