#pragma once
// The phone's photo album on the desktop: pictures the program saves for the player go into the
// player's pictures folder. Only the shell knows that folder (the desktop's user directories), so
// it installs it; without it (tests, a headless run) there is no album and every save is refused.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/service_slot.h"

namespace plat {

using PicturesFolder = std::function<std::optional<std::filesystem::path>()>;
// The folder pictures are saved to; until the shell installs the desktop's, none.
ServiceSlot<PicturesFolder>& picturesFolderSlot();

// Saves one picture into the album: `draw` writes a PNG to the path it is handed (a hidden file in
// the folder), which then becomes "<name>-<local time>.png" there. The completion runs later on the
// main queue with the failure: no folder, a folder that is missing or cannot be written, or a
// failed drawing (nothing is left behind then). Main thread.
void writeImageToSavedPhotosAlbum(const std::string& name, const std::function<Status(const std::string& path)>& draw,
                                  std::function<void(Status)> completion);

}  // namespace plat
