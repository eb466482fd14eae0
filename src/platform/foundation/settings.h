#pragma once
// Settings documents: resources/settings/<name>.json, with the members of
// $XDG_CONFIG_HOME/gameclient/settings/<name>.json (~/.config when unset) laid over it one by one.
#include <filesystem>
#include <string>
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

// Whether an address may serve as a server's base address: https, or plain http only to a
// loopback host (127.0.0.0/8, ::1, "localhost"; no user part), where the simulator runs.
bool isAllowedServerAddress(std::string_view address);
// The address when isAllowedServerAddress accepts it (or it is empty); otherwise the refusal is
// logged under `category` and the address is "", so requests fail without leaving the machine.
std::string allowedServerAddress(std::string address, std::string_view category);

}  // namespace plat
