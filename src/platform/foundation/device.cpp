/*
 * Answers questions about the host through system calls, /proc, /sys and the user database, and
 * holds one process-wide profile of identity values. The profile is copied in and out under a
 * mutex, so each reader works on its own snapshot and no reference outlives the lock. Host facts
 * are read afresh on each call, and a failed query yields an empty, zero or missing value, an
 * Error or a fallback.
 */
#include "platform/foundation/device.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace plat {
namespace {

std::mutex g_profileMutex;
// Call only with g_profileMutex held, since the reference gives direct access to the shared
// object. The static is built on first use, so the profile exists even for a call made during
// static initialisation.
DeviceProfile& profileStorage() {
    static DeviceProfile profile;
    return profile;
}

std::string readFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // Device-tree strings end with NUL; DMI strings with a line break.
    while (!line.empty() && (line.back() == '\0' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

}  // namespace

void setDeviceProfile(DeviceProfile profile) {
    std::lock_guard lock(g_profileMutex);
    profileStorage() = std::move(profile);
}

DeviceProfile deviceProfile() {
    std::lock_guard lock(g_profileMutex);
    return profileStorage();
}

void resetDeviceProfileForTesting() { setDeviceProfile(DeviceProfile{}); }

std::string deviceName() {
    std::string name = deviceProfile().deviceName;
    if (!name.empty()) return name;
    // gethostname may leave a cut-off name without a NUL; the zeroed buffer and the withheld last
    // byte keep it terminated.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

std::string advertisingIdentifier() {
    // One snapshot serves both the check and the result, so a profile set in between cannot pair
    // one profile's permission with another's identifier.
    const DeviceProfile p = deviceProfile();
    if (p.trackingAuthorizationStatus != TrackingAuthorizationStatus::Authorized) return std::string(kZeroUUID);
    return p.advertisingIdentifier;
}

TrackingAuthorizationStatus trackingAuthorizationStatus() { return deviceProfile().trackingAuthorizationStatus; }

std::string machineName() {
    utsname u{};
    if (uname(&u) != 0) return {};
    return u.machine;
}

std::string cpuType() {
    const std::string m = machineName();
    if (m == "x86_64" || m == "amd64") return "x86_64";
    if (m == "aarch64" || m == "arm64") return "arm64";
    // Matches i386 to i686.
    if (m.size() == 4 && m[0] == 'i' && m.ends_with("86")) return "x86";
    // Must follow the exact "arm64" test, or that name would be reported as 32-bit; "armv7l" ends
    // up here.
    if (m.starts_with("arm")) return "arm";
    return {};
}

std::string hardwareModel() {
    for (const char* path :
         {"/sys/class/dmi/id/product_name", "/sys/firmware/devicetree/base/model", "/proc/device-tree/model"}) {
        std::string model = readFirstLine(path);
        if (!model.empty()) return model;
    }
    return {};
}

std::uint64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::optional<BootTime> bootTime() {
    // The kernel's own record: unlike "now minus uptime" it does not jitter between reads.
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("btime ", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::int64_t seconds = 0;
            // btime holds whole seconds, so the microseconds stay 0.
            if (fields >> seconds && seconds > 0) return BootTime{seconds, 0};
            break;
        }
    }
    return std::nullopt;
}

Result<FileSystemSpace> fileSystemSpace(const std::string& path) {
    struct statvfs st {};
    if (statvfs(path.c_str(), &st) != 0) {
        // Saved first, because building the message may itself change errno.
        const int err = errno;
        return Error{err, "statvfs " + path + ": " + std::strerror(err)};
    }
    // Both counts are in units of f_frsize, and widening first keeps the product in 64 bits.
    return FileSystemSpace{static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize,
                           static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize};
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

FileDates fileDates(const std::string& path) {
    struct statx st {};
    FileDates dates;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) return dates;
    auto toDate = [](const statx_timestamp& ts) {
        return Date::fromUnixMicroseconds(static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000);
    };
    // statx can succeed without filling every requested field; stx_mask tells which ones are real.
    if (st.stx_mask & STATX_BTIME) dates.creation = toDate(st.stx_btime);
    if (st.stx_mask & STATX_MTIME) dates.modification = toDate(st.stx_mtime);
    return dates;
}

}  // namespace plat
