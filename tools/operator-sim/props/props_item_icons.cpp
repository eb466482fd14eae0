#include "props_item_icons.h"

#include <fstream>
#include <iterator>

namespace opsim {

std::string itemIconPath(std::string_view kind) { return "/images/items/" + std::string(kind) + ".png"; }

void installItemIcons(OperatorSim& sim) {
    for (const char* kind : kItemIconKinds) {
        const std::string file = std::string(OPSIM_ITEM_ICONS_DIR) + "/" + kind + ".png";
        sim.route("images", "GET", "/items/" + std::string(kind) + ".png", [file](const SimRequest&, Json&) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return SimReply::text("no icon", "text/plain; charset=utf-8", 404);
            return SimReply::text(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
        });
    }
}

}  // namespace opsim
