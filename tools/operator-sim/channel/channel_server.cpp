/*
 * Registers five POST handlers that play a channel's sign-in, role and order server on the
 * simulator. A request passes the identity headers, then the signature or the required parameters,
 * then (except on "/init") any refusal scripted in the state, and only after that are users or
 * orders written, so a refused request leaves neither behind. The handlers share the "channel"
 * object of the state they are handed, and "/login/index" and "/order/index" number new entries by
 * the size of what is already there. Refusals carry an empty array as data.
 */
#include "channel_server.h"

#include <cstdlib>

#include "channel_popup_routes.h"  // channelSignKey
#include "operator_sim_helpers.h"
#include "platform/crypto/md5.h"

namespace opsim {
namespace {

// A scripted refusal under "channel.<name>" ({"code", "msg"}), or nothing for the normal answer.
std::optional<std::pair<int, std::string>> scriptedCode(const Json& state, const std::string& name) {
    const Json* section = plat::findKeyPath(state, "channel." + name);
    if (section == nullptr) return std::nullopt;
    // The code is compared as text. A missing code or "200" means the normal answer, so a section
    // may script other members without refusing anything.
    const std::string code = plat::describeAt(*section, "code");
    if (code == "(null)" || code == "200") return std::nullopt;
    std::string msg = plat::describeAt(*section, "msg");
    if (msg == "(null)") msg = "请求失败";
    // Text that does not start with a number becomes 0 here, and the request is still refused,
    // with code 0.
    return std::make_pair(std::atoi(code.c_str()), msg);
}

// A JSON null counts as not scripted, so callers fall back to their default through value_or.
std::optional<std::string> scriptedText(const Json& state, const std::string& keyPath) {
    const Json* value = plat::findKeyPath(state, keyPath);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return plat::describe(value);
}

// Returns a reference into the state, so what callers write through it stays for later requests. A
// "channel" that is not an object is replaced by an empty one, which lets members be added by
// name.
Json& channelState(Json& state) {
    if (!state.is_object()) state = Json::object();
    Json& channel = state["channel"];
    if (!channel.is_object()) channel = Json::object();
    return channel;
}

bool isDeviceCode(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The four hyphen places must hold '-', and the other 32 places a digit or A to F. A
        // lower-case digit fails, and so does a hyphen one place off.
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> channelIdentityProblem(const SimRequest& request) {
    // "packageName" may be empty (no bundle identifier configured), and an empty field is not sent.
    for (const char* name : {"gameId", "platformId", "osType", "deviceName", "sdkVersion", "devicesInfo"}) {
        // Presence is what counts here: an empty "gameId" or "deviceName" passes. The loop also
        // makes the dereference of "devicesInfo" below valid.
        if (!request.header(name)) return std::string("missing header ") + name;
    }
    if (request.header("osType") != "2") return std::string("osType is not 2");
    if (request.header("sdkVersion") != "2.3.0") return std::string("sdkVersion is not 2.3.0");
    if (!isDeviceCode(*request.header("devicesInfo"))) return std::string("devicesInfo is not a device code");
    return std::nullopt;
}

bool channelSignatureMatches(const SimRequest& request, std::initializer_list<const char*> order,
                             const std::string& key) {
    // The values are joined in the given order with no separator. With super_user_id "10001",
    // game_id "7" and no service_id the text is "100017(null)", then come "random" and the key.
    // Changing the order of the names changes the digest.
    std::string text;
    for (const char* name : order)
        text += request.param(name).value_or("(null)");
    const auto random = request.param("random");
    const auto sign = request.param("sign");
    // An empty key matches nothing, so a setup without a key refuses signed requests. "random"
    // must be exactly five characters long.
    if (!random || !sign || key.empty() || random->size() != 5) return false;
    return plat::md5Hex(text + *random + key) == *sign;
}

void installChannelPart(OperatorSim& sim) {
    sim.route("channel", "POST", "/init", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        // An absent "os_type" also compares unequal to "2", so it needs no test of its own.
        if (!request.param("platform_id") || !request.param("game_id") || request.param("os_type") != "2") {
            return codedReply(400, "参数错误", Json::array());
        }
        Json data = Json::object();
        const Json* init = plat::findKeyPath(state, "channel.init");
        data["extend_status"] = init != nullptr ? plat::describeAt(*init, "extend_status") : std::string("0");
        // A scripted "init" without "extend_status" gives "(null)", which is turned into the same
        // "0" as no "init" at all.
        if (data["extend_status"] == "(null)") data["extend_status"] = "0";
        if (init != nullptr) {
            if (const Json* notice = plat::findKey(*init, "notice_data")) data["notice_data"] = *notice;
        }
        return codedReply(200, "success", std::move(data));
    });

    sim.route("channel", "POST", "/login/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        for (const char* name : {"game_id", "token", "platform_id", "uid", "channel_code"}) {
            if (!request.param(name)) return codedReply(400, std::string("缺少参数") + name, Json::array());
        }
        if (request.param("os_type") != "2") return codedReply(400, "参数错误", Json::array());
        // The refusal is decided before the user table is touched, so a refused sign-in does not
        // use up a user number.
        if (auto refused = scriptedCode(state, "login"))
            return codedReply(refused->first, refused->second, Json::array());
        const std::string uid = *request.param("uid");
        Json& channel = channelState(state);
        Json& users = channel["users"];
        if (!users.is_object()) users = Json::object();
        // The right side is evaluated before users[uid] adds the entry, so the size does not count
        // the new user: the first uid gets "10001", the second "10002". A known uid keeps its
        // number.
        if (!users.contains(uid)) users[uid] = std::to_string(10001 + users.size());
        Json data = Json::object();
        // A scripted id changes the answer, not the table. The argument of value_or is evaluated
        // either way, so a "users" entry supplied by a scenario must be a string even when an id
        // is scripted.
        data["super_user_id"] =
            scriptedText(state, "channel.login.super_user_id").value_or(users[uid].get<std::string>());
        // Derived from the uid and the client's token, so the same sign-in gets the same token
        // again. The first 24 of the 32 digest digits are kept.
        data["token"] =
            scriptedText(state, "channel.login.token")
                .value_or(plat::md5Hex("channel-token:" + uid + ":" + *request.param("token")).substr(0, 24));
        return codedReply(200, "success", std::move(data));
    });
    sim.route("channel", "POST", "/login/enter", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        for (const char* name : {"game_id", "super_user_id", "service_id", "service_name"}) {
            if (!request.param(name)) return codedReply(400, std::string("缺少参数") + name, Json::array());
        }
        // This endpoint takes no signature and writes no state; its success carries an empty
        // array.
        if (auto refused = scriptedCode(state, "enter"))
            return codedReply(refused->first, refused->second, Json::array());
        return codedReply(200, "success", Json::array());
    });
    sim.route("channel", "POST", "/role/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        // The signature is checked before the other parameters. The three signed names are not in
        // the list below, so an absent one is accepted when it was signed as "(null)".
        if (!channelSignatureMatches(request, {"super_user_id", "game_id", "service_id"}, channelSignKey(state))) {
            return codedReply(403, "签名错误", Json::array());
        }
        for (const char* name : {"service_name", "role_id", "role_name", "role_level"}) {
            if (!request.param(name)) return codedReply(400, std::string("缺少参数") + name, Json::array());
        }
        if (request.param("os_type") != "2") return codedReply(400, "参数错误", Json::array());
        if (auto refused = scriptedCode(state, "role"))
            return codedReply(refused->first, refused->second, Json::array());
        Json data = Json::object();
        // Role "77" becomes "CR77" unless an id is scripted.
        data["role_id"] = scriptedText(state, "channel.role.role_id").value_or("CR" + *request.param("role_id"));
        return codedReply(200, "success", std::move(data));
    });
    sim.route("channel", "POST", "/order/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        // Four names are signed here, in an order of their own: the platform and the game's order
        // number come before "game_id".
        if (!channelSignatureMatches(request, {"super_user_id", "platform_id", "game_order_sn", "game_id"},
                                     channelSignKey(state))) {
            return codedReply(403, "签名错误", Json::array());
        }
        for (const char* name :
             {"good_id", "good_name", "money", "service_id", "service_name", "role_id", "role_name"}) {
            if (!request.param(name)) return codedReply(400, std::string("缺少参数") + name, Json::array());
        }
        if (request.param("os_type") != "2") return codedReply(400, "参数错误", Json::array());
        if (auto refused = scriptedCode(state, "order"))
            return codedReply(refused->first, refused->second, Json::array());
        Json& channel = channelState(state);
        Json& orders = channel["orders"];
        if (!orders.is_object()) orders = Json::object();
        // The size is read before the order is added, so the first order is "CO20240001" and the
        // next "CO20240002". Removing entries from "orders" would make a number come up again.
        const std::string orderId = "CO" + std::to_string(20240001 + orders.size());
        // The two signed values fall back to an empty string, since the signature check lets them
        // be absent. The other values were proved present by the loop above.
        orders[orderId] = Json{{"game_order_sn", request.param("game_order_sn").value_or("")},
                               {"good_name", *request.param("good_name")},
                               {"money", *request.param("money")},
                               {"super_user_id", request.param("super_user_id").value_or("")},
                               {"paid", false}};
        std::string extend = scriptedText(state, "channel.order.extend_status").value_or("0");
        Json data = Json::object();
        data["order_id"] = orderId;
        data["extend_status"] = extend;
        return codedReply(200, "success", std::move(data));
    });
}

}  // namespace opsim
