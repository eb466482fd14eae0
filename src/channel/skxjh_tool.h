#pragma once
// The channel requests not built inside the channel core ("/init" and "/login/enter"). Requests go through the
// installed channel transport; its completions arrive on the URL loader's delegate queue.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "channel/channel_interfaces.h"

class SKXJHTool {
public:
    using SuccessBlock = std::function<void(const plat::Json& reply)>;
    using FailureBlock = std::function<void(const std::string& text)>;

    // The transport every SKXJHTool posts through (the shell installs the real one; tests a double).
    static void setTransport(std::shared_ptr<SKXJHChannelTransport> transport);
    static std::shared_ptr<SKXJHChannelTransport> transport();

    // "/init": `success` only for a code "200" reply, `failure` only for a transport failure;
    // any other reply is dropped.
    void kxSetNoticeViewWithPlatform_ID(const std::string& platformId, SuccessBlock success, FailureBlock failure);

    // "/login/enter": `success` with "1" for a code "200" reply; another reply shows its "msg" in
    // the error toast and reaches `failure` with "0"; a transport failure reaches `failure` with
    // its text. Completions arrive on the delegate queue.
    using TextBlock = std::function<void(const std::string& text)>;
    void kxjh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName,
                                        const std::string& userId, TextBlock success, TextBlock failure);
};
