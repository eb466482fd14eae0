#include "channel_popup_routes.h"

namespace opsim {

void installChannelPopupRoutes(OperatorSim& /*sim*/) {}

}  // namespace opsim
