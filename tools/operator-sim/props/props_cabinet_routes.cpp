#include "props_cabinet_routes.h"

#include <string>

#include "props_server.h"

namespace opsim {
namespace {

SimReply answer(int code, const std::string& msg, Json data = Json::array()) {
    return SimReply::json({{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

std::int64_t flagOf(const Json& tier, const char* name) { return plat::asInt64(plat::findKey(tier, name)).value_or(0); }

// The stored tier list of a menu, or null; nothing is created on the way.
Json* storedTiers(Json& state, const std::string& menuId) {
    Json* at = &state;
    for (const std::string& key : {std::string("props"), std::string("menus"), menuId, std::string("menu_info"), std::string("list")}) {
        if (!at->is_object() || !at->contains(key)) return nullptr;
        at = &(*at)[key];
    }
    return at->is_array() ? at : nullptr;
}

}  // namespace

void installPropsCabinetRoutes(OperatorSim& sim) {
    for (const auto& [path, menu] : {std::pair{"/getprop/infinite", "11"}, std::pair{"/getprop/supportpower", "14"}}) {
        sim.route("props", "POST", path, [menuId = std::string(menu)](const SimRequest& request, Json& state) {
            if (!signatureMatches(request,
                                  {"menu_id", "good_id", "platform_id", "super_user_id", "role_id", "player_id",
                                   "server_id", "game_id", "remarks"},
                                  propsSignKey(state))) {
                return badSignature();
            }
            const std::string id = request.param("good_id").value_or("");
            if (request.param("menu_id").value_or("") != menuId || id.empty() ||
                request.param("remarks").value_or("") != id) {
                return answer(400, "参数错误");
            }
            Json* tiers = storedTiers(state, menuId);
            if (tiers == nullptr) return answer(400, "参数错误");
            for (Json& tier : *tiers) {
                if (!tier.is_object() || plat::describeAt(tier, "id") != id) continue;
                if (flagOf(tier, "is_open") != 1 && flagOf(tier, "is_buy") != 1) return answer(403, "未激活");
                if (flagOf(tier, "prop_get") == 1) return answer(403, "已领取");
                tier["prop_get"] = 1;
                const Json* items = plat::findKey(tier, "free_items");
                return answer(200, "领取成功", {{"list", items != nullptr && items->is_array() ? *items : Json::array()}});
            }
            return answer(400, "参数错误");
        });
    }
}

}  // namespace opsim
