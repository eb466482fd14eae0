/*
 * Builds two coded POST answers from the seeded account state: the current login notice and the
 * personal page of one user. The page route looks the user up by name, and indexAnswer then turns
 * the stored record into the reply, adding up the unused vouchers on the way. Nothing is stored
 * beyond a container that a lookup may create.
 */
#include "account_signin_routes.h"

#include <cstdio>
#include <string>

#include "account_server.h"

namespace opsim {
namespace {

std::string text(const Json& object, std::string_view key) {
    return plat::asString(plat::findKey(object, key)).value_or("");
}

// A bound number as the server shows it: the first three digits, four asterisks, the last four.
std::string masked(const std::string& phone) {
    // Only an 11-character number is cut: "12345678901" becomes "123****8901". Other lengths, the
    // empty text included, come back whole, so substr(7) cannot run past the end.
    return phone.size() == 11 ? phone.substr(0, 3) + "****" + phone.substr(7) : phone;
}

Json indexAnswer(Json& user, const std::string& name) {
    const std::string phone = text(user, "phone");
    std::int64_t couponCents = 0;
    std::int64_t couponCount = 0;
    if (const Json* coupons = plat::findKey(user, "coupons"); coupons && coupons->is_array()) {
        for (const auto& coupon : *coupons) {
            // A voucher without a "used" mark counts as unused.
            if (plat::asBool(plat::findKey(coupon, "used")).value_or(false)) continue;
            // Adding 0.5 before the cast rounds to the nearest cent; 19.99 * 100 can land just
            // under 1999 and would otherwise be cut to 1998.
            couponCents +=
                static_cast<std::int64_t>(plat::asDouble(plat::findKey(coupon, "money")).value_or(0) * 100 + 0.5);
            ++couponCount;
        }
    }
    char money[32];
    // The cents need two padded digits: 1505 gives "15.05", not "15.5".
    std::snprintf(money, sizeof money, "%lld.%02lld", static_cast<long long>(couponCents / 100),
                  static_cast<long long>(couponCents % 100));
    const Json uinfo = {{"avatar", text(user, "avatar")},
                        {"vippic", text(user, "vipPic")},
                        {"paypic", text(user, "titlePic")},
                        {"nicename", text(user, "nickname")},
                        {"user_login", name},
                        {"money", std::to_string(plat::asInt64(plat::findKey(user, "ptb")).value_or(0))},
                        {"djq", text(user, "djq")},
                        {"starcoin", text(user, "xingbi")},
                        {"ismobile", phone.empty() ? 0 : 1},
                        {"id_card", plat::asInt64(plat::findKey(user, "rz")).value_or(0) == 1 ? 1 : 0},
                        {"mobile", masked(phone)},
                        {"weidu", plat::asInt64(plat::findKey(user, "unread")).value_or(0)}};
    return {{"a", 1},
            {"b", ""},
            {"c", {{"uinfo", uinfo}, {"coupon", {{"money", money}, {"count", std::to_string(couponCount)}}}}}};
}

}  // namespace

void installAccountSignInRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    post("Sdkmsg/getmsg", scrambledAccountRoute([](const Json&, Json& account) -> Json {
             // New notices have to be appended, since the last element is the one shown. A missing
             // or empty list answers code 0.
             const Json& notices = account["notices"];
             if (!notices.is_array() || notices.empty()) return {{"code", 0}, {"msg", "暂无公告"}};
             return {{"code", 1}, {"msg", "获取成功"}, {"data", notices.back()}};
         }));
    post("sdkhome/index", scrambledAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string name = text(params, "username");
             auto& accounts = account["accounts"];
             auto it = accounts.find(name);
             // An empty name is refused even if such a key exists.
             if (name.empty() || it == accounts.end()) return {{"a", 0}, {"b", "账号不存在"}};
             return indexAnswer(*it, name);
         }));
}

}  // namespace opsim
