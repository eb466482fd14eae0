#pragma once
// The props server on the simulator (prefix "/props"): boot, activity menus, red dots, the level
// pop-up and the online report. Signed requests are checked with the props signing key; a request
// whose "sign" does not match is refused with code "403".
//
// State under "props" (every member optional; defaults give a small working mall):
//   {"boot": {"menu_list": [{"menu_id": "2", "first_times": 30, "extend_time": 0}], "level_list": ["1,29"]},
//    "menus": {"<menu_id>": {...the activity's "data"...}},
//    "redlist": [{"menu_id": "3", "red_status": 1}],
//    "level": {"money": "6", "title": "...", "items": [...]},
//    "online": [{"menu_id": "2", "is_status": 1}],
//    "signKey": "<32 hex digits>"}            // else the props settings of the resources
#include <initializer_list>
#include <string>

#include "operator_sim.h"

namespace opsim {

void installPropsPart(OperatorSim& sim);

// The key the props part checks signatures with, given the simulator state.
std::string propsSignKey(const Json& state);

// Whether the request's "sign" is the MD5 of its parameters in `order` (absent ones as "(null)"),
// then its "random", then `key`; and the props server's refusal of a bad signature.
bool signatureMatches(const SimRequest& request, std::initializer_list<const char*> order, const std::string& key);
SimReply badSignature();

}  // namespace opsim
