#include "props_scheduler_routes.h"

namespace opsim {

void installPropsSchedulerRoutes(OperatorSim& /*sim*/) {}

}  // namespace opsim
