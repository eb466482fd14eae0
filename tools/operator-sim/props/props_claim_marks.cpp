#include "props_claim_marks.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace opsim {
namespace {

// The path whose claims take the rows of an activity; none for activities without such rows.
const char* claimPathOf(const std::string& menuId) {
    static const std::pair<const char*, const char*> paths[] = {
        {"3", "/getprop/privilege"},  {"4", "/getprop/privilege4"},    {"5", "/getprop/privilege5"},
        {"6", "/getprop/cumulative"}, {"8", "/getprop/online"},        {"10", "/getprop/holiday"},
        {"11", "/getprop/infinite"},  {"14", "/getprop/supportpower"},
    };
    for (const auto& [menu, path] : paths) {
        if (menuId == menu) return path;
    }
    return nullptr;
}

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

std::string claimKey(const std::string& player, const std::string& path, const std::string& menuId,
                     const std::string& goodId, const std::string& remarks) {
    return player + "|" + path + "|" + menuId + "|" + goodId + "|" + remarks;
}

void markClaimedRows(const std::string& menuId, Json& data, const std::string& player, const Json& taken) {
    const char* path = claimPathOf(menuId);
    Json* info = childOf(data, "menu_info");
    if (path == nullptr || info == nullptr || !taken.is_array()) return;
    auto claimed = [&](const std::string& goodId, const std::string& remarks) {
        const std::string key = claimKey(player, path, menuId, goodId, remarks);
        return std::any_of(taken.begin(), taken.end(),
                           [&](const Json& k) { return k.is_string() && k.get<std::string>() == key; });
    };

    if (menuId == "6") {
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
            eachOf(row, "pay_rules", [](Json& cell) {
                if (cell.is_object() && plat::asInt64(plat::findKey(cell, "is_open")) == 1) cell["is_get"] = 1;
            });
        });
    } else if (menuId == "10") {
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

}  // namespace opsim
