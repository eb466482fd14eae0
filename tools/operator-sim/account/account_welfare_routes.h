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

// What the account's paged lists share: the form fields as a JSON object, the asked page
// ("pagecode", 1 when missing) and one page of rows as {"lists", "now_page", "total_page"}.
Json formParams(const SimRequest& request);
int askedPage(const Json& params);
Json pageOfRows(const Json& rows, int page, int perPage);
// The address of activity banner n (1 to 4) under an account base address.
std::string activityBanner(const std::string& pageBase, int n);

}  // namespace opsim
