/*
 * Takes the pay sheet's orders and plays the checkout that settles them, all on the order list in
 * the account state. pageOrder records an unpaid order and answers with a checkout address or a
 * wallet string; the GET pages then show that order and pay it through payAccountOrder.
 * balanceOrder debits a balance and records an order already paid. The client learns the outcome
 * by polling Pay/getUserSuccess, which can also settle an order by itself after a set number of
 * polls.
 */
#include "account_pay_order_routes.h"

#include "account_server.h"
#include "account_topup_routes.h"
#include "operator_sim_helpers.h"

namespace opsim {
namespace {

// Page orders (H5, Alipay app, WeChat): the status key and message keys differ per endpoint.
struct PageOrderKeys {
    // The first three are JSON key names of the answer; `way` is a value stored with the order,
    // and "wx" is what the checkout page later tests for.
    const char* status;
    const char* message;
    const char* payload;
    const char* way;
    bool orderString;  // the payload is an order string for the wallet, not a page address
};

Json pageOrder(const Json& params, Json& account, const PageOrderKeys& keys, const std::string& pageBase) {
    const std::string user = textParam(params, "c");
    const auto money = accountCents(textParam(params, "p"));
    const auto real = accountCents(textParam(params, "b"));
    if (findAccountUser(account, user) == nullptr) return {{keys.status, 0}, {keys.message, "账号不存在"}};
    // The payable may be below the price but not above it, and the price itself may not be 0: p
    // 6.00 with b 0 passes and is settled below, while p 0 with b 0 is refused.
    if (!money || !real || *real > *money || *money == 0) return {{keys.status, 0}, {keys.message, "金额错误"}};
    if (*real == 0) {
        Json& settled = addAccountOrder(account, user, keys.way, 0, true, textParam(params, "x"));
        settled["payType"] = textParam(params, "z");
        settled["extend"] = textParam(params, "n");
        return {{keys.status, 11}, {keys.message, "无需支付"}};
    }
    Json& order = addAccountOrder(account, user, keys.way, *real, false, textParam(params, "x"));
    order["payType"] = textParam(params, "z");
    order["extend"] = textParam(params, "n");
    const std::string id = order["id"];
    // The wallet string embeds the order id and the amount as yuan text; the page address carries
    // only the id, and the checkout reads the amount from the stored order.
    const std::string payload = keys.orderString
                                    ? "app_id=2021000000000000&biz_content={\"out_trade_no\":\"" + id +
                                          "\",\"total_amount\":\"" + accountYuan(*real) + "\"}&sign=SIMULATED"
                                    : pageBase + "pay/page?order=" + id;
    return {{keys.status, 1}, {keys.message, "下单成功"}, {keys.payload, payload}};
}

// Coin, voucher and star-coin orders: paid at once from a balance.
Json balanceOrder(const Json& params, Json& account, const char* balanceKey, const char* way) {
    // A scripted refusal, as the server may write it (without a message, say).
    if (const Json* refusal = plat::findKey(account, "balanceOrderRefusal"); refusal && refusal->is_object())
        return *refusal;
    const std::string name = textParam(params, "f");
    Json* user = findAccountUser(account, name);
    if (user == nullptr) return {{"z", -1}, {"c", "账号不存在"}};
    const bool coins = std::string(balanceKey) == "ptb";
    // A coin order's amounts are whole coins (ten a yuan), the others' yuan.
    const std::string payable = textParam(params, "b");
    // For coins this first reads the count as if it were yuan: "60" gives 6000, which the division
    // below turns into 600 cents, the 6 yuan that 60 coins are worth.
    std::optional<std::int64_t> real = accountCents(payable);  // in cents of a yuan
    if (coins) {
        const bool whole = payable.find_first_not_of("0123456789") == std::string::npos;
        // Whole coins are multiples of 100 here, so dividing by 10 is exact. A fraction such as
        // "1.5" becomes nullopt and is refused below.
        real = whole && real ? std::optional<std::int64_t>(*real / 10) : std::nullopt;
    }
    if (!real || *real == 0) return {{"z", 0}, {"c", "金额错误"}};
    if (coins) {
        const std::int64_t have = plat::asInt64(plat::findKey(*user, "ptb")).value_or(0);
        if (have < *real / 10) return {{"z", -5}, {"c", "平台币余额不足"}};
        (*user)["ptb"] = have - *real / 10;
    } else {
        // These balances are kept as yuan text, so they are converted to cents for the sum and
        // written back as text. A missing balance or one that cannot be read counts as 0.
        const std::int64_t have =
            accountCents(plat::asString(plat::findKey(*user, balanceKey)).value_or("0")).value_or(0);
        if (have < *real)
            return {{"z", -5}, {"c", std::string(balanceKey) == "djq" ? "代金券余额不足" : "星币余额不足"}};
        (*user)[balanceKey] = accountYuan(have - *real);
    }
    // The debit comes first because `user` points into the same account that receives the order,
    // and adding keys there may move its members.
    Json& order = addAccountOrder(account, name, way, *real, true, "");
    order["extend"] = textParam(params, "y");
    return {{"z", 1}, {"c", "支付成功"}, {"b", order["id"]}};
}

// Returns a pointer into the stored list, usable only until the list changes, or null when no
// order has the id. A missing list becomes null through operator[] and is walked as empty.
Json* findOrder(Json& account, const std::string& id) {
    for (auto& order : account["orders"]) {
        if (order["id"] == id) return &order;
    }
    return nullptr;
}

SimReply orderPage(const std::string& title, const std::string& body, int status = 200) {
    return SimReply::text(
        "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width,"
        "initial-scale=1\"><title>" +
            title +
            "</title><style>body{margin:0;font-family:sans-serif;background:#F5F6FA;"
            "color:#222;text-align:center}h1{margin:0;padding:24px;background:#3092F6;color:#fff;font-size:20px}"
            ".amount{font-size:36px;font-weight:bold;margin:28px 0 8px}.id{color:#888}.btn{display:block;margin:28px "
            "20px;"
            "padding:14px;border-radius:24px;background:#3092F6;color:#fff;text-decoration:none}.err{margin:28px 20px;"
            "color:#d33}</style></head><body><h1>" +
            title + "</h1>" + body + "</body></html>",
        "text/html; charset=utf-8", status);
}

}  // namespace

void installAccountPayOrderRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    // Checkout addresses point back at the simulator.
    auto pageBase = [&sim, base] { return sim.baseURL("account") + base; };

