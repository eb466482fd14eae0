/*
 * Counts play time in fixed steps, one per report, and refuses play once the account's budget is
 * reached.
 */
#include "account_play_time_routes.h"

#include <cstdint>
#include <string>

#include "account_server.h"

namespace opsim {

void installAccountPlayTimeRoutes(OperatorSim& sim) {
    sim.route("account", "POST", std::string(kAccountBasePath) + "login/setTime",
              accountCodedRoute([](const Json& params, Json& account) -> Json {
                  const std::string name = plat::asString(plat::findKey(params, "n")).value_or("");
                  Json& accounts = account["accounts"];
                  // Checked before accounts[name] below, which would otherwise create an account
                  // for an unknown name.
                  if (name.empty() || !accounts.is_object() || !accounts.contains(name)) {
                      return {{"z", -1}, {"b", "账号不存在"}};
                  }
                  Json& user = accounts[name];
                  const std::int64_t online =
                      plat::asInt64(plat::findKey(user, "onlineSeconds")).value_or(0) + kHeartbeatSeconds;
                  user["onlineSeconds"] = online;
                  const std::int64_t limit = plat::asInt64(plat::findKey(user, "limitSeconds")).value_or(0);
                  // With a limit of 240 the first report reaches 120 and answers 1, the second
                  // reaches 240 and answers -2. The count is already stored by then, so it keeps
                  // rising with later reports.
                  if (limit > 0 && online >= limit) return {{"z", -2}, {"b", "您今日的游戏时间已用完"}};
                  return {{"z", 1}, {"b", ""}};
              }));
}

}  // namespace opsim
