#pragma once
// The channel transport: form POST and GET to the channel server with the seven SDK identity
// headers, a 3 s time-out and a JSON reply.
//
// - POST completions run on the URL loader's delegate queue (callers hop to the main queue);
//   a reply whose "code" is "400" shows its "msg" in the error toast and still reaches `success`.
// - GET completions run on the main queue.
// - Any reply with a body reaches `success` (null when it is not JSON); a transport failure
//   reaches `failure` with the text of the status or error code. Nothing is retried here.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/channel_interfaces.h"
#include "platform/foundation/json.h"
#include "props/core/json_transport.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class SKXJHNetworkManager {
public:
    using Success = KXJHJsonTransport::Success;
    using Failure = KXJHJsonTransport::Failure;

    static void getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);
    static void PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);

    static std::string dealWithParam(const plat::Json& params);
    static std::optional<std::string> showErrorInfoWithStatusCode(int status);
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
