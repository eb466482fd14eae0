#pragma once
// The pay sheet's order endpoints and checkout pages on the account operator. Orders live in
// state["account"]["orders"] ({"id", "user", "way", "amount", "status" "0"/"1", "cpOrder", "time",
// and here "payType", "polls", "referer", and "extend": the game's pass-through, the channel order
// the props server settles its own order by}).
//
// "H5pay/pay" (z pay type, b payable, c user, x order number; answers z/b/c), "wxh5/h5pay" and
// "Wxh5other/h5pay" (answers code/msg/data): a payable of 0 settles the order at once and answers
// status 11; otherwise an unpaid order and its checkout page "pay/page?order=<id>".
// "Alipayapp/apppayios" and "Alipayappother/apppayios" (plain form; z/b/c): the same with a signed
// order string for the wallet instead of a page.
// "Ttbpaynew/ttbnew", "Ttbpaynew/djqpay", "Ttbpaynew/starcoinpay" (f user, b payable): paid at once,
// debiting the user's "ptb" (b in whole coins, as the pay sheet sends a coin order), "djq" or
// "xingbi" (b in yuan); a short balance answers z -5.
//
// GET "pay/page?order=<id>": the checkout, with a "确认支付" link to "pay/page/confirm?order=<id>",
// which pays the order. A WeChat order's page keeps the "Referer" it was asked with in the order;
// when state["account"]["wechatReferer"] is set, any other Referer gets the checkout's refusal
// "商家参数格式有误" (403) instead.
//
// "Pay/getUserSuccess" (z user): {"z": the status of the user's last order} ("0" without one).
// state["account"]["payConfirmAfterPolls"] = n makes each order count the polls about it and pay
// itself on the n-th; 0 or less never does.
#include "operator_sim.h"

namespace opsim {

void installAccountPayOrderRoutes(OperatorSim& sim);

}  // namespace opsim
