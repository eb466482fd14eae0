#pragma once
// The user centre's reviews and guides on the account simulator: the review list by time or by
// heat ("Sdkcomments/get", 4 a page, "px" 0 newest first, 1 most liked first), a review's replies
// ("Sdkcomments/listscomments", 5 a page), posting a review or, with "pid", a reply
// ("Sdkcomments/commit"), a like ("Sdkcomments/good", once per player and review), the guide list
// ("Sdkdetail/gonglue", 3 a page) and the guides' pages (the rules and titles pages the reviews
// open are in account_pages.h). Reviews, replies and likes are kept in
// state["account"]["reviews"] (seeded on first use) and ["reviewLikes"][player]; "isgood" is
// answered for the asking player. Registered after the account part, replacing its stand-ins.
#include "operator_sim.h"

namespace opsim {

void installAccountReviewRoutes(OperatorSim& sim);

}  // namespace opsim
