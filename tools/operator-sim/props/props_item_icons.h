#pragma once
// Item icons, as the image storage host serves them: GET /images/items/<kind>.png for the kinds
// below (PNGs rendered from the art sources into tools/operator-sim/items).
//
// An item's "icon" written in the state as a path on the simulator ("/images/items/coin.png") is
// answered as the simulator's full address, so the client fetches it over loopback like any icon.
#include <string>
#include <string_view>

#include "operator_sim.h"

namespace opsim {

inline constexpr const char* kItemIconKinds[] = {"coin", "gem", "stone", "potion", "fragment", "token"};

// "/images/items/<kind>.png".
std::string itemIconPath(std::string_view kind);
void installItemIcons(OperatorSim& sim);

}  // namespace opsim
