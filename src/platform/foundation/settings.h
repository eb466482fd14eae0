#pragma once
// Settings documents: resources/settings/<name>.json, with the members of
// $XDG_CONFIG_HOME/gameclient/settings/<name>.json (~/.config when unset) laid over it one by one.
#include <filesystem>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace plat {

// The merged document. An error when the resource is missing or either file is not a JSON object;
// a missing user file is no error.
Result<Json> loadSettingsDocument(std::string_view name);

// Where the user's file for the document <name> lives.
std::filesystem::path settingsOverridePath(std::string_view name);

// A whole file read as a JSON object.
Result<Json> readJsonObjectFile(const std::filesystem::path& path);

}  // namespace plat
