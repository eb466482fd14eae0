#include "props_server.h"

#include "platform/crypto/md5.h"

namespace opsim {
namespace {

std::string settingsKey() {
    const Json key = clientSetting("props", "signKey");
    return key.is_string() ? key.get<std::string>() : std::string();
}

const Json& defaultProps() {
    static const Json value = Json::parse(R"({
        "boot": {"menu_list": [{"menu_id": "3", "first_times": 0, "extend_time": 0},
                               {"menu_id": "9", "first_times": 0, "extend_time": 0},
                               {"menu_id": "11", "first_times": 0, "extend_time": 0},
                               {"menu_id": "15", "first_times": 0, "extend_time": 0},
                               {"menu_id": "2", "first_times": 300, "extend_time": 0},
                               {"menu_id": "7", "first_times": 0, "extend_time": 0}],
                 "level_list": ["1,29", "30,60"]},
        "menus": {},
        "redlist": [{"menu_id": "3", "red_status": 1}, {"menu_id": "9", "red_status": 0}],
        "level": {"money": "6", "title": "等级限购", "items": [
            {"amount": 10, "desc": "强化石", "mid": "1001", "bind": 1, "type": 1,
             "name": "强化石", "icon": "/images/items/stone.png"}]},
        "online": []
    })");
    return value;
}

const Json& section(const Json& state, const char* name) {
    const Json* value = plat::findKeyPath(state, std::string("props.") + name);
    return value != nullptr ? *value : defaultProps()[name];
}

SimReply reply(int code, const std::string& msg, Json data) {
    return SimReply::json({{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

}  // namespace

// The signature text of the received parameters in a signing order: an absent parameter enters
// as "(null)", as the client signs an absent value.
bool signatureMatches(const SimRequest& request, std::initializer_list<const char*> order, const std::string& key) {
    std::string text;
    for (const char* name : order)
        text += request.param(name).value_or("(null)");
    const auto random = request.param("random");
    const auto sign = request.param("sign");
    if (!random || !sign || key.empty()) return false;
    return plat::md5Hex(text + *random + key) == *sign;
}

SimReply badSignature() { return reply(403, "签名错误", Json::array()); }

std::string propsSignKey(const Json& state) {
    if (auto key = plat::stringAt(state, "props.signKey")) return *key;
    return settingsKey();
}

void installPropsPart(OperatorSim& sim) {
    sim.route("props", "GET", "/report/boot", [](const SimRequest& request, Json& state) {
        if (!request.param("game_id") || !request.param("role_id")) return reply(400, "参数错误", Json::array());
        return reply(200, "success", section(state, "boot"));
    });
    sim.route("props", "GET", "/newmenu/index", [](const SimRequest& request, Json& state) {
        const std::string menuId = request.param("menu_id").value_or("");
        const Json* data = plat::findKey(section(state, "menus"), menuId);
        if (data == nullptr) return reply(201, "活动未开启", Json::array());
        return reply(200, "success", *data);
    });
    sim.route("props", "GET", "/boot/redlist", [](const SimRequest&, Json& state) {
        return reply(200, "success", Json{{"list", section(state, "redlist")}});
    });
    sim.route("props", "GET", "/boot/level", [](const SimRequest& request, Json& state) {
        if (!signatureMatches(request, {"game_id", "role_id", "server_id", "platform_id", "level"},
                              propsSignKey(state))) {
            return badSignature();
        }
        return reply(200, "success", section(state, "level"));
    });
    sim.route("props", "GET", "/report/online", [](const SimRequest& request, Json& state) {
        if (!signatureMatches(request, {"game_id", "role_id", "server_id", "super_user_id"}, propsSignKey(state))) {
            return badSignature();
        }
        return reply(200, "success", section(state, "online"));
    });
}

}  // namespace opsim
