#include "channel_server.h"

namespace opsim {
namespace {

SimReply reply(int code, const std::string& msg, Json data) {
    return SimReply::json({{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

bool isDeviceCode(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> channelIdentityProblem(const SimRequest& request) {
    // "packageName" may be empty (no bundle identifier configured), and an empty field is not sent.
    for (const char* name : {"gameId", "platformId", "osType", "deviceName", "sdkVersion", "devicesInfo"}) {
        if (!request.header(name)) return std::string("missing header ") + name;
    }
    if (request.header("osType") != "2") return std::string("osType is not 2");
    if (request.header("sdkVersion") != "2.3.0") return std::string("sdkVersion is not 2.3.0");
    if (!isDeviceCode(*request.header("devicesInfo"))) return std::string("devicesInfo is not a device code");
    return std::nullopt;
}

void installChannelPart(OperatorSim& sim) {
    sim.route("channel", "POST", "/init", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return reply(401, *problem, Json::array());
        if (!request.param("platform_id") || !request.param("game_id") || request.param("os_type") != "2") {
            return reply(400, "参数错误", Json::array());
        }
        Json data = Json::object();
        const Json* init = plat::findKeyPath(state, "channel.init");
        data["extend_status"] = init != nullptr ? plat::describeAt(*init, "extend_status") : std::string("0");
        if (data["extend_status"] == "(null)") data["extend_status"] = "0";
        if (init != nullptr) {
            if (const Json* notice = plat::findKey(*init, "notice_data")) data["notice_data"] = *notice;
        }
        return reply(200, "success", std::move(data));
    });
}

}  // namespace opsim
