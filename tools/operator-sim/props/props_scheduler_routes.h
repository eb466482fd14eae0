#pragma once
// The props server's lucky-gift claim of the pop-up scheduler: POST "/props/boot/luck" with the
// standard props parameters (menu_id, good_id and remarks "1"), signed. A player (user, role and
// server) claims once; later claims answer code 201 "已领取" until the state is replaced.
//
// State under "props": "luckClaims": ["<super_user_id>|<role_id>|<server_id>", ...] (the
// claims made so far); "luckOff": true answers every claim with 201 "活动未开启".
#include "operator_sim.h"

namespace opsim {

void installPropsSchedulerRoutes(OperatorSim& sim);

}  // namespace opsim
