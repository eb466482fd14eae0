#include "props_purchases.h"

namespace opsim {
namespace {

// The key of a once-only row's id in its activity's list; none for other activities.
const char* idKeyOf(const std::string& menuId) {
    if (menuId == "2" || menuId == "7") return "good_id";
    if (menuId == "4" || menuId == "18" || menuId == "11" || menuId == "14") return "id";
    return nullptr;
}

std::string memberText(const Json& object, const char* key) {
    return object.is_object() ? plat::asString(plat::findKey(object, key)).value_or("") : std::string();
}

bool channelOrderPaid(const Json& state, const std::string& channelOrder, const Json& channelOrders) {
    const Json* order = plat::findKey(channelOrders, channelOrder);
    if (order != nullptr && plat::asBool(plat::findKey(*order, "paid")).value_or(false)) return true;
    const Json* accountOrders = plat::findKeyPath(state, "account.orders");
    if (accountOrders == nullptr || !accountOrders->is_array()) return false;
    for (const Json& paid : *accountOrders) {
        if (memberText(paid, "extend") == channelOrder && memberText(paid, "status") == "1") return true;
    }
    return false;
}

// Whether the props order `orderId` was paid through any channel order made for it.
bool propsOrderPaid(const Json& state, const std::string& orderId) {
    const Json* channelOrders = plat::findKeyPath(state, "channel.orders");
    if (channelOrders == nullptr || !channelOrders->is_object()) return false;
    for (const auto& [id, order] : channelOrders->items()) {
        if (memberText(order, "game_order_sn") == orderId && channelOrderPaid(state, id, *channelOrders)) return true;
    }
    return false;
}

Json* storedRows(Json& data) {
    if (!data.is_object() || !data.contains("menu_info") || !data["menu_info"].is_object()) return nullptr;
    Json& info = data["menu_info"];
    return info.contains("list") && info["list"].is_array() ? &info["list"] : nullptr;
}

}  // namespace

bool isOnceOnlyMenu(const std::string& menuId) { return idKeyOf(menuId) != nullptr; }

std::set<std::string> paidGoods(const Json& state, const std::string& player, const std::string& menuId) {
    std::set<std::string> goods;
    const Json* orders = plat::findKeyPath(state, "props.orders.list");
    if (!isOnceOnlyMenu(menuId) || orders == nullptr || !orders->is_array()) return goods;
    for (const Json& order : *orders) {
        if (memberText(order, "player") != player || memberText(order, "menu_id") != menuId) continue;
        const std::string good = memberText(order, "good_id");
        if (!goods.contains(good) && propsOrderPaid(state, memberText(order, "order_id"))) goods.insert(good);
    }
    return goods;
}

void markBoughtRows(const std::string& menuId, Json& data, const std::set<std::string>& goods) {
    const char* key = idKeyOf(menuId);
    Json* rows = storedRows(data);
    if (key == nullptr || rows == nullptr || goods.empty()) return;
    for (Json& row : *rows) {
        if (row.is_object() && goods.contains(memberText(row, key))) row["is_buy"] = 1;
    }
}

bool alreadyBought(const Json& state, const std::string& player, const std::string& menuId, const std::string& goodId) {
    const char* key = idKeyOf(menuId);
    if (key == nullptr) return false;
    const Json* rows = plat::findKeyPath(state, "props.menus." + menuId + ".menu_info.list");
    if (rows != nullptr && rows->is_array()) {
        for (const Json& row : *rows) {
            if (memberText(row, key) == goodId && plat::asInt64(plat::findKey(row, "is_buy")).value_or(0) == 1)
                return true;
        }
    }
    return paidGoods(state, player, menuId).contains(goodId);
}

}  // namespace opsim
