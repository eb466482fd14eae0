#pragma once
// The props server's activity endpoints: activity data, claims, turntable draws, the daily free
// gift, the coin shop, orders and the two mini-games. Every POST is signed (the standard set, or
// the shop set for "/shop/coins", "/shop/signin", "/shop/gift") and checked with the props signing
// key; a bad signature is refused with code "403" as the rest of the props server does. Fixed
// request slots are checked too ("/shop/loopgift" under "96", "/shop/exchange" under "97", ...): a
// wrong one, or a count that is not a small whole number, answers "400".
//
// A player is the pair ("role_id", "server_id") of the request. State under "props" (every member
// optional; absent ones start from the defaults below, and the handlers write them back):
//   {"menus": {"<menu_id>": {...}},            // activity data, else a small default per activity;
//                                               // "/newmenu/index" adds day_gift_get and the live
//                                               // counters (draws left, tokens, tap chances)
//    "dayGift": {"day": 1, "items": [<item>], "taken": ["<player>|<menu_id>|<day>"]},
//                                               // bump "day" to start a new day
//    "claims": {"items": [<item>], "taken": ["<player>|<path>|<menu_id>|<good_id>|<remarks>"]},
//                                               // "/newmenu/index" marks the rows a player took
//                                               // claimed for that player (props_claim_marks.h)
//    "turntables": {"<menu_id: 12, 13, 15>": {"left": 10, "prizes": [<item>], "next": 0},
//                   "centre": {"mids": ["3001"], "taken": ["<player>"]},
//                   "bugRules": {"<rule id>": <draws it adds to 15>}, "bugTaken": ["<player>|<rule id>"]},
//    "shop": {"games": [{"id", "game_name", "game_bigico"}], "coins": 100, "signinCoins": 10,
//             "signins": 0, "signedToday": false, "loopDays": 3, "loopTaken": false,
//             "milestones": [<KXJHShopCoinModel fields> x4],
//             "gifts": [{"id", "title", "contents", "coins", "items"}], "exchanged": ["<gift id>"]},
//    "orders": {"next": 1, "closed": ["<menu_id>"], "list": [{"order_id", "menu_id", "good_id", "remark", "player"}]},
//                                               // a paid once-only good reads bought for its player
//                                               // and is not sold to them again (props_purchases.h)
//    "flop": {"tokens": {"1": 3, "2": 1}, "outcomes": [true, false], "turn": 0, "prizes": [<item>],
//             "free": {"<online minutes>": <platinum tokens>}, "freeTaken": ["<player>|<minutes>"]},
//    "tap": {"claimable": 3, "chances": 0, "running": false, "maxTaps": 1000, "lastTaps": 0,
//            "multiplier": "2"}}                // the end's "msg" (any value, as text)
// Times written {"at": ...} go out as what is left of them (props_times.h).
// <item> is a prop item record: {"amount", "desc", "mid", "bind", "type", "name", "icon"}.
// Draws take "remarks" "1" or "5"; an empty prize pool answers "200" with an empty "list".
// Flops answer "200" with "data"."list" on a win and "300" on a loss. "/infinitebrush/getall"
// takes the reached rules (is_get 1 -> 2) of the kind claimed from the stored menu "20" and adds
// their chances, or, when that menu lists no rules of the kind, the "claimable" chances.
#include "operator_sim.h"

namespace opsim {

void installPropsActivities(OperatorSim& sim);

}  // namespace opsim
