#include "platform/foundation/dcheck.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/log.h"

namespace plat::detail {

void dcheckFailed(const char* file, int line, const char* condition, const char* message) {
    std::string text = std::string(file) + ":" + std::to_string(line) + ": check failed: " + condition;
    if (message) text += std::string(" (") + message + ")";
    // The log may have been told to keep quiet; the reason of an abort is always told.
    setLogToStderr(true);
    log(LogLevel::Error, "dcheck", text);
    std::abort();
}

}  // namespace plat::detail
