#pragma once
// The user centre's platform-coin top-up on the account operator.
//
// "Alipay/alipay" and "Wxh5ptb/wxpay" (scrambled; z "zfb"/"wx", b the amount in yuan, c the user):
// an unpaid order in state["account"]["orders"] (way "topup-zfb"/"topup-wx") and z 1 with c the
// wallet's order string or the checkout page "pay/page?order=<id>"; an unknown user answers z -1,
// an amount that is not above 0 z 0 with b "金额错误".
// "Ttbpay/getTTB" (z app id, b user): {"z": "1", "b": the user's "ptb" coins}.
//
// A top-up credits ten coins a yuan to the user's "ptb" once, when it is paid: the checkout's
// "确认支付" pays a WeChat one; the wallet pays an Alipay one through payAccountOrder.
#include <string>

#include "operator_sim.h"

namespace opsim {

void installAccountTopUpRoutes(OperatorSim& sim);

// Marks any order paid and, for a top-up not yet credited, adds its coins to the user. Answers
// false when there is no such order.
bool payAccountOrder(Json& account, const std::string& orderId);

}  // namespace opsim
