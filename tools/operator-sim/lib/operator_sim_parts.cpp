#include "operator_sim_parts.h"

namespace opsim {

void installProductParts(OperatorSim& sim) {
    // The channel, account and props endpoints are added part by part.
    (void)sim;
}

}  // namespace opsim
