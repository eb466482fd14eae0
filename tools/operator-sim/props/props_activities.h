#pragma once
// The props server's activity endpoints: claims, draws, shop, orders and the two mini-games.
#include "operator_sim.h"

namespace opsim {

void installPropsActivities(OperatorSim& sim);

}  // namespace opsim
