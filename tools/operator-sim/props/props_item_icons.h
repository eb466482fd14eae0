#pragma once
// Item icons, as the image storage host serves them: GET /images/items/<kind>.png for the kinds
// below (PNGs rendered from the art sources into tools/operator-sim/items).
//
// An item's "icon" written in the state as a path on the simulator ("/images/items/coin.png") is
// answered as the simulator's full address, so the client fetches it over loopback like any icon.
#include <string>
#include <string_view>
#include <utility>

#include "operator_sim.h"

namespace opsim {

inline constexpr const char* kItemIconKinds[] = {"coin",     "gem",   "stone", "potion",
                                                 "fragment", "token", "chest", "ingot"};

// The icon kind of the items the demo world and the screens name, by what the item is; none for a
// name it does not know.
inline const char* itemIconKind(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kKinds[] = {
        {"金币", "coin"},         {"铜钱", "coin"},         {"银币", "coin"},         {"金币袋", "coin"},
        {"宝石", "gem"},          {"钻石", "gem"},          {"元宝", "ingot"},        {"强化石", "stone"},
        {"经验药水", "potion"},   {"经验丹", "potion"},     {"体力丹", "potion"},     {"体力", "potion"},
        {"神兵精华", "fragment"}, {"坐骑碎片", "fragment"}, {"神兵碎片", "fragment"}, {"招募令", "token"},
        {"至尊宝箱", "chest"},    {"宝箱", "chest"},
    };
    for (const auto& [item, kind] : kKinds) {
        if (item == name) return kind;
    }
    return nullptr;
}

// "/images/items/<kind>.png".
std::string itemIconPath(std::string_view kind);
void installItemIcons(OperatorSim& sim);

}  // namespace opsim
