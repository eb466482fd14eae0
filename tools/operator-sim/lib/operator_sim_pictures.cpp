#include "operator_sim_pictures.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace opsim {

std::string picturePath(std::string_view name) { return "/images/" + std::string(name) + ".png"; }

void installPictures(OperatorSim& sim) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(OPSIM_PICTURES_DIR, ec)) {
        if (entry.path().extension() != ".png") continue;
        const std::string file = entry.path().string();
        sim.route("images", "GET", "/" + entry.path().filename().string(), [file](const SimRequest&, Json&) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return SimReply::text("no picture", "text/plain; charset=utf-8", 404);
            return SimReply::text(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
        });
    }
}

}  // namespace opsim
