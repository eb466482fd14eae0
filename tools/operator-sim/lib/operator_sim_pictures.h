#pragma once
// The pictures the servers' image hosts serve besides item icons, rendered from the art sources
// into tools/operator-sim/pictures: GET /images/<name>.png for each file there (the pay sheet's
// wallet marks, the user centre's badges, game icons and guide covers).
#include <string>
#include <string_view>

#include "operator_sim.h"

namespace opsim {

// "/images/<name>.png"; the full address is baseURL() followed by it.
std::string picturePath(std::string_view name);
void installPictures(OperatorSim& sim);

// Serves the PNG file `file` at GET `path` of the image host, read when asked (404 when it is gone).
void servePng(OperatorSim& sim, const std::string& path, const std::string& file);

}  // namespace opsim
