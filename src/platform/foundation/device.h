#pragma once
// Facts about the device the client runs on (kernel, memory, boot time, file systems) and the
// device profile: the identity values a phone would report (device name, advertising identifier,
// tracking permission). The profile is plain data set at start-up by the shell or by tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"
#include "platform/foundation/result.h"

namespace plat {

// The identifier the platform reports when it withholds the real one.
inline constexpr std::string_view kZeroUUID = "00000000-0000-0000-0000-000000000000";

// Values as the platform numbers them.
enum class TrackingAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct DeviceProfile {
    std::string deviceName;  // user-visible name; empty means the host name
    std::string advertisingIdentifier{kZeroUUID};
    TrackingAuthorizationStatus trackingAuthorizationStatus = TrackingAuthorizationStatus::NotDetermined;
    bool advertisingTrackingEnabled = false;  // the older per-device switch
    std::string identifierForVendor{kZeroUUID};
};

void setDeviceProfile(DeviceProfile profile);
DeviceProfile deviceProfile();
void resetDeviceProfileForTesting();

// The profile's name, or the host name when the profile leaves it empty.
std::string deviceName();
// The profile's advertising identifier while tracking is authorised, else kZeroUUID.
std::string advertisingIdentifier();
TrackingAuthorizationStatus trackingAuthorizationStatus();

// uname's machine field ("x86_64", "aarch64").
std::string machineName();
// "x86", "arm", "x86_64" or "arm64" from the machine field; empty for anything else.
std::string cpuType();
// The hardware model the firmware reports (DMI product name or device-tree model); empty when
// the system does not say.
std::string hardwareModel();
// Installed physical memory in bytes.
std::uint64_t physicalMemory();

// When the kernel booted (stable for the whole uptime); nothing when it cannot be read.
struct BootTime {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
};
std::optional<BootTime> bootTime();

// Size of the file system holding `path`, and the bytes an unprivileged user may still write.
struct FileSystemSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};
Result<FileSystemSpace> fileSystemSpace(const std::string& path);
// $HOME, or the password database's entry when HOME is unset.
std::string homeDirectory();

// Creation (birth) and modification dates of a file; each is nothing when the file is missing or
// the file system does not record it. A relative path is resolved against the working directory.
struct FileDates {
    std::optional<Date> creation;
    std::optional<Date> modification;
};
FileDates fileDates(const std::string& path);

}  // namespace plat
