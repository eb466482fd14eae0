#include "channel/skxjh_tool.h"

#include "channel/channel_settings.h"
#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {
plat::ServiceSlot<std::shared_ptr<SKXJHChannelTransport>> transportSlot{"channel transport"};

// The installed transport; without one the failure block hears of it as of any unknown error.
template <class Failure>
std::shared_ptr<SKXJHChannelTransport> requireTransport(const Failure& failure) {
    auto channel = SKXJHTool::transport();
    if (!channel) {
        plat::logError("channel", "no channel transport installed");
        if (failure) failure("网络请求发生未知错误，请稍后再试！");
    }
    return channel;
}
}  // namespace

void SKXJHTool::setTransport(std::shared_ptr<SKXJHChannelTransport> transport) {
    transportSlot.install(std::move(transport));
}

std::shared_ptr<SKXJHChannelTransport> SKXJHTool::transport() { return transportSlot.get(); }

void SKXJHTool::kxSetNoticeViewWithPlatform_ID(const std::string& platformId, SuccessBlock success,
                                               FailureBlock failure) {
    auto channel = requireTransport(failure);
    if (!channel) return;
    plat::Json params = plat::Json::object();
    params["platform_id"] = platformId;
    params["game_id"] = KXJHVeyDataFormat::KXJHGetGameID();
    params["os_type"] = "2";
    channel->post(
        SKXJHChannelURL("/init"), params,
        [success = std::move(success)](const plat::Json& reply) {
            if (plat::describeAt(reply, "code") == "200" && success) success(reply);
        },
        std::move(failure));
}

void SKXJHTool::kxjh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName,
                                               const std::string& userId, TextBlock success, TextBlock failure) {
    auto channel = requireTransport(failure);
    if (!channel) return;
    plat::Json params = plat::Json::object();
    params["game_id"] = KXJHVeyDataFormat::KXJHGetGameID();
    params["super_user_id"] = userId;
    params["service_id"] = serviceId;
    params["service_name"] = serviceName;
    TextBlock onFailure = failure;
    channel->post(
        SKXJHChannelURL("/login/enter"), params,
        [success = std::move(success), failure = std::move(failure)](const plat::Json& reply) {
            if (plat::describeAt(reply, "code") == "200") {
                if (success) success("1");
                return;
            }
            KXJHShowErrorToast(plat::describeAt(reply, "msg"));
            if (failure) failure("0");
        },
        std::move(onFailure));
}
