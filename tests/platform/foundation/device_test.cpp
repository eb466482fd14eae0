/*
 * Checks device facts against what the system itself reports through uname, sysconf and
 * gethostname, and checks the values that come from an injectable DeviceProfile. The profile is
 * process-wide state, so the fixture resets it after each test, and one test's profile does not
 * leak into the next. Facts that differ between machines, such as boot time and disk space, are
 * tested by their properties instead of fixed values.
 */
#include "platform/foundation/device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace device_test {

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { plat::resetDeviceProfileForTesting(); }
};

TEST_F(DeviceTest, AdvertisingIdentifierOnlyWhileTrackingIsAuthorised) {
    EXPECT_EQ(plat::advertisingIdentifier(), plat::kZeroUUID);
    EXPECT_EQ(plat::trackingAuthorizationStatus(), plat::TrackingAuthorizationStatus::NotDetermined);

    plat::DeviceProfile profile;
    profile.advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    // The identifier is set in every round, so the zero UUID must come from the status alone.
    for (auto status : {plat::TrackingAuthorizationStatus::NotDetermined, plat::TrackingAuthorizationStatus::Restricted,
                        plat::TrackingAuthorizationStatus::Denied}) {
        profile.trackingAuthorizationStatus = status;
        plat::setDeviceProfile(profile);
        EXPECT_EQ(plat::advertisingIdentifier(), plat::kZeroUUID) << static_cast<int>(status);
    }
    profile.trackingAuthorizationStatus = plat::TrackingAuthorizationStatus::Authorized;
    plat::setDeviceProfile(profile);
    EXPECT_EQ(plat::advertisingIdentifier(), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    // Pins the number, which could shift if the enumerators were reordered.
    EXPECT_EQ(static_cast<int>(plat::trackingAuthorizationStatus()), 3);
    // The raw profile keeps what was set, whatever the permission.
    EXPECT_EQ(plat::deviceProfile().advertisingIdentifier, profile.advertisingIdentifier);
}

TEST_F(DeviceTest, DeviceNameFromProfileElseHostName) {
    // Zeroed and passed one byte short, so a host name that is cut off still ends in a NUL.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(plat::deviceName(), host);
    plat::DeviceProfile profile;
    profile.deviceName = "小明的手机";
    plat::setDeviceProfile(profile);
    EXPECT_EQ(plat::deviceName(), "小明的手机");
}

TEST_F(DeviceTest, KernelAndHardwareFacts) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(plat::machineName(), u.machine);
    const std::string machine = u.machine;
    // uname says aarch64 where cpuType says arm64, so the name is mapped, not passed through.
    if (machine == "x86_64") {
        EXPECT_EQ(plat::cpuType(), "x86_64");
    } else if (machine == "aarch64") {
        EXPECT_EQ(plat::cpuType(), "arm64");
    }

    // Both factors are widened first, since long may be 32 bits and the product would overflow.
    EXPECT_EQ(plat::physicalMemory(),
              static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)));

    // An empty model passes, but one that still carries a line end or NUL byte does not.
    const std::string model = plat::hardwareModel();
    EXPECT_EQ(model.find('\n'), std::string::npos);
    EXPECT_EQ(model.find('\0'), std::string::npos);
}

TEST_F(DeviceTest, BootTimeIsStableAndInThePast) {
    const auto first = plat::bootTime();
    ASSERT_TRUE(first.has_value());
    const auto second = plat::bootTime();
    ASSERT_TRUE(second.has_value());
    // Equality down to the microsecond guards against a time worked out afresh as now minus
    // uptime, which could wobble between calls.
    EXPECT_EQ(first->seconds, second->seconds);
    EXPECT_EQ(first->microseconds, second->microseconds);
    EXPECT_GT(first->seconds, 0);
    EXPECT_LE(first->seconds, plat::Date::fromTimePoint(std::chrono::system_clock::now()).unixSeconds());
}

TEST_F(DeviceTest, FileSystemSpace) {
    const auto space = plat::fileSystemSpace(std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(space.ok()) << space.error().message;
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->freeBytes, space->totalBytes);

    const auto missing = plat::fileSystemSpace("/no/such/folder/anywhere");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("/no/such/folder/anywhere"), std::string::npos);

    EXPECT_FALSE(plat::homeDirectory().empty());
}

TEST_F(DeviceTest, FileDatesOfRelativeAndMissingPaths) {
    // A writable array, because mkdtemp fills in the X's in place.
    char pattern[] = "/tmp/device-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "System/Library/CoreServices");
    // Access time first, then modification time; the half second shows that fractions are kept,
    // giving 1600000000500 ms.
    const timespec times[2] = {{1600000000, 0}, {1600000000, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "System/Library/CoreServices").c_str(), times, 0), 0);

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const plat::FileDates dates = plat::fileDates("System/Library/CoreServices");
    // The working directory is process-wide and is put back before the assertions, since a failed
    // ASSERT leaves the function at once.
    std::filesystem::current_path(previous);

    ASSERT_TRUE(dates.modification.has_value());
    EXPECT_EQ(dates.modification->unixMilliseconds(), 1600000000500);
    // Not every file system records a creation time.
    if (dates.creation) {
        EXPECT_GT(dates.creation->unixSeconds(), 1600000000);  // created just now
    }

    const plat::FileDates none = plat::fileDates((dir / "missing").string());
    EXPECT_FALSE(none.creation.has_value());
    EXPECT_FALSE(none.modification.has_value());
    std::filesystem::remove_all(dir);
}

}  // namespace device_test
