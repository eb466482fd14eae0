/*
 * Answers the activity pages of the props server and the actions taken on them, all from one
 * mutable JSON state. A menu read copies the stored or default activity and writes live counters
 * over the copy; the signed POST routes spend, grant and record in the sections under "props", so
 * the next menu read shows the outcome. Sections and members are filled from built-in defaults
 * when a handler first needs them. Gift, rule and free-token claims are stored as text keys that
 * begin with the player, while draws, coins and tokens belong to the state as a whole.
 */
#include "props_activities.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "operator_sim_helpers.h"
#include "props_cabinet_routes.h"
#include "props_claim_marks.h"
#include "props_purchases.h"
#include "props_server.h"
#include "props_times.h"

namespace opsim {
namespace {

// Parsed once, on the first call, and constant afterwards; callers copy parts of it into the
// state. Each name given to section() needs an entry here, because a lookup in a constant object
// cannot create one.
const Json& activityDefaults() {
    static const Json value = Json::parse(R"({
        "menus": {
            "3": {"id": "3", "title": "特权礼包", "menu_id": "3", "day_gift_get": 0, "menu_info": {"list": []}},
            "8": {"id": "8", "title": "在线福利", "menu_id": "8", "day_gift_get": 0, "menu_info": {}},
            "9": {"id": "9", "title": "澄屿商城", "menu_id": "9", "day_gift_get": 0, "menu_info": {"list": []}},
            "11": {"id": "11", "title": "资源柜", "menu_id": "11", "day_gift_get": 0, "menu_info": {"list": [
                {"id": "1101", "title": "资源柜一", "is_open": 0, "is_buy": 0, "free_times": 0, "money": "6",
                 "prop_get": 0, "free_items": [], "items": []}]}},
            "12": {"id": "12", "title": "福利转盘", "menu_id": "12", "day_gift_get": 0,
                   "menu_info": {"welfare_nums": 0, "items": []}},
            "13": {"id": "13", "title": "超级转盘", "menu_id": "13", "day_gift_get": 0,
                   "menu_info": {"super_welfare_nums": 0, "items": []}},
            "15": {"id": "15", "title": "捉虫转盘", "menu_id": "15", "day_gift_get": 0,
                   "menu_info": {"list": {"id": "1", "bugs_nums": 0, "rules": [], "items": []}}},
            "19": {"id": "19", "title": "幸运翻牌", "menu_id": "19", "day_gift_get": 0,
                   "menu_info": {"list": [], "coin": {"bj_coin": 0, "zz_coin": 0}}},
            "20": {"id": "20", "title": "无限充", "menu_id": "20", "day_gift_get": 0,
                   "menu_info": {"config": {"nums": 0, "money_list": [6, 30, 98]}}}
        },
        "dayGift": {"day": 1, "items": [{"amount": 1, "desc": "每日免费", "mid": "2001", "bind": 1, "type": 1,
                                          "name": "体力丹", "icon": "/images/items/potion.png"}], "taken": []},
        "claims": {"items": [{"amount": 5, "desc": "奖励", "mid": "2002", "bind": 1, "type": 1, "name": "金币袋",
                              "icon": "/images/items/coin.png"}], "taken": []},
        "turntables": {
            "12": {"left": 10, "next": 0, "prizes": [
                {"amount": 1, "desc": "", "mid": "1201", "bind": 1, "type": 1,
                 "name": "强化石", "icon": "/images/items/stone.png"},
                {"amount": 2, "desc": "", "mid": "1202", "bind": 1, "type": 1,
                 "name": "经验丹", "icon": "/images/items/potion.png"},
                {"amount": 3, "desc": "", "mid": "1203", "bind": 1, "type": 1,
                 "name": "铜钱", "icon": "/images/items/coin.png"}]},
            "13": {"left": 10, "next": 0, "prizes": [
                {"amount": 1, "desc": "", "mid": "1301", "bind": 1, "type": 1,
                 "name": "神兵碎片", "icon": "/images/items/fragment.png"},
                {"amount": 1, "desc": "", "mid": "1302", "bind": 1, "type": 1,
                 "name": "坐骑碎片", "icon": "/images/items/fragment.png"}]},
            "15": {"left": 1, "next": 0, "prizes": [
                {"amount": 1, "desc": "", "mid": "1501", "bind": 1, "type": 1,
                 "name": "强化石", "icon": "/images/items/stone.png"}]},
            "centre": {"mids": ["3001", "3002"], "taken": []},
            "bugRules": {"1": 1, "2": 3},
            "bugTaken": []
        },
        "shop": {
            "games": [{"id": "1", "game_name": "澄屿传说", "game_bigico": "https://example.invalid/icon.png"}],
            "coins": 100, "signinCoins": 10, "signins": 0, "signedToday": false, "loopDays": 3, "loopTaken": false,
            "milestones": [
                {"gift_id": "1", "gift_title": "签到一", "gift_desc": ""},
                {"gift_id": "2", "gift_title": "签到二", "gift_desc": ""},
                {"gift_id": "3", "gift_title": "签到三", "gift_desc": ""},
                {"gift_id": "4", "gift_title": "豪华礼包", "gift_desc": ""}],
            "gifts": [
                {"id": "5", "title": "银币礼包", "contents": "", "coins": "50", "items": []},
                {"id": "6", "title": "金币礼包", "contents": "", "coins": "500", "items": []}],
            "exchanged": []
        },
        "orders": {"next": 1, "closed": [], "list": []},
        "flop": {"tokens": {"1": 3, "2": 1}, "outcomes": [true, false], "turn": 0,
                 "prizes": [{"amount": 1, "desc": "", "mid": "1901", "bind": 1, "type": 1,
                  "name": "宝石", "icon": "/images/items/gem.png"}],
                 "free": {"30": 1, "60": 2}, "freeTaken": []},
        "tap": {"claimable": 3, "chances": 0, "running": false, "maxTaps": 1000, "lastTaps": 0, "multiplier": "2"}
    })");
    return value;
}

// Routes send this before they change a counter or record a claim, so a request refused for its
// parameters can be corrected and sent again.
SimReply badParams() { return codedReply(400, "参数错误"); }

// The state's section `name` under "props", made from the defaults on first use.
Json& section(Json& state, const char* name) {
    // A state or "props" of another kind is replaced by an empty object, so the member lookups
    // below always work on an object.
    if (!state.is_object()) state = Json::object();
    Json& props = state["props"];
    if (!props.is_object()) props = Json::object();
    Json& value = props[name];
    // Only a section that is missing or no object takes the defaults as a whole. A partial section
    // from a scenario stays as given, and its gaps are filled later through member(), list() or
    // the fallbacks of number() and flag().
    if (!value.is_object()) value = activityDefaults()[name];
    return value;
}

// A member of a section, the default's when the scenario left it out or gave another kind.
Json& member(Json& object, const char* name, const Json& fallback) {
    // The lookup adds a null when the name is absent, and the type comparison then replaces it.
    // The same happens to a value of the wrong kind: a "multiplier" given as the number 3 becomes
    // the default text "2". The fallback is copied into the state, so the returned reference
    // outlives a temporary fallback and writes through it last.
    Json& value = object[name];
    if (value.type() != fallback.type()) value = fallback;
    return value;
}
Json& list(Json& object, const char* name) {
    // Like member() with an empty array as fallback; the elements themselves are not checked, so
    // readers must allow for any kind.
    Json& value = object[name];
    if (!value.is_array()) value = Json::array();
    return value;
}

// Whatever does not read as a boolean counts as false, so a flag the scenario left out is simply
// not set.
bool flag(const Json& object, const char* name) { return plat::asBool(plat::findKey(object, name)).value_or(false); }

// Reads without adding the member, unlike member(), so it also works on constant objects.
std::int64_t number(const Json& object, const char* name, std::int64_t fallback) {
    // Counters stay far from the integer limits, so adding to them cannot overflow.
    constexpr std::int64_t kLimit = 1'000'000'000'000;
    // A value outside the limit gives the fallback and is not clamped: a "left" of 5000000000000
    // with fallback 0 reads as 0.
    const auto value = plat::asInt64(plat::findKey(object, name));
    return value && *value >= -kLimit && *value <= kLimit ? *value : fallback;
}

// A count sent as text: plain decimal digits, at most `max`; anything else is no count.
std::optional<std::int64_t> count(const std::optional<std::string>& text, std::int64_t max) {
    // Nine digits fit easily in 64 bits, so the length check already rules out overflow. Leading
    // zeros count toward the nine: "007" passes as 7.
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The parse has to use up the whole text: "12a" stops at the "a" and is refused. "-1" does
    // parse, which is why the sign is tested separately.
    if (error != std::errc() || end != text->data() + text->size() || value < 0 || value > max) return std::nullopt;
    return value;
}

// Only text elements can match: a scenario that lists the number 5 does not match the key "5".
// Anything but an array holds nothing.
bool contains(const Json& array, const std::string& key) {
    if (!array.is_array()) return false;
    for (const Json& element : array) {
        if (element.is_string() && element.get<std::string>() == key) return true;
    }
    return false;
}

// An absent parameter and an empty one look the same to the handlers, which test both with
// empty().
std::string param(const SimRequest& request, const char* name) { return request.param(name).value_or(""); }
// The text that identifies a player in the claim keys and orders: role 7 on server 3 is "7@3". The
// server is part of it because the same role id on another server counts as another player.
std::string player(const SimRequest& request) { return param(request, "role_id") + "@" + param(request, "server_id"); }

bool standardSigned(const SimRequest& request, const Json& state) {
    return signatureMatches(request,
                            {"menu_id", "good_id", "platform_id", "super_user_id", "role_id", "player_id", "server_id",
                             "game_id", "remarks"},
                            propsSignKey(state));
}
// Lacks "menu_id" and "good_id" compared with the standard set, so a signed handler that reads
// either of them has to be registered as Signing::Standard.
bool shopSigned(const SimRequest& request, const Json& state) {
    return signatureMatches(request,
                            {"platform_id", "super_user_id", "role_id", "player_id", "server_id", "game_id", "remarks"},
                            propsSignKey(state));
}

enum class Signing { Standard, Shop };

// Wraps a handler so that it runs only after the signature matched; a request that fails the check
// never reaches the code that changes the sections.
void signedPost(OperatorSim& sim, const char* path, Signing signing, OperatorSim::Handler handler) {
    sim.route("props", "POST", path, [signing, handler = std::move(handler)](const SimRequest& request, Json& state) {
        // The signing key is looked up in the state on each request. Reading it at installation
        // would miss the scenario, which main() loads after the routes are in place.
        const bool ok = signing == Signing::Standard ? standardSigned(request, state) : shopSigned(request, state);
        if (!ok) return badSignature();
        return handler(request, state);
    });
}

// Takes `n` prizes from a turntable's pool, going round it.
Json drawFrom(Json& table, std::int64_t n) {
    // The draw is predictable, which lets a test know its prizes. With a pool of 3, "next" at 2
    // and n = 5, it takes entries 2, 0, 1, 2, 0 and leaves "next" at (2 + 5) % 3 = 1.
    Json drawn = Json::array();
    const Json& pool = list(table, "prizes");
    // Also keeps the remainders below from dividing by zero.
    if (pool.empty()) return drawn;
    const auto size = static_cast<std::int64_t>(pool.size());
    std::int64_t next = number(table, "next", 0);
    // A scenario may store a position that is negative or past the end of a shorter pool; the
    // round then starts again at the first prize.
    if (next < 0 || next >= size) next = 0;
    for (std::int64_t i = 0; i < n; ++i)
        drawn.push_back(pool[static_cast<std::size_t>((next + i) % size)]);
    // Written after the last use of `pool`: adding "next" to a table that lacks it can move the
    // table's other members.
    table["next"] = (next + n) % size;
    return drawn;
}

// ---- Activity data --------------------------------------------------------------------------

// The lucky card's streaks and claimed free tokens, over a configuration the state gives.
void addFlopCounters(Json& info, const SimRequest& request, Json& state) {
    // The default menu 19 has no "config", so the streaks and free-token marks appear only for an
    // activity the state supplies.
    if (!info.contains("config") || !info["config"].is_object()) return;
    Json& config = info["config"];
    Json& flop = section(state, "flop");
    // Called for its effect: it creates the list before `streaks` refers into the section, since a
    // member added later could leave that reference dangling.
    list(flop, "freeTaken");
    const Json& streaks = member(flop, "streak", Json::object());
    config["bj_progress_bar"] = number(streaks, "1", 0);
    config["zz_progress_bar"] = number(streaks, "2", 0);
    if (!config.contains("online_time_rules") || !config["online_time_rules"].is_array()) return;
    const Json& taken = flop["freeTaken"];
    for (Json& rule : config["online_time_rules"]) {
        if (!rule.is_object()) continue;
        // Has to be built the same way as the key that /luckflop/get stores, with the rule's
        // "online_times" standing where that route has "good_id": "7@3|30" for the 30 rule.
        const std::string key = player(request) + "|" + plat::describe(plat::findKey(rule, "online_times"));
        if (contains(taken, key)) rule["is_get"] = 2;
    }
}

// The live counters a page shows, written over the activity's data.
void addCounters(const std::string& menuId, Json& data, const SimRequest& request, Json& state) {
    if (!data.is_object()) return;
    const Json& day = section(state, "dayGift");
    // The same player, menu and day key that /getprop/daymenu records, for example "7@3|8|1".
    // Change its form in both places or the page stops showing the gift as taken.
    const std::string dayKey = player(request) + "|" + menuId + "|" + std::to_string(number(day, "day", 1));
    // Looked up without creating it: a section without the list just means that nobody has claimed
    // yet.
    const Json* taken = plat::findKey(day, "taken");
    if (taken != nullptr && contains(*taken, dayKey)) data["day_gift_get"] = 1;
    // The rows this player claimed read as claimed, as the page shows them after its reload.
    const Json* claims = plat::findKeyPath(state, "props.claims.taken");
    if (claims != nullptr) markClaimedRows(menuId, data, player(request), *claims);
    // The marks above apply to any activity object, the counters below only to one whose
    // "menu_info" is an object.
    Json* info = data.contains("menu_info") && data["menu_info"].is_object() ? &data["menu_info"] : nullptr;
    if (info == nullptr) return;
    Json& tables = section(state, "turntables");
    // The test also guards the defaults lookup below, which may only be asked for tables that
    // exist there.
    if (menuId == "12" || menuId == "13" || menuId == "15") {
        const std::int64_t left =
            number(member(tables, menuId.c_str(), activityDefaults()["turntables"][menuId]), "left", 0);
        // Wheel 12 and wheel 13 keep the same "left" in their tables but show it under different
        // names.
        if (menuId == "12") (*info)["welfare_nums"] = left;
        if (menuId == "13") {
            (*info)["super_welfare_nums"] = left;
            // Draws counted toward the centre prize, once the player has drawn here.
            const Json* used = plat::findKey(member(tables, "13", activityDefaults()["turntables"]["13"]), "used");
            // Until the first draw creates "used", the figure stored in the activity itself stays
            // on the page.
            if (used != nullptr) (*info)["super_welfare_nums_use"] = *used;
        }
        // In this menu "list" is a single object, not the array that other menus have under the
        // same name, hence the check of its kind.
        if (menuId == "15" && info->contains("list") && (*info)["list"].is_object()) {
            Json& bugList = (*info)["list"];
            bugList["bugs_nums"] = left;
            // Rules this player claimed read as claimed.
            const Json* bugTaken = plat::findKey(tables, "bugTaken");
            if (bugTaken != nullptr && bugList.contains("rules") && bugList["rules"].is_array()) {
                for (Json& rule : bugList["rules"]) {
                    // Only rules with a text id can be matched, because the stored key is the
                    // player, "|" and the "good_id" text that /getprop/bugsnum received.
                    const Json* id = rule.is_object() ? plat::findKey(rule, "id") : nullptr;
                    if (id != nullptr && id->is_string() &&
                        contains(*bugTaken, player(request) + "|" + id->get<std::string>())) {
                        // A claimed rule is marked 1 here, while the lucky card's rules in
                        // addFlopCounters() use 2 for the same thing.
                        rule["is_get"] = 1;
                    }
                }
            }
        }
    } else if (menuId == "19") {
        // Token kind "1" is shown as "bj_coin" and kind "2" as "zz_coin". Both are read out before
        // addFlopCounters() runs, as it may add members to the section and move the tokens.
        const Json& tokens = member(section(state, "flop"), "tokens", activityDefaults()["flop"]["tokens"]);
        (*info)["coin"] = {{"bj_coin", number(tokens, "1", 0)}, {"zz_coin", number(tokens, "2", 0)}};
        addFlopCounters(*info, request, state);
    } else if (menuId == "20" && info->contains("config") && (*info)["config"].is_object()) {
        (*info)["config"]["nums"] = number(section(state, "tap"), "chances", 0);
    }
}

void installMenus(OperatorSim& sim) {
    // Replaces the plain menu route of the props part with one that also serves the defaults and
    // the live counters.
    sim.route("props", "GET", "/newmenu/index", [](const SimRequest& request, Json& state) {
        const std::string menuId = param(request, "menu_id");
        // A menu in the state wins as a whole and is not merged with the default one, so a
        // scenario that overrides a menu has to give all the fields it wants shown.
        const Json* stored = plat::findKeyPath(state, "props.menus");
        const Json* data = stored != nullptr ? plat::findKey(*stored, menuId) : nullptr;
        if (data == nullptr) data = plat::findKey(activityDefaults()["menus"], menuId);
        // Reached only when neither the state nor the defaults know the menu; an absent "menu_id"
        // is looked up as empty text.
        if (data == nullptr) return codedReply(201, "活动未开启");
        // Everything below edits this copy. Marks and remaining times hold for one player at one
        // moment, so writing them into the state would show them to the next player too.
        Json copy = *data;
        addCounters(menuId, copy, request, state);
        // What this player paid for reads bought; countdowns read what is left of them now.
        markBoughtRows(menuId, copy, paidGoods(state, player(request), menuId));
        answerTimes(copy, propsClockStart(state), propsClockMilliseconds());
        // The copy is moved into the answer, so nothing may use it after this line.
        return codedReply(200, "success", std::move(copy));
    });
}

// ---- Daily free gift and claims -----------------------------------------------------------------

void installClaims(OperatorSim& sim) {
    signedPost(sim, "/getprop/daymenu", Signing::Standard, [](const SimRequest& request, Json& state) {
        Json& day = section(state, "dayGift");
        // The day number is part of the key, so raising "day" in the state opens the gift again
        // without clearing the list: "7@3|8|1" does not block "7@3|8|2".
        const std::string key =
            player(request) + "|" + param(request, "menu_id") + "|" + std::to_string(number(day, "day", 1));
        Json& taken = list(day, "taken");
        if (contains(taken, key)) return codedReply(403, "今日已领取");
        taken.push_back(key);
        // The items are looked up after the last use of `taken`, because filling in a missing
        // "items" can move the other members of the section.
        return codedReply(200, "领取成功", {{"list", member(day, "items", activityDefaults()["dayGift"]["items"])}});
    });

    // Rewards unlocked by recharge, online time, holidays and privilege tiers, and the cabinet
    // and sponsor tiers: each (player, path, slots) can be claimed once.
    for (const char* path :
         {"/getprop/online", "/getprop/cumulative", "/getprop/holiday", "/getprop/privilege", "/getprop/privilege4",
          "/getprop/privilege5", "/getprop/infinite", "/getprop/supportpower"}) {
        // One handler serves all these paths. It holds its path as a string of its own because the
        // path goes into the claim key, which keeps claims of the same good under two paths apart.
        signedPost(sim, path, Signing::Standard, [path = std::string(path)](const SimRequest& request, Json& state) {
            if (param(request, "menu_id").empty() || param(request, "good_id").empty()) return badParams();
            Json& claims = section(state, "claims");
            const std::string key = claimKey(player(request), path, param(request, "menu_id"),
                                             param(request, "good_id"), param(request, "remarks"));
            Json& taken = list(claims, "taken");
            if (contains(taken, key)) return codedReply(403, "已领取");
            // Asked after the duplicate check and before the claim is recorded, so a refusal here
            // leaves the reward open for a later attempt.
            if (auto refused = claimActivationTier(path, request, player(request), state)) return *refused;
            taken.push_back(key);
            return codedReply(200, "领取成功",
                              {{"list", member(claims, "items", activityDefaults()["claims"]["items"])}});
        });
    }
}

// ---- Turntables -------------------------------------------------------------------------------

void installTurntables(OperatorSim& sim) {
    // Both wheels run the same code; the menu id paired with the path picks the table and has to
    // agree with the "menu_id" sent.
    for (const auto& [path, menuId] : {std::pair{"/getprop/welfare", "12"}, std::pair{"/getprop/superwelfare", "13"}}) {
        signedPost(
            sim, path, Signing::Standard, [menuId = std::string(menuId)](const SimRequest& request, Json& state) {
                // count() bounds the text to 0 through 5, and the test below then leaves only
                // single draws and draws of five.
                const auto draws = count(request.param("remarks"), 5);
                if (param(request, "menu_id") != menuId || !draws || (*draws != 1 && *draws != 5)) return badParams();
                Json& table =
                    member(section(state, "turntables"), menuId.c_str(), activityDefaults()["turntables"][menuId]);
                const std::int64_t left = number(table, "left", 0);
                // A draw of five with four left is refused as a whole; there is no partial draw.
                if (left < *draws) return codedReply(403, "抽奖次数不足");
                table["left"] = left - *draws;
                // Counts draws, not requests: a draw of five and a single one make 6. The menu
                // page shows this total, and /getprop/superprop compares it with the centre
                // prize's goal.
                if (menuId == "13") table["used"] = number(table, "used", 0) + *draws;
                return codedReply(200, "success", {{"list", drawFrom(table, *draws)}});
            });
    }
    signedPost(sim, "/getprop/bug", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "15") return badParams();
        Json& table = member(section(state, "turntables"), "15", activityDefaults()["turntables"]["15"]);
        const std::int64_t left = number(table, "left", 0);
        if (left < 1) return codedReply(403, "抽奖次数不足");
        table["left"] = left - 1;
        // A pool entry that is a list is one draw's whole reply (several prizes at once).
        Json drawn = drawFrom(table, 1);
        // With a pool entry [a, b], drawFrom() gives [[a, b]] and the answer should list a and b
        // directly. The inner list is copied first because it lives inside the value being
        // replaced.
        if (drawn.size() == 1 && drawn[0].is_array()) drawn = Json(drawn[0]);
        return codedReply(200, "success", {{"list", std::move(drawn)}});
    });
    signedPost(sim, "/getprop/superprop", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "13") return badParams();
        Json& centre = member(section(state, "turntables"), "centre", activityDefaults()["turntables"]["centre"]);
        // "remarks" names the prize the player picked, which has to be one of the centre's ids,
        // such as "3001" in the defaults.
        if (!contains(member(centre, "mids", activityDefaults()["turntables"]["centre"]["mids"]),
                      param(request, "remarks"))) {
            return codedReply(403, "奖励不存在");
        }
        Json& taken = list(centre, "taken");
        // The key is the player alone, without the prize id, so taking one centre prize closes the
        // others as well.
        if (contains(taken, player(request))) return codedReply(403, "已领取");
        // The centre prize waits for the draws its activity asks (the menu's goal, none: at once).
        const Json* menu = plat::findKeyPath(state, "props.menus.13.menu_info");
        // The goal is read from a stored menu only; the default menu has none, so there it is 0
        // and the prize can be had without a draw.
        const std::int64_t needed = menu != nullptr ? number(*menu, "extra_items_nums", 0) : 0;
        Json& table = member(section(state, "turntables"), "13", activityDefaults()["turntables"]["13"]);
        // With a goal of 20 and 15 draws used the claim is refused, and nothing has been recorded
        // yet.
        if (number(table, "used", 0) < needed) return codedReply(403, "抽奖次数未达到");
        taken.push_back(player(request));
        return codedReply(200, "领取成功", {{"mid", param(request, "remarks")}});
    });
    signedPost(sim, "/getprop/bugsnum", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "15") return badParams();
        Json& tables = section(state, "turntables");
        const Json& rules = member(tables, "bugRules", activityDefaults()["turntables"]["bugRules"]);
        const std::string rule = param(request, "good_id");
        // "good_id" is the rule and its value the number of draws it adds; by default rule "2"
        // adds 3.
        const Json* adds = plat::findKey(rules, rule);
        const auto draws = adds != nullptr ? plat::asInt64(adds) : std::nullopt;
        // An unknown rule and one with an unusable amount get the same answer. The upper bound
        // keeps a single claim from pushing the counter far up.
        if (!draws || *draws < 0 || *draws > 1000) return codedReply(403, "规则不存在");
        Json& taken = list(tables, "bugTaken");
        // addCounters() builds the same key to mark the rule as claimed on the page.
        const std::string key = player(request) + "|" + rule;
        if (contains(taken, key)) return codedReply(403, "已领取");
        taken.push_back(key);
        Json& table = member(tables, "15", activityDefaults()["turntables"]["15"]);
        // Adds to the draws that /getprop/bug spends: with 1 left, rule "2" makes it 4.
        table["left"] = number(table, "left", 0) + *draws;
        return codedReply(200, "领取成功", {{"bugs_nums", table["left"]}});
    });
}

