#include "props_cabinet_routes.h"

#include <cstdint>

#include "props_purchases.h"

namespace opsim {
namespace {

SimReply refusal(int code, const std::string& msg) {
    return SimReply::json({{"code", code}, {"msg", msg}, {"data", Json::array()}});
}

std::int64_t flagOf(const Json& tier, const char* name) { return plat::asInt64(plat::findKey(tier, name)).value_or(0); }

// The stored tier list of a menu, or null; nothing is created on the way.
Json* storedTiers(Json& state, const std::string& menuId) {
    Json* at = &state;
    for (const std::string& key :
         {std::string("props"), std::string("menus"), menuId, std::string("menu_info"), std::string("list")}) {
        if (!at->is_object() || !at->contains(key)) return nullptr;
        at = &(*at)[key];
    }
    return at->is_array() ? at : nullptr;
}

}  // namespace

std::optional<SimReply> claimActivationTier(const std::string& path, const SimRequest& request,
                                            const std::string& player, Json& state) {
    const char* menuId = path == "/getprop/infinite" ? "11" : path == "/getprop/supportpower" ? "14" : nullptr;
    if (menuId == nullptr) return std::nullopt;
    const std::string id = request.param("good_id").value_or("");
    if (request.param("menu_id").value_or("") != menuId || request.param("remarks").value_or("") != id) {
        return refusal(400, "参数错误");
    }
    Json* tiers = storedTiers(state, menuId);
    if (tiers == nullptr) return std::nullopt;
    for (const Json& tier : *tiers) {
        if (!tier.is_object() || plat::describeAt(tier, "id") != id) continue;
        // A tier the player paid for reads bought only in the data served to them.
        const bool bought = flagOf(tier, "is_buy") == 1 || paidGoods(state, player, menuId).contains(id);
        if (flagOf(tier, "is_open") != 1 && !bought) return refusal(403, "未激活");
        // Claimed in the scenario's data; a player's own claim is kept by its key and marked on
        // the data served to that player only.
        if (flagOf(tier, "prop_get") == 1) return refusal(403, "已领取");
        return std::nullopt;
    }
    return refusal(400, "参数错误");
}

}  // namespace opsim
