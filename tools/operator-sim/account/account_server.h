#pragma once
// The account operator on the simulator: the account request coding in both directions (the
// table of resources/settings/account.json, or the user's override), and the sign-in and payment
// endpoints with in-memory state under state["account"]:
//
//   {"accounts": {"<user name>": {"password", "phone", "token", "sid", "rz" (0/1), "realName",
//                 "idNumber", "limitSeconds" (0: none), "onlineSeconds", "ptb" (coins, integer),
//                 "djq" and "xingbi" (yuan texts), "subAccounts": ["..."]}},
//    "smsCodes": {"<phone>": {"code", "type"}}, "notices": [{"id", "content", "status"}],
//    "roles": [...], "orders": [{"id", "user", "way", "amount", "status" ("0" unpaid, "1" paid)}],
//    "payWays": [{"z", "b", "d"}], "service": {...}, "boxUrl": "...", "nextId": n}
//
// Missing members are seeded with a demo account ("player01" / "pass1234") on first use.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "operator_sim.h"

namespace opsim {

// The client's base address for the account part: baseURL("account") + kAccountBasePath.
inline constexpr std::string_view kAccountBasePath = "/sdkapicoupon2/";

void installAccountPart(OperatorSim& sim);
// A route of the scrambled transport for the account routes kept in other files: the handler
// gets the decoded parameters and state["account"] (seeded); its answer goes back in the coding.
// state["account"], seeded on first use.
Json& accountSimState(Json& state);
OperatorSim::Handler scrambledAccountRoute(std::function<Json(const Json& params, Json& account)> handler);

// The route of a scrambled endpoint, for account routes kept in files of their own: the handler
// gets the decoded parameters and the seeded state["account"].
OperatorSim::Handler scrambledAccountRoute(std::function<Json(const Json& params, Json& account)> handler);
// The same for a plain form endpoint (JSON answer).
OperatorSim::Handler plainAccountRoute(std::function<Json(const Json& params, Json& account)> handler);
// The seeded state["account"], a user by name, money in cents from a yuan text (nothing when it is
// not money) and back, and a new order in state["account"]["orders"] (amount in cents).
Json& seededAccountState(Json& state);
Json* findAccountUser(Json& account, const std::string& name);
std::optional<std::int64_t> accountCents(std::string_view yuanText);
std::string accountYuan(std::int64_t amountInCents);
Json& addAccountOrder(Json& account, const std::string& user, const std::string& way, std::int64_t amountInCents,
                      bool paid, const std::string& cpOrder);

// The coding as the server uses it, for tests of the simulator itself.
std::optional<Json> decodeAccountRequest(std::string_view body);
std::string encodeAccountReply(const Json& value);

// How an account request arrived: in the coding (a "text/html" body the coding reads) or as a
// plain form (form body, no query); its parameters in the order they were sent.
enum class AccountRequestForm { Unreadable, Coded, Form };
struct AccountRequestRead {
    AccountRequestForm form = AccountRequestForm::Unreadable;
    Json params = Json::object();
};
AccountRequestRead readAccountRequest(const SimRequest& request);

}  // namespace opsim

namespace opsim {

// The route of a coded endpoint for the account part's route files: the handler gets the decoded
// parameters and the account state (seeded on first use); its answer goes back coded. A body
// that does not decode gets a 400.
OperatorSim::Handler accountCodedRoute(std::function<Json(const Json& params, Json& account)> handler);

}  // namespace opsim
