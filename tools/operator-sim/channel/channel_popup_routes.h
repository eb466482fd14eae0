#pragma once
// The channel server's pages behind the core's pop-ups: notice, sub-accounts, web pay and order check.
#include "operator_sim.h"

namespace opsim {

void installChannelPopupRoutes(OperatorSim& sim);

}  // namespace opsim
