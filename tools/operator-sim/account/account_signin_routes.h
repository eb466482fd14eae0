#pragma once
// The account server's answers for the sign-in gates and the personal page, over the stand-ins
// of the account part: the login notice of the moment ("Sdkmsg/getmsg": the newest notice with
// its id and status) and "sdkhome/index" built from the account's state (nickname, avatar, VIP,
// balances, vouchers, phone, real name, unread messages). Account members read here, beside
// those of account_server.h: "nickname", "avatar", "vipPic", "titlePic", "unread" (integer),
// "coupons": [{"money", "used"}].
#include "operator_sim.h"

namespace opsim {

void installAccountSignInRoutes(OperatorSim& sim);

}  // namespace opsim
