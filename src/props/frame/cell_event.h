#pragma once
// Cell events: how an activity page reports what the player did, up through its content
// controller (which passes them on unchanged) to its mall window.
#include <functional>
#include <string>
#include <variant>

#include "platform/foundation/json.h"
#include "props/models/activity_payloads.h"

namespace kxjh_cell_event {
inline constexpr long kBuyPack = 0;       // data: {"good_id", "remarks", "title", "money"}
inline constexpr long kRefresh = 1;       // data: usually the page's menu id; never read
inline constexpr long kClaimReward = 2;   // a reward row to its page: {"good_id"}; never reaches a window
inline constexpr long kActivateTier = 7;  // data: the activation tier (props mall window)
inline constexpr long kBuyPrivilege = 8;  // data: the chosen privilege tier
inline constexpr long kRecharge = 9;      // data: "charge"
}  // namespace kxjh_cell_event

// A privilege tier bought on a page: the activity's menu id and the tier record.
struct KXJHTierChoice {
    std::string menuId;
    List tier;
};

// What an event carries: nothing, a text (menu id, tier id, pack name), a dictionary of texts
// (a pack purchase), a privilege tier, or an activation tier.
using KXJHCellEventData = std::variant<std::monostate, std::string, plat::Json, KXJHTierChoice, RPList>;

using KXJHEventHandlerBlock = std::function<void(long type, const KXJHCellEventData& data)>;
using KXJHSelectBlock = std::function<void(long index)>;