// ---- Coin shop --------------------------------------------------------------------------------

Json milestones(Json& shop) {
    // Works on a copy, so the statuses are worked out afresh for each answer and never stored in
    // the state.
    Json gifts = member(shop, "milestones", activityDefaults()["shop"]["milestones"]);
    if (!gifts.is_array()) return Json::array();
    const std::int64_t signins = number(shop, "signins", 0);
    const bool today = flag(shop, "signedToday");
    const bool loopTaken = flag(shop, "loopTaken");
    const std::int64_t loopDays = number(shop, "loopDays", 3);
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        if (!gifts[i].is_object()) continue;
        const auto slot = static_cast<std::int64_t>(i) + 1;
        std::int64_t status = 0;
        // The last gift is the loop prize and follows the number of sign-ins; the gifts before it
        // each belong to one sign-in.
        if (slot == static_cast<std::int64_t>(gifts.size())) {
            // By default this is 0 up to two sign-ins, 1 from the third on, and 2 once the loop
            // gift has been taken.
            status = loopTaken ? 2 : signins >= loopDays ? 1 : 0;
        } else {
            // With one sign-in and none today, slot 1 is 2, slot 2 is 1 and slot 3 is 0. After
            // today's sign-in slots 1 and 2 are 2, and slot 3 stays 0 because `today` holds it
            // back.
            status = slot <= signins ? 2 : (slot == signins + 1 && !today) ? 1 : 0;
        }
        gifts[i]["gift_status"] = status;
    }
    return gifts;
}

