/*
 * Registers the props routes on the simulator, each a lambda that gets the request and the shared
 * JSON state and returns a coded reply. A handler first checks its parameters or signature, then
 * answers with its section under "props", with defaultProps() standing in for sections the state
 * lacks. The level and online routes go through signatureMatches and propsSignKey; boot, menu and
 * red dot requests are answered unsigned.
 */
#include "props_server.h"

#include "operator_sim_helpers.h"
#include "platform/crypto/md5.h"

namespace opsim {
namespace {

// Parsed once, on first use, and shared by the handlers as read-only fallback data.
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

}  // namespace

// The signature text of the received parameters in a signing order: an absent parameter enters
// as "(null)", as the client signs an absent value.
bool signatureMatches(const SimRequest& request, std::initializer_list<const char*> order, const std::string& key) {
    // Values are joined without separators, so the order must be exactly the signer's. For the
    // online report, game_id 5, role_id 12, no server_id, super_user_id 9 and random 77 give
    // "512(null)977" followed by the key.
    std::string text;
    for (const char* name : order)
        text += request.param(name).value_or("(null)");
    const auto random = request.param("random");
    const auto sign = request.param("sign");
    // An absent "random" or "sign" fails here instead of entering as "(null)", and an empty key
    // matches no request.
    if (!random || !sign || key.empty()) return false;
    return plat::md5Hex(text + *random + key) == *sign;
}

SimReply badSignature() { return codedReply(403, "签名错误", Json::array()); }

std::string propsSignKey(const Json& state) { return partSignKey(state, "props"); }

void installPropsPart(OperatorSim& sim) {
    sim.route("props", "GET", "/report/boot", [](const SimRequest& request, Json& state) {
        // Only the presence of the two ids is checked; their values do not affect the answer.
        if (!request.param("game_id") || !request.param("role_id")) return codedReply(400, "参数错误", Json::array());
        return codedReply(200, "success", stateSection(state, "props", "boot", defaultProps()));
    });
    sim.route("props", "GET", "/newmenu/index", [](const SimRequest& request, Json& state) {
        const std::string menuId = request.param("menu_id").value_or("");
        const Json* data = plat::findKey(stateSection(state, "props", "menus", defaultProps()), menuId);
        // The default "menus" is empty, so a menu counts as closed until the state holds an entry
        // under its id.
        if (data == nullptr) return codedReply(201, "活动未开启", Json::array());
        return codedReply(200, "success", *data);
    });
    sim.route("props", "GET", "/boot/redlist", [](const SimRequest&, Json& state) {
        return codedReply(200, "success", Json{{"list", stateSection(state, "props", "redlist", defaultProps())}});
    });
    sim.route("props", "GET", "/boot/level", [](const SimRequest& request, Json& state) {
        // "level" is covered by the signature but does not select the content: the same section
        // answers each level.
        if (!signatureMatches(request, {"game_id", "role_id", "server_id", "platform_id", "level"},
                              propsSignKey(state))) {
            return badSignature();
        }
        return codedReply(200, "success", stateSection(state, "props", "level", defaultProps()));
    });
    sim.route("props", "GET", "/report/online", [](const SimRequest& request, Json& state) {
        if (!signatureMatches(request, {"game_id", "role_id", "server_id", "super_user_id"}, propsSignKey(state))) {
            return badSignature();
        }
        return codedReply(200, "success", stateSection(state, "props", "online", defaultProps()));
    });
}

}  // namespace opsim
