#pragma once
// The claims of the activation tiers: POST "/getprop/infinite" (the resource cabinet, menu "11")
// and "/getprop/supportpower" (the sponsor tiers, menu "14"), with the standard props parameters,
// signed; good_id and remarks are the tier's id. They read and write the tiers of the activity
// data under "props"."menus"."<menu_id>"."menu_info"."list":
// - a tier neither open ("is_open" 1) nor bought ("is_buy" 1) answers 403 "未激活";
// - a tier already claimed ("prop_get" 1) answers 403 "已领取";
// - otherwise the tier's "prop_get" becomes 1 and the answer is 200 with "data"."list" holding the
//   tier's "free_items";
// an unknown menu or tier, or a good_id that is not the remark, answers 400.
#include "operator_sim.h"

namespace opsim {

void installPropsCabinetRoutes(OperatorSim& sim);

}  // namespace opsim
