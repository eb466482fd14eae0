#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in the same
// folder, is flushed to disk, renamed over the target and the folder is flushed too, so a crash
// leaves either the old file or the new one, never a torn one.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"

namespace plat {

// Error codes are errno values (ENOENT for a missing file).
Result<std::string> readWholeFile(const std::filesystem::path& path);

// Creates missing parent folders. New files are readable and writable by the owner only.
// Temporary files are named "<file name>.tmp-XXXXXX"; one left by a crash is never read back.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace plat
