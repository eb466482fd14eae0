#pragma once
// User defaults: the platform's small persistent key-value store. Values are Json (texts,
// numbers, booleans, arrays and dictionaries; no null) kept in one binary plist file.
//
// Every change is written through at once, synchronously and atomically (temporary file, fsync,
// rename, fsync of the folder): a crash leaves the previous or the new file, never a torn one,
// and a temporary file left by a crash is never read (loading removes it). One store object per
// file: two objects writing the same file at once would each replace the other's changes. A file that cannot be read or
// parsed is moved aside as "<file>.corrupt-<unix time>" and reported through the log; the store then starts empty and
// never writes over it. Thread-safe: every call takes one lock.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace plat {

class UserDefaults {
public:
    // The process's store at defaultFilePath(), loaded on first use.
    static UserDefaults& standardUserDefaults();
    // "$XDG_DATA_HOME/gameclient/defaults.plist", or under ~/.local/share when XDG_DATA_HOME is
    // unset or not absolute.
    static std::filesystem::path defaultFilePath();
    // Points the standard store at another file (nothing: back to defaultFilePath()) and loads
    // it afresh. References to the standard store stay valid.
    static void resetForTesting(std::optional<std::filesystem::path> file = std::nullopt);

    // Loads the file now; a missing file is an empty store.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::filesystem::path filePath() const;

    // The stored value; nothing when absent.
    std::optional<Json> objectForKey(std::string_view key) const;
    // A text, or a number or boolean in its "%@" form; nothing otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // A number, or a numeric text (json.h's conversions); 0 / 0.0 / false otherwise.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    // The array (dictionary) stored under the key; nothing when absent or of another kind.
    std::optional<Json> arrayForKey(std::string_view key) const;
    std::optional<Json> dictionaryForKey(std::string_view key) const;
    // Every stored value, as one object.
    Json dictionaryRepresentation() const;

    // Stores the value and writes the file. Null removes the key. A value that holds null
    // anywhere (no plist form) is refused and nothing changes. When the file cannot be written
    // the value is still kept in memory, the error is returned and logged, and the next write
    // (or synchronize) tries again.
    Status setObject(std::string_view key, Json value);
    Status removeObjectForKey(std::string_view key);
    // Writes the file again if the last write failed; success when the file is current.
    Status synchronize();

private:
    void loadLocked();
    Status persistLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    Json values_ = Json::object();
    bool dirty_ = false;    // memory is ahead of the file
    bool blocked_ = false;  // an unreadable file could not be moved aside: never write over it
};

}  // namespace plat
