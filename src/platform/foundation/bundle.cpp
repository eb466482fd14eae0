/*
 * Turns resource names into paths under one root folder. A name is first reduced to plain relative
 * steps as text by safeRelative, then locate checks on disk that the result exists and, with links
 * resolved, still lies under the root. pathForResource joins the two and adds the fallback for a
 * leading ".bundle" step, and bundleNamed and plistResource build on it. The set of files already
 * reported is shared by all bundles and has its own mutex.
 */
#include "platform/foundation/bundle.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

#ifndef GAME_DEFAULT_RESOURCES_DIR
#define GAME_DEFAULT_RESOURCES_DIR "resources"
#endif

namespace plat {
namespace {

constexpr std::string_view kBundleSuffix = ".bundle";

// Callers read a configuration file that cannot be read as absent, on every use; the log names it
// once per run.
void reportUnreadableOnce(const std::filesystem::path& file, const std::string& problem) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> reported;
    {
        // The lock ends before the log call, so logging never runs under this mutex.
        std::lock_guard lock(mutex);
        if (!reported.insert(file).second) return;
    }
    logWarning("bundle", file.filename().string() + " cannot be read and is taken as absent (" + problem + ")");
}

// A relative path of plain steps: not absolute, no "..", no NUL.
std::optional<std::filesystem::path> safeRelative(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const std::filesystem::path path{std::string(name)};
    if (path.is_absolute() || path.has_root_path()) return std::nullopt;
    // Rebuilding drops "." and the empty step a trailing slash gives: "a/./b/" becomes "a/b". A
    // name of "." alone leaves nothing and is refused, so the root itself is not a resource.
    std::filesystem::path clean;
    for (const auto& step : path) {
        if (step == "..") return std::nullopt;
        if (step.empty() || step == ".") continue;
        clean /= step;
    }
    if (clean.empty()) return std::nullopt;
    return clean;
}

// Compares whole steps, so "/res2/x" is not within "/res" as a string prefix test would have it.
// Both paths must be canonical already.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

Bundle Bundle::mainBundle() {
    if (const char* dir = std::getenv("GAME_RESOURCES_DIR"); dir != nullptr && *dir != '\0') return Bundle(dir);
    return Bundle(GAME_DEFAULT_RESOURCES_DIR);
}

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> Bundle::locate(const std::filesystem::path& relative) const {
    std::error_code ec;
    const std::filesystem::path candidate = root_ / relative;
    if (!std::filesystem::exists(candidate, ec)) return std::nullopt;
    // Symbolic links may point anywhere; only what resolves inside the bundle counts.
    const auto realRoot = std::filesystem::canonical(root_, ec);
    if (ec) return std::nullopt;
    const auto realCandidate = std::filesystem::canonical(candidate, ec);
    if (ec || !isWithin(realCandidate, realRoot)) return std::nullopt;
    // The path goes back as spelled from root_, with its links unresolved.
    return candidate;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string full(name);
    if (!type.empty()) full.append(".").append(type);
    const auto relative = safeRelative(full);
    if (!relative) return std::nullopt;

    const std::string first = relative->begin()->string();
    // A lone "X.bundle" has no further step and gets no fallback, so bundleNamed finds nothing for
    // a missing bundle.
    const bool inResourceBundle = first.size() > kBundleSuffix.size() && first.ends_with(kBundleSuffix) &&
                                  std::next(relative->begin()) != relative->end();
    if (inResourceBundle && !locate(first)) {
        std::filesystem::path rest;
        for (auto step = std::next(relative->begin()); step != relative->end(); ++step)
            rest /= *step;
        return locate(rest);
    }
    return locate(*relative);
}

std::optional<Bundle> Bundle::bundleNamed(std::string_view name) const {
    const auto path = pathForResource(name, "bundle");
    std::error_code ec;
    if (!path || !std::filesystem::is_directory(*path, ec)) return std::nullopt;
    return Bundle(*path);
}

Result<Json> Bundle::plistResource(std::string_view name, std::string_view type) const {
    const std::string file = std::string(name) + (type.empty() ? "" : ".") + std::string(type);
    const auto path = pathForResource(name, type);
    Result<Json> value =
        path ? readPlistFile(*path) : Result<Json>(Error{ENOENT, "no resource " + file + " in " + root_.string()});
    // The key is built from the root and the name, since a missing resource has no located path to
    // report.
    if (!value) reportUnreadableOnce(root_ / file, value.error().message);
    return value;
}

}  // namespace plat
