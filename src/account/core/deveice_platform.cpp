#include "account/core/deveice_platform.h"

#include <sys/utsname.h>

#include <array>

std::string DeveicePlatform::platform() {
    struct utsname name {};
    if (::uname(&name) != 0) return {};
    return platformForMachine(name.machine);
}

std::string DeveicePlatform::platformForMachine(std::string_view machine) {
    struct Entry {
        std::string_view name;
        bool prefix;  // the name only has to begin with it
        std::string_view model;
    };
    static constexpr std::array<Entry, 11> kTable{{
        {"iPhone3", true, "iPhone 4"},
        {"iPhone4,1", false, "iPhone 4S"},
        {"iPhone5,1", false, "iPhone 5"},
        {"iPhone5,2", false, "iPhone 5"},
        {"iPhone5,3", false, "iPhone 5C"},
        {"iPhone5,4", false, "iPhone 5C"},
        {"iPhone6", true, "iPhone 5S"},
        {"iPhone7,1", false, "iPhone 6 Plus"},
        {"iPhone7,2", false, "iPhone 6"},
        {"i386", false, "Simulator"},
        {"x86_64", false, "Simulator"},
    }};
    for (const auto& entry : kTable) {
        if (entry.prefix ? machine.starts_with(entry.name) : machine == entry.name) return std::string(entry.model);
    }
    return std::string(machine);
}
