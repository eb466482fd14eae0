/*
 * Works out what a player has bought by following order links in the state: a props order names
 * player, menu and good, a channel order names the props order, and an account order names the
 * channel order. Results are computed afresh and nothing is written, so a payment that settles
 * later counts from the next call.
 */
#include "props_purchases.h"

#include "operator_sim_helpers.h"
#include "props_claim_marks.h"

namespace opsim {
namespace {

bool channelOrderPaid(const Json& state, const std::string& channelOrder, const Json& channelOrders) {
    const Json* order = plat::findKey(channelOrders, channelOrder);
    if (order != nullptr && plat::asBool(plat::findKey(*order, "paid")).value_or(false)) return true;
    const Json* accountOrders = plat::findKeyPath(state, "account.orders");
    if (accountOrders == nullptr || !accountOrders->is_array()) return false;
    for (const Json& paid : *accountOrders) {
        if (textParam(paid, "extend") == channelOrder && textParam(paid, "status") == "1") return true;
    }
    return false;
}

// Whether the props order `orderId` was paid through any channel order made for it.
bool propsOrderPaid(const Json& state, const std::string& orderId) {
    const Json* channelOrders = plat::findKeyPath(state, "channel.orders");
    if (channelOrders == nullptr || !channelOrders->is_object()) return false;
    for (const auto& [id, order] : channelOrders->items()) {
        // One paid channel order is enough: if a props order has an unpaid A and a paid B, it
        // counts as paid.
        if (textParam(order, "game_order_sn") == orderId && channelOrderPaid(state, id, *channelOrders)) return true;
    }
    return false;
}

}  // namespace

bool isOnceOnlyMenu(const std::string& menuId) { return boughtIdKey(menuId) != nullptr; }

std::set<std::string> paidGoods(const Json& state, const std::string& player, const std::string& menuId) {
    std::set<std::string> goods;
    const Json* orders = plat::findKeyPath(state, "props.orders.list");
    if (!isOnceOnlyMenu(menuId) || orders == nullptr || !orders->is_array()) return goods;
    for (const Json& order : *orders) {
        if (textParam(order, "player") != player || textParam(order, "menu_id") != menuId) continue;
        const std::string good = textParam(order, "good_id");
        // Testing the set first spares the payment search for a good already found paid. An unpaid
        // order adds nothing, so a later paid order of the same good still counts.
        if (!goods.contains(good) && propsOrderPaid(state, textParam(order, "order_id"))) goods.insert(good);
    }
    return goods;
}

bool alreadyBought(const Json& state, const std::string& player, const std::string& menuId, const std::string& goodId) {
    const char* key = boughtIdKey(menuId);
    if (key == nullptr) return false;
    const Json* rows = plat::findKeyPath(state, "props.menus." + menuId + ".menu_info.list");
    if (rows != nullptr && rows->is_array()) {
        for (const Json& row : *rows) {
            // The stored row names no player, so "is_buy" 1 here makes the good bought for whoever
            // asks, before any order is looked at.
            if (textParam(row, key) == goodId && plat::asInt64(plat::findKey(row, "is_buy")).value_or(0) == 1)
                return true;
        }
    }
    return paidGoods(state, player, menuId).contains(goodId);
}

}  // namespace opsim
