/*
 * Builds icon paths and registers a PNG route per kind; the route is given without the "/images"
 * that itemIconPath adds.
 */
#include "props_item_icons.h"

#include "operator_sim_pictures.h"

namespace opsim {

std::string itemIconPath(std::string_view kind) { return "/images/items/" + std::string(kind) + ".png"; }

void installItemIcons(OperatorSim& sim) {
    for (const char* kind : kItemIconKinds) {
        servePng(sim, "/items/" + std::string(kind) + ".png", std::string(OPSIM_ITEM_ICONS_DIR) + "/" + kind + ".png");
    }
}

}  // namespace opsim
