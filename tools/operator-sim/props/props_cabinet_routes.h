#pragma once
// The activation tiers of the claims "/getprop/infinite" (the resource cabinet, menu "11") and
// "/getprop/supportpower" (the sponsor tiers, menu "14"), whose good_id and remarks are the tier's
// id. When the scenario stores the activity's data under "props"."menus"."<menu_id>", its tiers
// ("menu_info"."list") decide the claim:
// - a tier neither open ("is_open" 1) nor bought (stored "is_buy" 1, or paid for by the claiming
//   player: props_purchases.h) answers 403 "未激活";
// - a tier stored as claimed ("prop_get" 1) answers 403 "已领取";
// - otherwise the claim goes on as any other: kept for the player, refused the second time, and
//   the tier reads "prop_get" 1 in the data served to that player (props_claim_marks.h);
// an id that is no stored tier answers 400. Without stored data the claim is the plain one.
#include <optional>
#include <string>

#include "operator_sim.h"

namespace opsim {

// The refusal of `player`'s tier claim at `path`, or nothing when it may go on.
std::optional<SimReply> claimActivationTier(const std::string& path, const SimRequest& request,
                                            const std::string& player, Json& state);

}  // namespace opsim
