/*
 * Filters each line by level, sends it to syslog and, while the echo is on, writes it to standard
 * error as well. The threshold and the echo switch are process-wide atomics, so they can change
 * while other threads are logging. The syslog connection is opened by the first line that passes
 * the threshold, with no set-up call needed. addressForLog uses none of this state and only cuts
 * text.
 */
#include "platform/foundation/log.h"

#include <syslog.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace plat {
namespace {

// Relaxed access is enough for both settings, since no other data is published through them.
std::atomic<int> g_threshold{static_cast<int>(LogLevel::Info)};
std::atomic<bool> g_stderr{true};
std::once_flag g_openOnce;

int syslogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return LOG_DEBUG;
        case LogLevel::Info:
            return LOG_INFO;
        case LogLevel::Warning:
            return LOG_WARNING;
        case LogLevel::Error:
            return LOG_ERR;
    }
    return LOG_INFO;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace

void log(LogLevel level, std::string_view category, std::string_view message) {
    if (static_cast<int>(level) < g_threshold.load(std::memory_order_relaxed)) return;
    std::call_once(g_openOnce, [] { openlog("gameclient", LOG_PID | LOG_NDELAY, LOG_USER); });
    const int cat = static_cast<int>(category.size());
    const int len = static_cast<int>(message.size());
    // The views need not end in NUL, hence the explicit lengths. Passing the message as an
    // argument keeps a "%" in it literal.
    syslog(syslogPriority(level), "[%.*s] %.*s", cat, category.data(), len, message.data());
    if (g_stderr.load(std::memory_order_relaxed)) {
        std::string line;
        // The 16 extra bytes cover the longest level name (7), the brackets and spaces (4) and the
        // line break (1).
        line.reserve(category.size() + message.size() + 16);
        line.append(levelName(level)).append(" [").append(category).append("] ").append(message).push_back('\n');
        // One call per line keeps lines from different threads from mixing, since stdio locks the
        // stream for each call.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void setLogThreshold(LogLevel level) { g_threshold.store(static_cast<int>(level), std::memory_order_relaxed); }
void setLogToStderr(bool enabled) { g_stderr.store(enabled, std::memory_order_relaxed); }

std::string addressForLog(std::string_view url) {
    // The query and fragment go first, so a "/", "@" or "://" inside them cannot be taken for part
    // of the address.
    const std::string_view withoutQuery = url.substr(0, url.find_first_of("?#"));
    const std::size_t sep = withoutQuery.find("://");
    if (sep == std::string_view::npos) return std::string(withoutQuery);
    const std::size_t authorityStart = sep + 3;
    // Without a path, find gives npos, which min turns into the end of the text.
    const std::size_t pathStart = std::min(withoutQuery.find('/', authorityStart), withoutQuery.size());
    std::string_view authority = withoutQuery.substr(authorityStart, pathStart - authorityStart);
    // The last "@" ends the user part, as a password may contain one: "u:p@q@host:80" gives
    // "host:80".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string out(withoutQuery.substr(0, authorityStart));
    out += authority;
    out += withoutQuery.substr(pathStart);
    return out;
}

}  // namespace plat
