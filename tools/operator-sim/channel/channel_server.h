#pragma once
// The channel server on the simulator (prefix "/channel"): "/init", "/login/index", "/login/enter",
// "/role/index" and "/order/index". Every request must carry the SDK identity headers (all but
// "packageName", which is empty without a bundle identifier) ("osType" "2", "sdkVersion" "2.3.0",
// a device code of the 8-4-4-4-12 upper-case hex form in "devicesInfo"); one that does not is
// answered code "401". "/role/index" and "/order/index" must carry a valid channel signature
// (MD5 of the signed values, "random" and the channel key); a bad one is answered code "403".
//
// State under "channel" (every member optional):
//   {"signKey": "...",                           // instead of the client's settings key
//    "init": {"extend_status": "0",
//             "notice_data": {"notice_title": "...", "notice_type": "1", "notice_content": "...",
//                             "notice_url": "..."}},   // no "notice_data": no notice
//    "login": {"code": 200, "msg": "...",         // another code refuses every sign-in
//              "super_user_id": "...", "token": "..."},  // fixed answers (else one user per uid)
//    "enter": {"code": 200, "msg": "..."},        // "/login/enter"
//    "role":  {"code": 200, "msg": "...", "role_id": "..."},  // else "CR" + the game's role id
//    "order": {"code": 200, "msg": "...", "extend_status": "0"}}  // "1": the channel web pay sheet
// The simulator keeps what it handed out under "channel": "users" (uid -> super_user_id) and
// "orders" (channel order id -> {"game_order_sn", "good_name", "money", "super_user_id",
// "paid": false}), which the pay page routes read and mark paid.
#include <initializer_list>
#include <optional>
#include <string>

#include "operator_sim.h"

namespace opsim {

void installChannelPart(OperatorSim& sim);

// What is wrong with a request's identity headers, or nothing.
std::optional<std::string> channelIdentityProblem(const SimRequest& request);

// The channel signing key is `channelSignKey` (channel_popup_routes.h).

// Whether the request's "sign" is the MD5 of the named parameters (an absent one as "(null)"),
// "random" and the key.
bool channelSignatureMatches(const SimRequest& request, std::initializer_list<const char*> order,
                             const std::string& key);

}  // namespace opsim
