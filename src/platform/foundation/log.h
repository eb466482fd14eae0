#pragma once
// The system log: every line goes to syslog and to standard error. Secrets are never passed here.
#include <string>
#include <string_view>

namespace plat {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line tagged with a category ("net", "channel", ...).
void log(LogLevel level, std::string_view category, std::string_view message);

inline void logInfo(std::string_view category, std::string_view message) { log(LogLevel::Info, category, message); }
inline void logWarning(std::string_view category, std::string_view message) {
    log(LogLevel::Warning, category, message);
}
inline void logError(std::string_view category, std::string_view message) { log(LogLevel::Error, category, message); }

// An address as it may be logged: scheme, host (with port) and path. The query, the fragment and
// any user name or password are left out, since a signed address carries its token or signature
// there ("weixin://wap/pay?prepayid=..&sign=.." gives "weixin://wap/pay").
std::string addressForLog(std::string_view url);

// Lines below this level are dropped (default Info; tests may lower or raise it).
void setLogThreshold(LogLevel level);
// Standard-error echo on or off (on by default); syslog always receives the line.
void setLogToStderr(bool enabled);

}  // namespace plat
