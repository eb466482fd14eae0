#pragma once
// The user centre's vouchers, bookings, messages and ledgers on the account simulator, per
// player: the voucher claim list ("Sdkdetail/couponlists") and its claims ("Sdkdetail/getcoupon",
// "Sdkdetail/getcouponall", scrambled; claims kept under state["account"]["couponClaims"]), my
// vouchers ("Sdkhome/mycoupon", 5 a page), the booking lists ("Sdkhome/bookinglist",
// "Sdkhome/mybookinglist", 6 a page), the messages ("Mynews/listnews", 6 a page; read marks
// "Mynews/news" kept under state["account"]["newsRead"]) and the six ledgers (10 a page, by
// "screen"). Registered after the account part, so these replace its stand-ins.
#include "operator_sim.h"

namespace opsim {

void installAccountWalletRoutes(OperatorSim& sim);

}  // namespace opsim
