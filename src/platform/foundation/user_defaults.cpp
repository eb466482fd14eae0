/*
 * Keeps a dictionary of values in memory and mirrors it to one binary plist file. Construction and
 * resetForTesting fill values_ through loadLocked; the getters then read memory alone, while
 * setObject, removeObjectForKey and synchronize reach the disk through persistLocked. Both Locked
 * functions expect the caller to hold mutex_, which is not recursive. dirty_ marks a write still
 * owed, and blocked_ stops writing until the next load.
 */
#include "platform/foundation/user_defaults.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

namespace plat {
namespace {

constexpr std::string_view kLogCategory = "defaults";

std::filesystem::path homeFolder() {
    // An empty HOME counts as unset; the password database comes next and /tmp last, so there is
    // always some folder to build on.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// A free name "<file>.corrupt-<time>[-n]" next to the file.
std::filesystem::path asideName(const std::filesystem::path& file) {
    // The time is in whole seconds, so a second file set aside within one second needs the
    // counter: "defaults.plist.corrupt-1700000000", then the same name with "-1". Without it the
    // rename in loadLocked could replace the earlier copy.
    const std::string base = file.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Temporary files of writes that a crash interrupted ("<file>.tmp-XXXXXX"): never read, only removed.
void removeLeftoverTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // For "defaults.plist" the prefix has 19 characters, so only names of exactly 25 match.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults shared(defaultFilePath());
    return shared;
}

std::filesystem::path UserDefaults::defaultFilePath() {
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        data = xdg;
    } else {
        data = homeFolder() / ".local" / "share";
    }
    return data / "gameclient" / "defaults.plist";
}

void UserDefaults::resetForTesting(std::optional<std::filesystem::path> file) {
    UserDefaults& shared = standardUserDefaults();
    std::lock_guard lock(shared.mutex_);
    shared.file_ = file ? *file : defaultFilePath();
    // Clears values_ and dirty_ too, so changes that never reached the old file are dropped.
    shared.loadLocked();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    loadLocked();
}

void UserDefaults::loadLocked() {
    // Reset before reading, so the early return and the failures below all leave an empty store.
    values_ = Json::object();
    dirty_ = false;
    blocked_ = false;
    removeLeftoverTemporaries(file_);
    auto bytes = readWholeFile(file_);
    // No file, or a folder on the way is missing (or is a file): nothing stored yet.
    if (!bytes && (bytes.error().code == ENOENT || bytes.error().code == ENOTDIR)) return;
    std::string problem;
    if (!bytes) {
        problem = bytes.error().message;
    } else if (auto parsed = parsePlist(*bytes); !parsed) {
        problem = parsed.error().message;
    } else if (!parsed->is_object()) {
        problem = "the top level is not a dictionary";
    } else {
        values_ = std::move(*parsed);
        return;
    }
    const std::filesystem::path aside = asideName(file_);
    std::error_code ec;
    // The rename keeps the old bytes and frees the name, so the next write creates a new file
    // instead of replacing the unreadable one.
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // The unreadable file still holds the name, so persistLocked refuses to write until a
        // later load clears the flag.
        blocked_ = true;
        logError(kLogCategory, "unreadable defaults " + file_.string() + " (" + problem +
                                   ") could not be moved aside (" + ec.message() + "); changes stay in memory only");
    } else {
        logError(kLogCategory,
                 "unreadable defaults " + file_.string() + " (" + problem + ") moved to " + aside.string());
    }
}

Status UserDefaults::persistLocked() {
    if (blocked_) {
        // Keeps the change marked as unsaved, so synchronize returns the error instead of success.
        dirty_ = true;
        return Error{EPERM, "defaults file " + file_.string() + " is unreadable and kept as it is"};
    }
    auto bytes = writePlist(values_, PlistFormat::Binary);
    // The whole dictionary is encoded on each write; a failed encoding is handled like a failed
    // write and leaves dirty_ set.
    Status status = bytes ? writeFileAtomically(file_, *bytes) : Status(bytes.error());
    dirty_ = !status.ok();
    if (!status) logError(kLogCategory, "cannot write defaults: " + status.error().message);
    return status;
}

std::filesystem::path UserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

std::optional<Json> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Json* value = findKey(values_, key);
    if (value == nullptr) return std::nullopt;
    // Copied while the lock is held: a pointer into values_ could dangle once another thread
    // changes the store.
    return *value;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return asString(findKey(values_, key));
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // A stored 0 and a missing key look the same here; objectForKey tells them apart.
    return asInt64(findKey(values_, key)).value_or(0);
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return asDouble(findKey(values_, key)).value_or(0.0);
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return asBool(findKey(values_, key)).value_or(false);
}

std::optional<Json> UserDefaults::arrayForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Json* value = findKey(values_, key);
    if (value == nullptr || !value->is_array()) return std::nullopt;
    return *value;
}

std::optional<Json> UserDefaults::dictionaryForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Json* value = findKey(values_, key);
    if (value == nullptr || !value->is_object()) return std::nullopt;
    return *value;
}

Json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

Status UserDefaults::setObject(std::string_view key, Json value) {
    // Must come before the lock, because removeObjectForKey takes the same mutex and would
    // deadlock.
    if (value.is_null()) return removeObjectForKey(key);
    std::lock_guard lock(mutex_);
    // An equal value costs no write, unless an earlier write failed: then the call goes on and
    // retries it.
    if (const Json* current = findKey(values_, key); current != nullptr && *current == value && !dirty_) return {};
    // Refuse what has no plist form before anything changes.
    if (auto bytes = writePlist(value, PlistFormat::Binary); !bytes) return bytes.error();
    values_[std::string(key)] = std::move(value);
    return persistLocked();
}

Status UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Nothing to erase, but a write still owed is tried again.
    if (it == values_.end()) return dirty_ ? persistLocked() : Status{};
    values_.erase(it);
    return persistLocked();
}

Status UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return dirty_ ? persistLocked() : Status{};
}

}  // namespace plat