void installShop(OperatorSim& sim) {
    sim.route("props", "GET", "/shop/index", [](const SimRequest&, Json& state) {
        return codedReply(200, "success", member(section(state, "shop"), "games", activityDefaults()["shop"]["games"]));
    });
    signedPost(sim, "/shop/coins", Signing::Shop, [](const SimRequest&, Json& state) {
        Json& shop = section(state, "shop");
        // Coins are a number in the state but go out as text in the shop's answers.
        return codedReply(200, "success",
                          {{"coins", std::to_string(number(shop, "coins", 0))}, {"gift", milestones(shop)}});
    });
    signedPost(sim, "/shop/signin", Signing::Shop, [](const SimRequest&, Json& state) {
        Json& shop = section(state, "shop");
        if (flag(shop, "signedToday")) return codedReply(403, "今日已签到");
        shop["signedToday"] = true;
        shop["signins"] = number(shop, "signins", 0) + 1;
        // By default the first sign-in takes the balance from 100 to 110.
        shop["coins"] = number(shop, "coins", 0) + number(shop, "signinCoins", 10);
        return codedReply(200, "签到成功", {{"coins", std::to_string(number(shop, "coins", 0))}});
    });
    signedPost(sim, "/shop/loopgift", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "96") return badParams();
        Json& shop = section(state, "shop");
        // The same condition under which milestones() gives the last gift status 1, so the page
        // and this route agree on when it can be taken.
        if (flag(shop, "loopTaken") || number(shop, "signins", 0) < number(shop, "loopDays", 3)) {
            return codedReply(403, "不可领取");
        }
        // Set before milestones() runs, so the answer already shows the gift as taken.
        shop["loopTaken"] = true;
        return codedReply(200, "领取成功", {{"gift", milestones(shop)}});
    });
    signedPost(sim, "/shop/gift", Signing::Shop, [](const SimRequest&, Json& state) {
        Json& shop = section(state, "shop");
        // A copy, for two reasons: the statuses are not meant for the state, and creating
        // "exchanged" on the next line may move the section's members.
        Json gifts = member(shop, "gifts", activityDefaults()["shop"]["gifts"]);
        const Json& exchanged = list(shop, "exchanged");
        if (gifts.is_array()) {
            for (Json& gift : gifts) {
                // Ids are compared in their text form from describeAt(), the same form
                // /shop/exchange checks before it records one.
                if (gift.is_object()) gift["status"] = contains(exchanged, plat::describeAt(gift, "id")) ? 1 : 0;
            }
        }
        return codedReply(200, "success", std::move(gifts));
    });
    signedPost(sim, "/shop/exchange", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "97") return badParams();
        Json& shop = section(state, "shop");
        const std::string id = param(request, "good_id");
        // A copy: the list may be a temporary, and the state changes below.
        std::optional<Json> gift;
        for (const Json& g : member(shop, "gifts", activityDefaults()["shop"]["gifts"])) {
            // The loop does not stop at a match, so of several gifts with the same id the last one
            // counts.
            if (g.is_object() && plat::describeAt(g, "id") == id) gift = g;
        }
        if (!gift) return codedReply(403, "礼包不存在");
        Json& exchanged = list(shop, "exchanged");
        // Exchanges are recorded by gift id without the player, so a gift can be exchanged once
        // per state.
        if (contains(exchanged, id)) return codedReply(403, "已兑换");
        // The price is a count from our own state: refused when it is not a sane number.
        const auto price = count(plat::asString(plat::findKey(*gift, "coins")), 1'000'000'000);
        const std::int64_t coins = number(shop, "coins", 0);
        if (!price) return codedReply(500, "价格错误");
        // This comparison keeps the balance from going below zero: with the default 100 coins the
        // gift at 50 leaves 50, and the one at 500 is refused.
        if (coins < *price) return codedReply(403, "澄屿币不足");
        shop["coins"] = coins - *price;
        exchanged.push_back(id);
        return codedReply(200, "兑换成功", {{"coins", std::to_string(coins - *price)}});
    });
}

