// The simulator's scenarios read like a real operator's world: every picture field holds a
// picture, and an item's picture is the one of what the item is; no placeholder copy; one recharge
// total per player, with the tiers reached exactly where it reaches; one online time, with the
// online rules reached exactly where it reaches; the voucher balance equal to
// the vouchers the player holds, wherever they are listed; activity titles as the menu names them.
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/json.h"
#include "platform/foundation/plist.h"
#include "props_item_icons.h"
#include "support/operator_sim_fixture.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using plat::Json;

using test::scenarioState;

// Calls `f(key, value, where)` for every member of every object and element of every array under
// `root` (an element's key is its index).
template <class F>
void eachMember(const Json& root, const std::string& where, F&& f) {
    if (root.is_object()) {
        for (const auto& [key, value] : root.items()) {
            f(key, value, where + "/" + key);
            eachMember(value, where + "/" + key, f);
        }
    } else if (root.is_array()) {
        for (std::size_t i = 0; i < root.size(); ++i) {
            f(std::to_string(i), root[i], where + "/" + std::to_string(i));
            eachMember(root[i], where + "/" + std::to_string(i), f);
        }
    }
}

// Money as whole cents ("1288", "15.00", 100).
long long cents(const Json& value) {
    const std::string text = plat::describe(&value);
    return std::llround(std::stod(text.empty() ? "0" : text) * 100);
}

