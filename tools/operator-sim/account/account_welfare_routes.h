#pragma once
// The user centre's welfare hub on the account simulator: the welfare page ("Sdkdetail/fuli"),
// the activity list ("Sdkdetail/gameActivity", 3 a page), the gift codes by category
// ("Sdkdetail/card") and their claim ("Card/receive", scrambled; codes kept per user under
// state["account"]["giftClaims"]), the server openings ("Server/lists2", 10 a page) and the
// activity banners (GET <account base>/img/activity<n>.png). Registered after the account part,
// so these replace its stand-ins.
#include "operator_sim.h"

namespace opsim {

void installAccountWelfareRoutes(OperatorSim& sim);

}  // namespace opsim