// ---- Orders -----------------------------------------------------------------------------------

void installOrders(OperatorSim& sim) {
    signedPost(sim, "/neworder/index", Signing::Standard, [](const SimRequest& request, Json& state) {
        const std::string menuId = param(request, "menu_id");
        if (menuId.empty() || param(request, "good_id").empty()) return badParams();
        Json& orders = section(state, "orders");
        // "closed" holds menu ids as text; listing one there makes a scenario refuse every order
        // for that activity.
        if (contains(list(orders, "closed"), menuId)) return codedReply(403, "活动已结束");
        // A once-only good is sold once to each player.
        if (alreadyBought(state, player(request), menuId, param(request, "good_id"))) {
            return codedReply(403, "已购买");
        }
        const std::int64_t next = number(orders, "next", 1);
        // The number advances only after the checks, so a refused order uses none up. The first
        // order by default is "P100001".
        orders["next"] = next + 1;
        const std::string orderId = "P" + std::to_string(100000 + next);
        Json order = {{"order_id", orderId},
                      {"menu_id", menuId},
                      {"good_id", param(request, "good_id")},
                      {"remark", param(request, "remarks")},
                      {"player", player(request)}};
        // The order keeps the player in the text form of player() and the request's "remarks"
        // under the name "remark", which is also the name in the answer.
        list(orders, "list").push_back(order);
        return codedReply(200, "success", {{"order_id", orderId}, {"remark", param(request, "remarks")}});
    });
}

