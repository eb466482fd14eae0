#pragma once
// The secure store: generic-password items, each named by a service and an account and holding
// bytes, kept by the desktop's Secret Service (the login keyring) in its default collection.
//
// Every call is synchronous and bounded by a time-out (a locked keyring that wants a prompt, or a
// service that does not answer, fails instead of hanging). Each call runs on a worker of its own
// that the caller gives up at the deadline, whatever the service or libsecret then does: a late
// result is dropped, and later calls are not held behind it. Without a Secret Service (no session
// bus, no daemon) every call fails: nothing is ever kept in clear elsewhere instead.
// Values are never logged.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace plat {

// Error codes of the secure store (Error::code).
enum class SecureStoreError : int {
    NotFound = 1,     // no such item (read, remove)
    Unavailable = 2,  // no session bus or no Secret Service, or earlier calls given up never ended
    Failed = 3,       // the service refused (locked collection, dismissed prompt, other errors)
    TimedOut = 4,     // no answer within the time-out
};

class SecureStore {
public:
    // The item's value, or an error (NotFound when there is none).
    static Result<std::vector<std::uint8_t>> read(std::string_view service, std::string_view account);
    static Result<std::string> readText(std::string_view service, std::string_view account);

    // Adds the item, or replaces the value of an existing one.
    static Status replace(std::string_view service, std::string_view account, std::span<const std::uint8_t> value);
    static Status replaceText(std::string_view service, std::string_view account, std::string_view value);

    // Deletes the item; NotFound when there was none.
    static Status remove(std::string_view service, std::string_view account);

    // Bound of each call (default 5 s).
    static void setTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds timeout();
    // Tests: run at the start of every call, on the calling thread; null for none.
    static void setCallHookForTesting(void (*hook)());
};

inline bool isSecureStoreError(const Error& error, SecureStoreError code) {
    return error.code == static_cast<int>(code);
}

}  // namespace plat
