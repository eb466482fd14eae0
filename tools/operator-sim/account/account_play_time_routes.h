#pragma once
// The account server's online-time report, "login/setTime" (coded body: "n" user name, "g" game
// id), against a per-account play-time budget.
//
// State under "account.accounts.<user name>": "limitSeconds" (the day's budget in seconds; 0 or
// absent: no limit) and "onlineSeconds" (play time counted so far). Each report counts one
// heartbeat interval, 120 s; once the count reaches the budget every report answers
// {"z": -2, "b": "您今日的游戏时间已用完"}, else {"z": 1, "b": ""}. An unknown user answers
// {"z": -1, "b": "账号不存在"}. A scenario sets the budget in its state, e.g.
//   {"state": {"account": {"accounts": {"minor01": {"password": "pass1234", "limitSeconds": 240}}}}}
#include <cstdint>

#include "operator_sim.h"

namespace opsim {

inline constexpr std::int64_t kHeartbeatSeconds = 120;

void installAccountPlayTimeRoutes(OperatorSim& sim);

}  // namespace opsim
