/*
 * Answers the signed "/boot/luck" claim, which each player can take once. The checks run in order:
 * signature, menu, the off switch, then the earlier claims; only a request that passes them all is
 * added to the kept list.
 */
#include "props_scheduler_routes.h"

#include "operator_sim_helpers.h"
#include "platform/crypto/md5.h"
#include "props_server.h"

namespace opsim {
namespace {

// The standard set's signing order, by parameter name; an absent value is signed as "(null)".
bool standardSignatureMatches(const SimRequest& request, const std::string& key) {
    static constexpr const char* kOrder[] = {"menu_id",   "good_id",   "platform_id", "super_user_id", "role_id",
                                             "player_id", "server_id", "game_id",     "remarks"};
    std::string text;
    // The digest covers these values in array order, then random, then the key, so reordering the
    // array would make correctly signed requests fail.
    for (const char* name : kOrder)
        text += request.param(name).value_or("(null)");
    const auto random = request.param("random");
    const auto sign = request.param("sign");
    if (!random || !sign || key.empty()) return false;
    return plat::md5Hex(text + *random + key) == *sign;
}

}  // namespace

void installPropsSchedulerRoutes(OperatorSim& sim) {
    sim.route("props", "POST", "/boot/luck", [](const SimRequest& request, Json& state) {
        if (!standardSignatureMatches(request, propsSignKey(state))) return codedReply(403, "签名错误");
        if (request.param("menu_id") != "1") return codedReply(400, "参数错误");
        // Only a JSON true switches it off; a missing value, 1 or the text "true" leaves it on.
        if (const Json* off = plat::findKeyPath(state, "props.luckOff"); off != nullptr && *off == true) {
            return codedReply(201, "活动未开启");
        }
        // The same role and server under another super_user_id counts as a different player here.
        const std::string player = request.param("super_user_id").value_or("") + "|" +
                                   request.param("role_id").value_or("") + "|" +
                                   request.param("server_id").value_or("");
        // Indexing creates the list on the first claim, and a value that is not an array is
        // replaced by an empty one.
        Json& claims = state["props"]["luckClaims"];
        if (!claims.is_array()) claims = Json::array();
        for (const auto& claimed : claims) {
            if (claimed == player) return codedReply(201, "已领取");
        }
        claims.push_back(player);
        return codedReply(200, "领取成功");
    });
}

}  // namespace opsim