// The problems of one scenario state, one line each.
std::vector<std::string> problemsOf(const Json& state) {
    std::vector<std::string> problems;
    auto report = [&](const std::string& where, const std::string& what) { problems.push_back(where + ": " + what); };

    // Pictures.
    static const std::set<std::string> kPictureKeys = {"icon",   "prop_img", "game_bigico", "avatar",
                                                       "vipPic", "titlePic", "img"};
    eachMember(state, "", [&](const std::string& key, const Json& value, const std::string& where) {
        if (kPictureKeys.contains(key) && (!value.is_string() || value.get<std::string>().empty()))
            report(where, "an empty picture");
        if (value.is_object() && value.contains("name") && value.contains("icon") && value["name"].is_string()) {
            const std::string name = value["name"];
            const char* kind = opsim::itemIconKind(name);
            if (kind == nullptr) {
                report(where, "no icon is drawn for the item " + name);
            } else if (value["icon"] != opsim::itemIconPath(kind)) {
                report(where, name + " shows " + plat::describe(&value["icon"]) + ", not its own icon");
            }
        }
    });

    // Copy: no numbered placeholders, no English names, no field name for a value.
    static const std::regex kPlaceholder(
        "[一二三四五六七八九十0-9]说明|规则[一二三四五六七八九十0-9]|奖品[0-9]|^[A-Za-z ]{2,}$|^昵称$");
    eachMember(state, "", [&](const std::string& key, const Json& value, const std::string& where) {
        if (!value.is_string() || key == "comment" || key == "as" || key.ends_with("id")) return;
        const std::string text = value;
        if (text.find('/') == std::string::npos && std::regex_search(text, kPlaceholder))
            report(where, "placeholder copy \"" + text + "\"");
    });

    // One recharge total, and the tiers reached exactly up to it.
    const Json* menus = plat::findKeyPath(state, "props.menus");
    std::set<long long> totals;
    if (menus != nullptr) {
        for (const auto& [id, menu] : menus->items()) {
            if (const Json* total = plat::findKeyPath(menu, "menu_info.total_money")) totals.insert(cents(*total));
        }
        // The recharge tiers show the player's recharge counted for each.
        if (const Json* tiers = plat::findKeyPath(*menus, "6.menu_info.list"); tiers != nullptr && tiers->is_array()) {
            for (const Json& tier : *tiers)
                totals.insert(cents(tier["total_money"]));
        }
    }
    if (totals.size() > 1) report("props/menus", std::to_string(totals.size()) + " different recharge totals");
    if (totals.size() == 1) {
        const long long total = *totals.begin();
        auto reached = [&](const Json& row, const char* flag, const std::string& where) {
            const bool reaches = total >= cents(row["total_money"]);
            const bool reads = plat::asInt64(plat::findKey(row, flag)).value_or(0) >= 1;
            if (reaches != reads) report(where, reaches ? "reached but not open" : "open but not reached");
        };
        for (const char* menu : {"3", "5"}) {
            const Json* tiers = plat::findKeyPath(*menus, std::string(menu) + ".menu_info.list");
            for (std::size_t i = 0; tiers != nullptr && i < tiers->size(); ++i)
                reached((*tiers)[i], "is_open", std::string("menu ") + menu + " tier " + std::to_string(i));
        }
        if (const Json* tiers = plat::findKeyPath(*menus, "6.menu_info.list")) {
            for (const Json& tier : *tiers) {
                for (const Json& row : tier["list"])
                    reached(row, "is_open", "menu 6 row " + plat::describe(plat::findKey(row, "full_id")));
            }
        }
        if (const Json* tiers = plat::findKeyPath(*menus, "10.menu_info.list.prop_list")) {
            for (const Json& tier : *tiers)
                reached(tier, "is_open", "menu 10 tier " + plat::describe(plat::findKey(tier, "id")));
        }
        if (const Json* rules = plat::findKeyPath(*menus, "20.menu_info.config.pay_rules")) {
            for (const Json& rule : *rules)
                reached(rule, "is_get", "menu 20 rule " + plat::describe(plat::findKey(rule, "total_money")));
        }
    }

    // One online time (the online welfare's seconds), and the online-time rules reached exactly up
    // to it; a reached rule whose claim grants from a table of the state ("grants", by the rule's
    // member "by") has its entry there.
    const Json* online = menus != nullptr ? plat::findKeyPath(*menus, "8.menu_info.online_times") : nullptr;
    if (online != nullptr) {
        const long long minutes = cents(*online) / 60;  // in hundredths, as cents() gives them
        const struct {
            const char* rules;
            const char* flag;
            const char* grants;
            const char* by;
        } kinds[] = {
            {"15.menu_info.list.rules", "is_open", "props.turntables.bugRules", "id"},
            {"19.menu_info.config.online_time_rules", "is_get", "props.flop.free", "online_times"},
            {"20.menu_info.config.online_time_rules", "is_get", nullptr, nullptr},
        };
        for (const auto& kind : kinds) {
            const Json* rules = plat::findKeyPath(*menus, kind.rules);
            for (std::size_t i = 0; rules != nullptr && i < rules->size(); ++i) {
                const Json& rule = (*rules)[i];
                const std::string where = std::string(kind.rules) + " " + std::to_string(i);
                const Json* needs = plat::findKey(rule, "online_times");
                const bool reaches = needs == nullptr || cents(*needs) <= minutes;
                if (reaches != (plat::asInt64(plat::findKey(rule, kind.flag)).value_or(0) >= 1))
                    report(where, reaches ? "online time reached but not open" : "open above the online time");
                if (reaches && kind.grants != nullptr &&
                    plat::findKeyPath(state, std::string(kind.grants) + "." +
                                                 plat::describe(plat::findKey(rule, kind.by))) == nullptr)
                    report(where, "reached, but its claim grants nothing");
            }
        }
    }

    // Vouchers: the balance is what the vouchers held add up to, in the user centre and the pay
    // sheet's list alike.
    if (const Json* accounts = plat::findKeyPath(state, "account.accounts")) {
        for (const auto& [name, user] : accounts->items()) {
            long long held = 0, offered = 0;
            std::size_t heldCount = 0, offeredCount = 0;
            for (const Json& coupon : plat::findKey(user, "coupons") ? user["coupons"] : Json::array()) {
                if (plat::asBool(plat::findKey(coupon, "used")).value_or(false)) continue;
                held += cents(coupon["money"]);
                ++heldCount;
            }
            const Json* list = plat::findKeyPath(state, "account.coupons." + name);
            for (const Json& coupon : list != nullptr ? *list : Json::array()) {
                offered += cents(coupon["coupon_money"]);
                ++offeredCount;
            }
            const long long balance = cents(user.contains("djq") ? user["djq"] : Json("0"));
            if (balance != held || heldCount != offeredCount || held != offered)
                report(name, "voucher balance " + std::to_string(balance) + " against vouchers " +
                                 std::to_string(held) + " (" + std::to_string(heldCount) + ") in the centre and " +
                                 std::to_string(offered) + " (" + std::to_string(offeredCount) + ") on the pay sheet");
            if (!user.contains("nickname") || user["nickname"] == "")
                report(name, "no nickname: the centre shows its field name");
        }
    }

    // Titles as the menu catalogue names the activities.
    auto catalogue = plat::readPlistFile(fs::path(test::resourcesDir()) / "ZIDUDIRE.bundle" / "MenuInfo.plist");
    if (!catalogue) {
        report("MenuInfo.plist", "unreadable");
        return problems;
    }
    for (const auto& [group, entries] : catalogue->items()) {
        for (const Json& entry : entries) {
            const std::string id = plat::describe(plat::findKey(entry, "menu_id"));
            const std::string name = plat::describe(plat::findKey(entry, "menu_name"));
            const Json* title = menus != nullptr ? plat::findKeyPath(*menus, id + ".title") : nullptr;
            if (title != nullptr && *title != name)
                report("menu " + id, "titled " + plat::describe(title) + " under the menu entry " + name);
            if (id == "7" && plat::findKeyPath(state, "props.level.title") != nullptr &&
                state["props"]["level"]["title"] != name) {
                report("props/level", "the level pop-up names the activity otherwise");
            }
        }
    }
    return problems;
}