    // The base address is asked for on each request, not at registration, through a reference to
    // `sim`, which must therefore outlive its handlers.
    post("H5pay/pay", scrambledAccountRoute([pageBase](const Json& params, Json& account) {
             return pageOrder(params, account, {"z", "b", "c", "h5", false}, pageBase());
         }));
    // The page base is empty because the wallet form never reads it.
    for (const char* path : {"Alipayapp/apppayios", "Alipayappother/apppayios"}) {
        post(path, plainAccountRoute([](const Json& params, Json& account) {
                 return pageOrder(params, account, {"z", "b", "c", "zfb", true}, "");
             }));
    }
    for (const char* path : {"wxh5/h5pay", "Wxh5other/h5pay"}) {
        post(path, scrambledAccountRoute([pageBase](const Json& params, Json& account) {
                 return pageOrder(params, account, {"code", "msg", "data", "wx", false}, pageBase());
             }));
    }
    post("Ttbpaynew/ttbnew", scrambledAccountRoute([](const Json& params, Json& account) {
             return balanceOrder(params, account, "ptb", "ptb");
         }));
    post("Ttbpaynew/djqpay", scrambledAccountRoute([](const Json& params, Json& account) {
             return balanceOrder(params, account, "djq", "djq");
         }));
    post("Ttbpaynew/starcoinpay", scrambledAccountRoute([](const Json& params, Json& account) {
             return balanceOrder(params, account, "xingbi", "xb");
         }));

    post("Pay/getUserSuccess", scrambledAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textParam(params, "z");
             auto& orders = account["orders"];
             // Walking backwards finds the user's last entry; earlier orders of the same user are
             // neither polled nor changed.
             for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
                 if ((*it)["user"] != user) continue;
                 // Polls are counted only when the scenario sets this number. With 3, the first
                 // two polls of an unpaid order answer "0"; the third sets the status before it is
                 // read below and so answers "1".
                 if (const Json* after = plat::findKey(account, "payConfirmAfterPolls"); after && after->is_number()) {
                     const std::int64_t polls = plat::asInt64(plat::findKey(*it, "polls")).value_or(0) + 1;
                     (*it)["polls"] = polls;
                     if (after->get<std::int64_t>() > 0 && polls >= after->get<std::int64_t>()) (*it)["status"] = "1";
                 }
                 return {{"z", (*it)["status"]}};
             }
             return {{"z", "0"}};
         }));

    sim.route("account", "GET", base + "pay/page", [](const SimRequest& request, Json& state) {
        Json& account = seededAccountState(state);
        Json* order = findOrder(account, request.param("order").value_or(""));
        if (order == nullptr) return orderPage("收银台", "<p class=\"err\">订单不存在</p>", 404);
        const bool wechat = (*order)["way"] == "wx";
        const std::string title = wechat ? "微信支付" : "收银台";
        if (wechat) {
            const auto referer = request.header("Referer");
            (*order)["referer"] = referer ? Json(*referer) : Json(nullptr);
            const Json* expected = plat::findKey(account, "wechatReferer");
            // An absent header differs from the expected text too, so it is refused. The header
            // was stored before this test, so a refused visit also shows in the order, and a paid
            // order is refused on the same terms.
            if (expected && expected->is_string() && referer != expected->get<std::string>()) {
                return orderPage(title, "<p class=\"err\">商家参数格式有误，请联系商家解决</p>", 403);
            }
        }
        const std::string id = (*order)["id"];
        // A paid order's page has no pay link, so reopening it offers no second payment.
        if ((*order)["status"] == "1")
            return orderPage(title, "<p class=\"amount\">已支付</p><p class=\"id\">订单号 " + id + "</p>");
        // The link is relative: from .../pay/page the browser drops the last segment and reaches
        // .../pay/page/confirm.
        return orderPage(title, "<p class=\"amount\">¥" + order->value("amount", "") + "</p><p class=\"id\">订单号 " +
                                    id + "</p><a class=\"btn\" id=\"pay\" href=\"page/confirm?order=" + id +
                                    "\">确认支付</a>");
    });
    sim.route("account", "GET", base + "pay/page/confirm", [](const SimRequest& request, Json& state) {
        Json& account = seededAccountState(state);
        if (!payAccountOrder(account, request.param("order").value_or(""))) {
            return orderPage("收银台", "<p class=\"err\">订单不存在</p>", 404);
        }
        return orderPage("支付成功", "<p class=\"amount\">支付成功</p><p class=\"id\">请返回游戏</p>");
    });
}

}  // namespace opsim
