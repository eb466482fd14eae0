/*
 * Creates coin top-up orders, settles them and reports the coin balance, all on the account state.
 * The two payment routes share topUpOrder, which leaves an unpaid order and hands back what the
 * client needs to pay it. Coins are added later, when payAccountOrder is called with that order's
 * id.
 */
#include "account_topup_routes.h"

#include "account_server.h"
#include "operator_sim_helpers.h"

namespace opsim {
namespace {

// Written into an order's "way" by topUpOrder and tested by payAccountOrder, so both must use the
// same prefix.
constexpr const char* kTopUpPrefix = "topup-";

Json topUpOrder(const Json& params, Json& account, const char* way, const std::string& payloadBase, bool page) {
    const std::string user = textParam(params, "c");
    if (findAccountUser(account, user) == nullptr) return {{"z", -1}, {"b", "账号不存在"}};
    const auto amount = accountCents(textParam(params, "b"));
    // The check runs before the order is made, so a refused amount leaves no order behind.
    if (!amount || *amount <= 0) return {{"z", 0}, {"b", "金额错误"}};
    const Json& order = addAccountOrder(account, user, std::string(kTopUpPrefix) + way, *amount, false, "");
    // Copied out as text because the order reference points into the account state.
    const std::string id = order["id"];
    const std::string payload = page ? payloadBase + "pay/page?order=" + id
                                     : "app_id=2021000000000000&out_trade_no=" + id +
                                           "&total_amount=" + accountYuan(*amount) + "&sign=SIMULATED";
    return {{"z", 1}, {"b", "下单成功"}, {"c", payload}};
}

}  // namespace

// Safe to repeat for a credited order: the status is set again but the coins are not. 655 cents
// add 65 coins, and the remaining 5 cents are dropped.
bool payAccountOrder(Json& account, const std::string& orderId) {
    if (!account["orders"].is_array()) return false;
    for (auto& order : account["orders"]) {
        if (order["id"] != orderId) continue;
        order["status"] = "1";
        const std::string way = order.value("way", "");
        // rfind with position 0 tests for a leading prefix; orders of another kind are only marked
        // paid.
        if (way.rfind(kTopUpPrefix, 0) != 0 || order.value("credited", false)) return true;
        Json* user = findAccountUser(account, order.value("user", ""));
        const auto cents = accountCents(order.value("amount", ""));
        if (user != nullptr && cents) {
            // Ten coins a yuan; a part of a coin is not credited.
            (*user)["ptb"] = plat::asInt64(plat::findKey(*user, "ptb")).value_or(0) + *cents / 10;
            // Set only after the coins are added, so an order whose user or amount could not be
            // read stays uncredited and a later call tries again.
            order["credited"] = true;
        }
        return true;
    }
    return false;
}

void installAccountTopUpRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    // Checkout addresses point back at the simulator.
    auto pageBase = [&sim, base] { return sim.baseURL("account") + base; };

    post("Alipay/alipay", scrambledAccountRoute([](const Json& params, Json& account) {
             return topUpOrder(params, account, "zfb", "", false);
         }));
    // The page address is worked out per request, not at installation. The handler keeps a
    // reference to the simulator, which must outlive it.
    post("Wxh5ptb/wxpay", scrambledAccountRoute([pageBase](const Json& params, Json& account) {
             return topUpOrder(params, account, "wx", pageBase(), true);
         }));
    // Here "b" names the user, while the two payment routes carry the amount in "b".
    post("Ttbpay/getTTB", scrambledAccountRoute([](const Json& params, Json& account) -> Json {
             Json* user = findAccountUser(account, textParam(params, "b"));
             if (user == nullptr) return {{"z", "0"}, {"c", "账号不存在"}};
             return {{"z", "1"},
                     {"b", std::to_string(plat::asInt64(plat::findKey(*user, "ptb")).value_or(0))},
                     {"c", "查询成功"}};
         }));
}

}  // namespace opsim
