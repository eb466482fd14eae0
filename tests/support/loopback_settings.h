#pragma once
// For tests that run the whole program against the simulator: the user's settings files that point
// every server part at it on loopback, and the sign-in code it last texted to a phone.
#include <filesystem>
#include <fstream>
#include <string>

#include "account_server.h"
#include "platform/foundation/json.h"
#include "support/operator_sim_fixture.h"

namespace test {

// Writes channel.json, props.json and account.json into <home>/config/gameclient/settings.
inline void writeLoopbackSettings(const std::filesystem::path& home, OperatorSimServer& sim) {
    const std::filesystem::path folder = home / "config/gameclient/settings";
    std::filesystem::create_directories(folder);
    auto write = [&folder](const char* name, const plat::Json& settings) {
        std::ofstream(folder / name) << plat::writeJsonCompact(settings);
    };
    write("channel.json", {{"serverBaseURL", sim.url("/channel")},
                           {"startPageURL", sim.url("/zone/kexo.php")},
                           {"noticeBaseURL", sim.url("/channel")},
                           {"privacyBaseURL", sim.url("/policy")},
                           {"walletIconLeftURL", sim.url("/images/wallet_wechat.png")},
                           {"walletIconRightURL", sim.url("/images/wallet_alipay.png")}});
    write("props.json", {{"serverBaseURL", sim.url("/props")}});
    write("account.json", {{"baseAddress", sim->baseURL("account") + std::string(opsim::kAccountBasePath)}});
}

// The code the simulator last texted to `phone`; empty when it sent none.
inline std::string sentSmsCode(OperatorSimServer& sim, const std::string& phone = "13800138000") {
    std::string code;
    sim->withState([&](plat::Json& state) {
        code = plat::stringAt(state, "account.smsCodes." + phone + ".code").value_or("");
        return 0;
    });
    return code;
}

}  // namespace test
