// The machine-name table of the account service's device model.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "account/core/deveice_platform.h"

namespace deveice_platform_test {

// Runs platformForMachine over a list of machine names, then checks that platform() gives the same
// result for the name uname reports. Most names must match completely, while anything starting
// with "iPhone3" maps to one model. A name with no entry comes back unchanged, the empty one
// included.
TEST(DeveicePlatform, MachineNamesToModelNames) {
    const struct {
        const char* machine;
        const char* model;
    } cases[] = {
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,3", "iPhone 4"},
        {"iPhone3", "iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone4,10", "iPhone4,10"},  // whole names only
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5"},
        {"iPhone5,3", "iPhone 5C"},
        {"iPhone5,4", "iPhone 5C"},
        {"iPhone5,5", "iPhone5,5"},
        {"iPhone6,1", "iPhone 5S"},
        {"iPhone6,2", "iPhone 5S"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone7,3", "iPhone7,3"},
        {"iPhone30,1", "iPhone 4"},  // "iPhone3" leads
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"aarch64", "aarch64"},
        {"x86_64_v2", "x86_64_v2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeveicePlatform::platformForMachine(c.machine), c.model) << c.machine;

    struct utsname name {};
    ASSERT_EQ(::uname(&name), 0);
    // The machine name depends on the computer running the test, so the expected model is computed
    // from it rather than written out.
    EXPECT_EQ(DeveicePlatform::platform(), DeveicePlatform::platformForMachine(name.machine));
}

}  // namespace deveice_platform_test
