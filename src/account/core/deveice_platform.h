#pragma once
// The model name the account service reports for the machine it runs on.
#include <string>
#include <string_view>

class DeveicePlatform {
public:
    // The model name of this machine's name (uname's machine field).
    static std::string platform();
    // The model name of a machine name: the handful of phone names the service knows, "Simulator"
    // for a desktop processor ("i386", "x86_64"); any other name as it is.
    static std::string platformForMachine(std::string_view machine);
};