// ---- Lucky-card flop and tap game -----------------------------------------------------------------

void installGames(OperatorSim& sim) {
    signedPost(sim, "/getprop/luckflop", Signing::Standard, [](const SimRequest& request, Json& state) {
        const std::string kind = param(request, "remarks");
        if (param(request, "menu_id") != "19" || (kind != "1" && kind != "2")) return badParams();
        Json& flop = section(state, "flop");
        // Members made before any reference into the section is taken: adding one moves the others.
        member(flop, "streak", Json::object());
        // The returned references are dropped on purpose: the calls only make sure the members
        // exist and have the right kind for the lookups below.
        member(flop, "tokens", activityDefaults()["flop"]["tokens"]);
        member(flop, "outcomes", activityDefaults()["flop"]["outcomes"]);
        Json& tokens = flop["tokens"];
        const std::int64_t have = number(tokens, kind.c_str(), 0);
        // A streak of wins goes on without a token; a new one takes a token.
        const std::int64_t streak = number(flop["streak"], kind.c_str(), 0);
        // Starting with 3 tokens, the first flop leaves 2. If it wins, the streak is 1 and the
        // next flop is free, even with no token left.
        if (streak == 0) {
            if (have < 1) return codedReply(403, "令牌不足");
            tokens[kind] = have - 1;
        }
        // A negative turn from a scenario would turn into a huge index in the unsigned cast below,
        // so it starts from 0.
        const std::int64_t turn = std::max<std::int64_t>(number(flop, "turn", 0), 0);
        const Json& outcomes = flop["outcomes"];
        // The outcomes repeat in order: [true, false] wins on turns 0, 2 and 4. Only the value
        // true wins, and an empty list always loses. Both token kinds share the one turn counter.
        const bool win = !outcomes.empty() && outcomes[static_cast<std::size_t>(turn) % outcomes.size()] == true;
        flop["turn"] = turn + 1;
        // Three wins in a row complete the streak.
        flop["streak"][kind] = win ? (streak + 1) % 3 : 0;
        // A lost flop is a valid turn with a code of its own: the turn, and the token if one was
        // due, stay spent.
        if (!win) return codedReply(300, "很遗憾，未中奖");
        return codedReply(200, "恭喜中奖", {{"list", member(flop, "prizes", activityDefaults()["flop"]["prizes"])}});
    });
    signedPost(sim, "/luckflop/get", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "19") return badParams();
        Json& flop = section(state, "flop");
        const std::string minutes = param(request, "good_id");
        const Json* grant = plat::findKey(member(flop, "free", activityDefaults()["flop"]["free"]), minutes);
        // The amount is copied out here because creating "freeTaken" below may move the member
        // `grant` points to.
        const auto tokens = grant != nullptr ? plat::asInt64(grant) : std::nullopt;
        if (!tokens || *tokens < 0 || *tokens > 1000) return codedReply(403, "条件未达成");
        Json& taken = list(flop, "freeTaken");
        // The minutes come from "good_id". addFlopCounters() rebuilds this key from each rule's
        // "online_times" to mark it as claimed.
        const std::string key = player(request) + "|" + minutes;
        if (contains(taken, key)) return codedReply(403, "已领取");
        taken.push_back(key);
        Json& have = member(flop, "tokens", activityDefaults()["flop"]["tokens"]);
        // Free tokens go to kind "1" only: 3 tokens plus the grant of 2 for "60" make 5.
        have["1"] = number(have, "1", 0) + *tokens;
        return codedReply(200, "领取成功", {{"bj_coin", have["1"]}});
    });
    signedPost(sim, "/infinitebrush/getall", Signing::Standard, [](const SimRequest& request, Json& state) {
        const std::string choice = param(request, "remarks");
        if (param(request, "menu_id") != "20" || (choice != "1" && choice != "2")) return badParams();
        Json& tap = section(state, "tap");
        // The stored activity's rules of the kind claimed ("1" online time, "2" recharge): every
        // reached one (is_get 1) is taken (2) and adds its chances; without rules, "claimable".
        std::int64_t claimable = 0;
        // Steps down without creating anything. A plain [] lookup would add empty members on the
        // way, and a stored but empty menu 20 would then hide the default one in /newmenu/index.
        auto child = [](Json* j, const char* key) {
            return j != nullptr && j->is_object() && j->contains(key) ? &(*j)[key] : nullptr;
        };
        Json* rules = child(child(child(child(child(child(&state, "props"), "menus"), "20"), "menu_info"), "config"),
                            choice == "1" ? "online_time_rules" : "pay_rules");
        if (rules != nullptr && rules->is_array() && !rules->empty()) {
            for (Json& rule : *rules) {
                // Rules not yet reached and rules already taken are both skipped, so a second
                // claim adds nothing for the same rule.
                if (!rule.is_object() || number(rule, "is_get", 0) != 1) continue;
                // Written into the stored activity itself, so the menu page shows the rule as
                // taken on its next read.
                rule["is_get"] = 2;
                // Each rule adds between 0 and 1000: a "get_nums" of 5000 counts as 1000 and a
                // negative one as 0.
                claimable += std::clamp<std::int64_t>(number(rule, "get_nums", 0), 0, 1000);
            }
        } else {
            claimable = number(tap, "claimable", 0);
            // Emptied by the claim: the default 3 are added once, and a repeat finds 0 and is
            // refused below.
            tap["claimable"] = 0;
        }
        if (claimable < 1) return codedReply(403, "没有可领取的次数");
        tap["chances"] = number(tap, "chances", 0) + claimable;
        return codedReply(200, "领取成功", {{"nums", tap["chances"]}});
    });
    signedPost(sim, "/infinitebrush/start", Signing::Standard, [](const SimRequest& request, Json& state) {
        if (param(request, "menu_id") != "20" || param(request, "remarks") != "1") return badParams();
        Json& tap = section(state, "tap");
        // One round at a time: a second start is refused and costs no chance until
        // /infinitebrush/end has closed the first.
        if (flag(tap, "running")) return codedReply(403, "本轮尚未结束");
        const std::int64_t chances = number(tap, "chances", 0);
        if (chances < 1) return codedReply(403, "次数不足");
        // The chance is spent at the start, so a round that is never ended has still used it.
        tap["chances"] = chances - 1;
        tap["running"] = true;
        return codedReply(200, "开始", {{"nums", chances - 1}});
    });
    signedPost(sim, "/infinitebrush/end", Signing::Standard, [](const SimRequest& request, Json& state) {
        Json& tap = section(state, "tap");
        // A count above "maxTaps" is refused, not cut down: with the limit at 1000, "1001" gets
        // the bad-parameter answer and the round keeps running, so the client can still end it.
        const auto taps = count(request.param("remarks"), number(tap, "maxTaps", 1000));
        if (param(request, "menu_id") != "20" || !taps) return badParams();
        if (!flag(tap, "running")) return codedReply(403, "本轮未开始");
        // Cleared together with recording the taps, so a round is counted once and a repeated end
        // is answered as not started.
        tap["running"] = false;
        tap["lastTaps"] = *taps;
        // The multiplier of the tier won, as the message text.
        return codedReply(200, plat::describe(member(tap, "multiplier", activityDefaults()["tap"]["multiplier"])),
                          {{"taps", *taps}});
    });
}

}  // namespace

// Call this after the props part is installed, since installMenus() takes over its menu route. The
// order of the calls below does not matter: their paths differ, and the sections are made when
// requests come in.
void installPropsActivities(OperatorSim& sim) {
    installMenus(sim);
    installClaims(sim);
    installTurntables(sim);
    installShop(sim);
    installOrders(sim);
    installGames(sim);
}

}  // namespace opsim
