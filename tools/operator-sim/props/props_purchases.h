#pragma once
// What a player bought: the once-only goods of the props server and their paid orders.
//
// An order ("/neworder/index", kept under props.orders.list with its player) is paid when the
// channel order made for it (channel.orders, "game_order_sn" the props order id) was paid: on the
// channel's own pay sheet ("paid" true) or by an account order of the pay sheet that carries the
// channel order as its pass-through ("extend") and reads paid (status "1"), however late it settles.
//
// Once-only goods, their rows and ids in the activity data (menu_info.list[]):
//   "2" time-limited packs "good_id", "7" level-limited packs "good_id", "4" privilege tiers "id",
//   "18" large-bill packs "id", "11" cabinet and "14" sponsor tier activations "id".
// A bought good reads "is_buy" 1 in the data served to the player who paid for it (markBoughtRows
// in props_claim_marks.h), and a new order of it is refused ("已购买"), as is one of a good the
// scenario's data has bought already.
#include <set>
#include <string>

#include "operator_sim.h"

namespace opsim {

bool isOnceOnlyMenu(const std::string& menuId);

// The goods of activity `menuId` that `player` has paid for.
std::set<std::string> paidGoods(const Json& state, const std::string& player, const std::string& menuId);

// Whether a new order of `goodId` in `menuId` is one of a good `player` has (the stored row reads
// bought, or a paid order of the player's holds it).
bool alreadyBought(const Json& state, const std::string& player, const std::string& menuId, const std::string& goodId);

}  // namespace opsim
