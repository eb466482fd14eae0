#pragma once
// What a player's claims and purchases change in the activity data served to that player. A claim is kept as
// the key "<player>|<path>|<menu_id>|<good_id>|<remarks>"; a row of the served data is claimed
// when the key its own claim would send is kept. The rows and the flag that marks them:
//   "3" "/getprop/privilege", "4" "/getprop/privilege4", "5" "/getprop/privilege5":
//        menu_info.list[] (good_id = remarks = "id")                          -> "is_get" 1
//   "6" "/getprop/cumulative": menu_info.list[] tier "id" (remarks),
//        its list[] row "full_id" (good_id)                                    -> "is_get" 1
//   "8" "/getprop/online": menu_info.list[] row "tid" (good_id = remarks)      -> "is_get" 1 on
//        each of its "pay_rules" with "is_open" 1 (one claim takes every reached reward of the row)
//   "10" "/getprop/holiday": menu_info.list "id" (good_id), its prop_list[] tier "id" (remarks)
//                                                                             -> "is_get" 1
//   "11" "/getprop/infinite", "14" "/getprop/supportpower":
//        menu_info.list[] (good_id = remarks = "id")                          -> "prop_get" 1
// Other players' claims and other activities change nothing.
//
// What a player paid for reads bought the same way: the once-only rows (menu_info.list[]) of
//   "2" and "7" by "good_id", "4", "11", "14" and "18" by "id"                  -> "is_buy" 1
#include <set>
#include <string>

#include "operator_sim.h"

namespace opsim {

std::string claimKey(const std::string& player, const std::string& path, const std::string& menuId,
                     const std::string& goodId, const std::string& remarks);

// Marks in `data` (the served "data" of activity `menuId`) the rows whose key for `player` is in
// `taken`.
void markClaimedRows(const std::string& menuId, Json& data, const std::string& player, const Json& taken);

// The key of the ids of activity `menuId`'s once-only rows; none for an activity without them.
const char* boughtIdKey(const std::string& menuId);

// Marks the rows of `goods` bought in `data` (the served "data" of activity `menuId`).
void markBoughtRows(const std::string& menuId, Json& data, const std::set<std::string>& goods);

}  // namespace opsim
