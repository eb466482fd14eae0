/*
 * Turns a player's kept claim keys and paid goods into flags on the activity data passed in,
 * editing that JSON in place. One static table says, per menu, which path claims its rows and
 * which key holds its once-only ids, and both marking functions leave the data alone when the
 * table gives them nothing. Claims are matched by rebuilding the key a row's own claim would have
 * and looking for that exact text among the kept ones.
 */
#include "props_claim_marks.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace opsim {
namespace {

// Per activity, the path whose claims take its rows and the key of its once-only rows' ids (none
// where it has no such rows).
struct MenuRows {
    const char* menu;
    const char* claimPath;
    const char* boughtKey;
};
// The result points into a static table, so it stays valid after the call; null means the menu has
// no rows to mark.
const MenuRows* menuRowsOf(const std::string& menuId) {
    static const MenuRows table[] = {
        {"2", nullptr, "good_id"},
        {"3", "/getprop/privilege", nullptr},
        {"4", "/getprop/privilege4", "id"},
        {"5", "/getprop/privilege5", nullptr},
        {"6", "/getprop/cumulative", nullptr},
        {"7", nullptr, "good_id"},
        {"8", "/getprop/online", nullptr},
        {"10", "/getprop/holiday", nullptr},
        {"11", "/getprop/infinite", "id"},
        {"14", "/getprop/supportpower", "id"},
        {"18", nullptr, "id"},
    };
    for (const MenuRows& rows : table) {
        if (menuId == rows.menu) return &rows;
    }
    return nullptr;
}

const char* claimPathOf(const std::string& menuId) {
    const MenuRows* rows = menuRowsOf(menuId);
    return rows != nullptr ? rows->claimPath : nullptr;
}

// Looks before indexing because the non-const operator[] would add a missing key to the served
// data.
Json* childOf(Json& object, const char* key) {
    return object.is_object() && object.contains(key) ? &object[key] : nullptr;
}
// Calls `f` with each element of the array `key` of `object`, when there is one.
template <class F>
void eachOf(Json& object, const char* key, F f) {
    Json* value = childOf(object, key);
    if (value == nullptr || !value->is_array()) return;
    for (Json& element : *value)
        f(element);
}
// A row's id as the client sends it (a number in its text form); none when it has no usable one.
std::optional<std::string> idOf(const Json& row, const char* key) {
    return row.is_object() ? plat::asString(plat::findKey(row, key)) : std::nullopt;
}

}  // namespace

const char* boughtIdKey(const std::string& menuId) {
    const MenuRows* rows = menuRowsOf(menuId);
    return rows != nullptr ? rows->boughtKey : nullptr;
}

std::string claimKey(const std::string& player, const std::string& path, const std::string& menuId,
                     const std::string& goodId, const std::string& remarks) {
    // Player P taking good 12 with remarks 3 in menu "6" gives "P|/getprop/cumulative|6|12|3".
    // Changing the order or separator would stop keys already kept in the state from matching.
    return player + "|" + path + "|" + menuId + "|" + goodId + "|" + remarks;
}

void markClaimedRows(const std::string& menuId, Json& data, const std::string& player, const Json& taken) {
    const char* path = claimPathOf(menuId);
    Json* info = childOf(data, "menu_info");
    // Menus "2", "7" and "18" stop here: their rows can be bought but have no claim path.
    if (path == nullptr || info == nullptr || !taken.is_array()) return;
    auto claimed = [&](const std::string& goodId, const std::string& remarks) {
        const std::string key = claimKey(player, path, menuId, goodId, remarks);
        // The type is tested first because get<std::string>() throws on an element that is not
        // text.
        return std::any_of(taken.begin(), taken.end(),
                           [&](const Json& k) { return k.is_string() && k.get<std::string>() == key; });
    };

    if (menuId == "6") {
        // The inner row gives the good and the outer tier the remarks, so row 12 in tier 3 is
        // looked up as good 12, remarks 3. A tier without a usable id is skipped with all its
        // rows.
        eachOf(*info, "list", [&](Json& tier) {
            const auto tierId = idOf(tier, "id");
            if (!tierId) return;
            eachOf(tier, "list", [&](Json& row) {
                const auto rowId = idOf(row, "full_id");
                if (rowId && claimed(*rowId, *tierId)) row["is_get"] = 1;
            });
        });
    } else if (menuId == "8") {
        eachOf(*info, "list", [&](Json& row) {
            const auto rowId = idOf(row, "tid");
            if (!rowId || !claimed(*rowId, *rowId)) return;
            // With "is_open" 1, 1, 0 the first two cells are marked and the third keeps its state,
            // although one key covers the whole row.
            eachOf(row, "pay_rules", [](Json& cell) {
                if (cell.is_object() && plat::asInt64(plat::findKey(cell, "is_open")) == 1) cell["is_get"] = 1;
            });
        });
    } else if (menuId == "10") {
        // Here "list" is a single object, not an array, so it is read directly; in any other shape
        // it yields no id and nothing is marked.
        Json* holiday = childOf(*info, "list");
        const auto holidayId = holiday != nullptr ? idOf(*holiday, "id") : std::nullopt;
        if (!holidayId) return;
        eachOf(*holiday, "prop_list", [&](Json& tier) {
            const auto tierId = idOf(tier, "id");
            if (tierId && claimed(*holidayId, *tierId)) tier["is_get"] = 1;
        });
    } else {
        // Privilege, cabinet and sponsor tiers: the claim names the tier twice.
        const char* flag = menuId == "11" || menuId == "14" ? "prop_get" : "is_get";
        eachOf(*info, "list", [&](Json& tier) {
            const auto tierId = idOf(tier, "id");
            if (tierId && claimed(*tierId, *tierId)) tier[flag] = 1;
        });
    }
}

void markBoughtRows(const std::string& menuId, Json& data, const std::set<std::string>& goods) {
    const char* key = boughtIdKey(menuId);
    Json* info = childOf(data, "menu_info");
    if (key == nullptr || info == nullptr || goods.empty()) return;
    eachOf(*info, "list", [&](Json& row) {
        const auto rowId = idOf(row, key);
        // Only ever sets the flag, so a row already stored as bought stays bought when its id is
        // not among the goods.
        if (rowId && goods.contains(*rowId)) row["is_buy"] = 1;
    });
}

}  // namespace opsim
