#pragma once
// The channel core with doubles for its neighbours, for the fuzz targets of the page bridge and of
// the channel's replies: one per process (never destroyed; its folder goes at exit), with a fresh
// core and doubles for every input so no state carries over.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/skxjh_tool.h"
#include "kit/overlay.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "support/channel_doubles.h"
#include "support/test_env.h"

namespace fuzz {

class ChannelHarness {
public:
    ChannelHarness() {
        static const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("channel-fuzz-" + std::to_string(::getpid()));
        dir_ = dir;
        std::filesystem::create_directories(dir_);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        std::ofstream(dir_ / "KXJHPLIST.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>game_id</key><string>1001</string></dict></plist>";
        ::setenv("GAME_RESOURCES_DIR", dir_.c_str(), 1);
        plat::setLogToStderr(false);  // every input logs; the fuzzer's own report stays readable
        plat::UserDefaults::resetForTesting(dir_ / "defaults.plist");
        KXJHUUID::setDeviceCodeForTesting("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        SKXJHChannelSettings settings{"http://channel.test", "http://game.test/zone/kexo.php",
                                      "0123456789abcdef0123456789abcdef"};
        settings.noticeBaseURL = "http://notice.test";
        settings.privacyBaseURL = "http://policy.test";
        SKXJHChannelSettings::setForTesting(settings);
    }
    // A fresh core with fresh doubles.
    std::shared_ptr<ZIRCoreEntity> freshCore() {
        env.runUntilIdle();
        env.advance(std::chrono::seconds(5));  // past every guard of the last input
        ZIRCoreEntity::resetForTesting();
        transport = std::make_shared<test::FakeChannelTransport>();
        adapter = std::make_shared<test::RecordingLightChannel>();
        props = std::make_shared<test::RecordingPropsSDK>();
        host = std::make_shared<test::RecordingCoreHost>();
        overlay = std::make_shared<test::RecordingOverlay>();
        SKXJHTool::setTransport(transport);
        KXJHOverlay::install(overlay);
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(props);
        ZIRCoreEntity::setPayPresenter([](const std::string&, const std::string&, const std::string&,
                                          std::function<void(const std::string&)> done) { done("1"); });
        ZIRCoreEntity::setEnterGamePresenter([](const std::string&, auto) {});
        ZIRCoreEntity::setAgeNoticePresenter([](const plat::Json&) {});
        auto core = ZIRCoreEntity::sharedInstance();
        core->platform_id = "256";
        core->kxjh_setStartLoginListener(host);
        return core;
    }

    test::TestEnv env;
    std::shared_ptr<test::FakeChannelTransport> transport;
    std::shared_ptr<test::RecordingLightChannel> adapter;
    std::shared_ptr<test::RecordingPropsSDK> props;
    std::shared_ptr<test::RecordingCoreHost> host;
    std::shared_ptr<test::RecordingOverlay> overlay;

private:
    std::filesystem::path dir_;
};

}  // namespace fuzz