TEST(DemoScenario, HoldsTogetherLikeARealOperatorsWorld) {
    for (const char* file : {"default.json", "closed-ended.json"}) {
        SCOPED_TRACE(file);
        const Json state = scenarioState(file);
        ASSERT_TRUE(state.is_object() && !state.empty());
        for (const std::string& problem : problemsOf(state))
            ADD_FAILURE() << problem;
    }
}

// The check finds each kind of fault it looks for.
TEST(DemoScenario, TheCheckFindsEachFault) {
    const Json base = scenarioState("default.json");
    ASSERT_TRUE(problemsOf(base).empty());
    const struct {
        const char* fault;
        const char* pointer;
        Json value;
    } faults[] = {
        {"an empty picture", "/props/menus/11/menu_info/list/0/prop_img", ""},
        {"a coin for a gem", "/props/menus/7/menu_info/list/1/items/1/icon", "/images/items/coin.png"},
        {"an item without an icon", "/props/menus/7/menu_info/list/1/items/1/name", "神秘道具"},
        {"numbered copy", "/props/menus/14/menu_info/list/0/rule_content", "赞助一说明"},
        {"a numbered rule", "/props/menus/2/rule_1", "捉虫规则一"},
        {"a numbered prize", "/props/menus/13/menu_info/items/0/desc", "奖品0"},
        {"an English name", "/props/menus/4/menu_info/list/0/title", "Gold"},
        {"a second recharge total", "/props/menus/6/menu_info/total_money", "100"},
        {"a recharge tier's own total", "/props/menus/6/menu_info/list/0/total_money", "100"},
        {"a tier reached above the total", "/props/menus/5/menu_info/list/1/is_open", 1},
        {"an online rule open above the online time", "/props/menus/8/menu_info/online_times", "3600"},
        {"a reached online rule that grants nothing", "/props/flop/free", Json{{"30", 1}, {"60", 2}}},
        {"a voucher balance above the vouchers", "/account/accounts/player01/djq", "20.00"},
        {"a field name for a nickname", "/account/accounts/player01/nickname", "昵称"},
        {"a title other than the menu's", "/props/menus/15/title", "幸运转盘"},
    };
    for (const auto& f : faults) {
        Json state = base;
        ASSERT_TRUE(state.contains(Json::json_pointer(f.pointer))) << f.pointer;
        state[Json::json_pointer(f.pointer)] = f.value;
        EXPECT_FALSE(problemsOf(state).empty()) << f.fault;
    }
}

}  // namespace
