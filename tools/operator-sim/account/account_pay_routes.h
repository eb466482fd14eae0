#pragma once
// The pay sheet's endpoints on the account operator (scrambled):
//
// "pay/getPayWayios" (zz user, z app, b game, bb channel, os): {"code" "1", "msg", "data": the
//   offered ways state["account"]["payWays"] ([{"z": code, ...}]), "discount", and the user's
//   balances "ttb" (coins), "djq" and "xingbi" (yuan texts)}. "payDiscount" sets the discount
//   (default "1.00"; null leaves the key out); "payWayRefusal": {"code", "msg"} answers that instead.
//
// "pay/getcoupons" (z user, b app, e game, f channel, mm amount): {"code" 1, "data": the user's
//   vouchers of this game or of any game (gid 0) from state["account"]["coupons"]["<user>"]: [{"cid",
//   "coupon_name", "pay_money", "coupon_money", "av_time", "gid", "gamename"}]}, each with "av" "1"
//   when the amount reaches its "pay_money" (a voucher's own "av" wins).
#include "operator_sim.h"

namespace opsim {

void installAccountPayRoutes(OperatorSim& sim);

}  // namespace opsim
