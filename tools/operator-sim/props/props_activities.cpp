#include "props_activities.h"

namespace opsim {

void installPropsActivities(OperatorSim& /*sim*/) {}

}  // namespace opsim
