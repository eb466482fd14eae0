/*
 * Turns each .png in the pictures directory into a GET route whose handler opens the file on
 * request.
 */
#include "operator_sim_pictures.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace opsim {

std::string picturePath(std::string_view name) { return "/images/" + std::string(name) + ".png"; }

void installPictures(OperatorSim& sim) {
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(OPSIM_PICTURES_DIR, ec)) {
        if (entry.path().extension() != ".png") continue;
        servePng(sim, "/" + entry.path().filename().string(), entry.path().string());
    }
}

void servePng(OperatorSim& sim, const std::string& path, const std::string& file) {
    // The handler keeps its own copy of the file path, since the caller's string ends with the
    // loop step.
    sim.route("images", "GET", path, [file](const SimRequest&, Json&) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return SimReply::text("no picture", "text/plain; charset=utf-8", 404);
        return SimReply::text(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
    });
}

}  // namespace opsim
