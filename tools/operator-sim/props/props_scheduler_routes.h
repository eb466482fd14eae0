#pragma once
// The props server's lucky-gift claim of the pop-up scheduler.
#include "operator_sim.h"

namespace opsim {

void installPropsSchedulerRoutes(OperatorSim& sim);

}  // namespace opsim
