/*
 * Answers the pay sheet's two lookups from the account state: the ways to pay with the user's
 * balances, and the vouchers for a game and amount. Neither handler debits a balance or uses up a
 * voucher, so asking again is harmless.
 */
#include "account_pay_routes.h"

#include "account_server.h"
#include "operator_sim_helpers.h"
#include "platform/foundation/decimal.h"

namespace opsim {
namespace {

// Null for an unknown name; a find on a missing or null accounts object also ends here rather than
// throwing.
const Json* user(Json& account, const std::string& name) {
    const Json& accounts = account["accounts"];
    auto it = accounts.find(name);
    return it == accounts.end() ? nullptr : &*it;
}

}  // namespace

void installAccountPayRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    sim.route("account", "POST", base + "pay/getPayWayios",
              scrambledAccountRoute([](const Json& params, Json& account) -> Json {
                  if (const Json* refusal = plat::findKey(account, "payWayRefusal"); refusal && refusal->is_object())
                      return *refusal;
                  Json answer = {{"code", "1"}, {"msg", "获取成功"}, {"data", account.value("payWays", Json::array())}};
                  const Json discount = account.contains("payDiscount") ? account["payDiscount"] : Json("1.00");
                  if (!discount.is_null()) answer["discount"] = discount;
                  // An unknown user still gets the ways to pay, only without the three balance
                  // keys.
                  if (const Json* player = user(account, textParam(params, "zz"))) {
                      answer["ttb"] = std::to_string(plat::asInt64(plat::findKey(*player, "ptb")).value_or(0));
                      answer["djq"] = player->value("djq", "0.00");
                      answer["xingbi"] = player->value("xingbi", "0.00");
                  }
                  return answer;
              }));
    sim.route("account", "POST", base + "pay/getcoupons",
              scrambledAccountRoute([](const Json& params, Json& account) -> Json {
                  Json rows = Json::array();
                  const auto amount = plat::Decimal::parse(textParam(params, "mm"));
                  const std::string game = textParam(params, "e");
                  const Json& coupons = plat::objectAt(account, "coupons");
                  if (auto it = coupons.find(textParam(params, "z")); it != coupons.end() && it->is_array()) {
                      // Each voucher is copied, so the "av" added below stays out of the stored
                      // state.
                      for (Json voucher : *it) {
                          const std::string gid = plat::describe(plat::findKey(voucher, "gid"));
                          if (gid != "0" && gid != game) continue;
                          if (!voucher.contains("av")) {
                              const auto least =
                                  plat::Decimal::parse(plat::describe(plat::findKey(voucher, "pay_money")));
                              // The threshold is inclusive: for a pay_money of 30, an amount of 30
                              // gives "1" and 29.99 gives "0". If either text does not parse, the
                              // voucher is marked "0" instead of being dropped.
                              voucher["av"] = amount && least && *amount >= *least ? "1" : "0";
                          }
                          rows.push_back(std::move(voucher));
                      }
                  }
                  return {{"code", 1}, {"msg", "获取成功"}, {"data", rows}};
              }));
}

}  // namespace opsim
