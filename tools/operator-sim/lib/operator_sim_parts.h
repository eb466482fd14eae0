#pragma once
// The product's server parts on the simulator. Each part adds its endpoints here, in its own
// install function; the program and the test fixture install them all.
#include "operator_sim.h"

namespace opsim {

void installProductParts(OperatorSim& sim);

}  // namespace opsim
