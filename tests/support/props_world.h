#pragma once
// The props globals for one test: the scheduler and its menu opener, the countdowns, the window
// factory, the overlay, the session, the settings, the notification centre, the application and
// user defaults in a throwaway file, all fresh when the world is made and put back when it goes.
// Declare it as the fixture's last member, so it is made before SetUp installs the test's doubles
// and goes right after TearDown. (The façade's own instance is reset by its tests: the props core
// does not link it.)
#include <filesystem>
#include <optional>
#include <string>

#include "kit/json_transport.h"
#include "kit/overlay.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "platform/ui/application.h"
#include "props/core/countdown.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace test {

class PropsWorld {
public:
    PropsWorld() { restart(); }
    ~PropsWorld() {
        reset();
        plat::UserDefaults::resetForTesting();
    }
    PropsWorld(const PropsWorld&) = delete;
    PropsWorld& operator=(const PropsWorld&) = delete;

    // The props server at `baseURL` (the settings otherwise as shipped), through a session of its own.
    static void useServer(const std::string& baseURL, const std::string& sessionName) {
        auto settings = KXJHPropsSettings::load();
        settings.serverBaseURL = baseURL;
        KXJHPropsSettings::setForTesting(settings);
        KXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, sessionName));
        // The simulator answers every request unless a test makes it lose one (and then shortens the
        // time-out itself); the shipped 3 s on the real clock is more than a crowded machine promises.
        KXJHJsonTransport::setTimeoutForTesting(kAnswerPatience);
    }

    std::filesystem::path defaultsFile() const { return dir_.path() / "defaults.plist"; }

    // Everything fresh again, user defaults emptied too (a test that runs several cases in turn).
    void restart() {
        reset();
        plat::UserDefaults::resetForTesting();
        std::filesystem::remove(defaultsFile());
        plat::UserDefaults::resetForTesting(defaultsFile());
    }

    static void reset() {
        plat::Application::shared().resetForTesting();
        plat::NotificationCenter::defaultCenter().resetForTesting();
        KXJHCountdown::resetForTesting();
        KXJHTool::setMenuOpener(nullptr);
        KXJHTool::resetForTesting();
        KXJHOverlay::resetForTesting();
        KXJHPropsViewFactory::resetForTesting();
        KXJHNetworkManager::setSessionForTesting(nullptr);
        KXJHJsonTransport::setTimeoutForTesting(std::nullopt);
        KXJHPropsSettings::resetForTesting();
    }

private:
    TempDir dir_;
};

}  // namespace test
