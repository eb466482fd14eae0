#pragma once
// The account globals for one test: the two transports, the settings, the account store with its
// bundle folder and user defaults in a throwaway folder, the device profile, the animator and the
// application, all fresh when the world is made and put back when it goes. Declare it as the
// fixture's last member, so it is made before SetUp installs the test's settings and goes right
// after TearDown.
#include <filesystem>
#include <optional>

#include "account/core/account_session.h"
#include "account/core/account_settings.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/dwo_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "platform/foundation/device.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "support/temp_dir.h"

namespace test {

class AccountWorld {
public:
    AccountWorld() {
        reset();
        std::filesystem::create_directories(bundle());
        plat::UserDefaults::resetForTesting(defaultsFile());
        ShareVale::setBundleRootForTesting(bundle());
    }
    ~AccountWorld() {
        reset();
        ShareVale::setBundleRootForTesting(std::nullopt);
        plat::UserDefaults::resetForTesting();
    }
    AccountWorld(const AccountWorld&) = delete;
    AccountWorld& operator=(const AccountWorld&) = delete;

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path bundle() const { return root() / "bundle"; }
    std::filesystem::path defaultsFile() const { return root() / "defaults.plist"; }

    // The game's ids in the bundle, as a packaged game carries them (or one without an
    // application id).
    bool writeGameIds(bool withAppId = true) const {
        plat::Json ids = {{"DORVEL_GAMEID", "2002"}, {"DORVEL_AGENT", "AGENT9"}};
        if (withAppId) ids["DORVEL_APPID"] = "101";
        return plat::writePlistFile(bundle() / "TN.plist", ids, plat::PlistFormat::Xml).ok();
    }

    static void reset() {
        NetWorkManager::resetForTesting();
        DWOHlmNetTool::resetForTesting();
        DWONetTool::distroyInstance();
        AccountSettings::setCurrentForTesting(std::nullopt);
        ShareVale::distroyInstance();
        TNAccountSession::resetForTesting();
        plat::resetDeviceProfileForTesting();
        plat::Animator::shared().resetForTesting();
        plat::Application::shared().resetForTesting();
    }

private:
    TempDir dir_;
};

}  // namespace test
