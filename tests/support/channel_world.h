#pragma once
// The channel's globals for one test: the core entity with its neighbours and presenters, the
// device code, the transport, the session, the settings, the overlay and the application, all
// fresh when the world is made and put back when it goes. Declare it as the fixture's last member,
// so it is made before SetUp installs the test's doubles and goes right after TearDown.
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/network_manager.h"
#include "channel/skxjh_tool.h"
#include "kit/overlay.h"
#include "platform/ui/application.h"

namespace test {

class ChannelWorld {
public:
    ChannelWorld() { reset(); }
    ~ChannelWorld() { reset(); }
    ChannelWorld(const ChannelWorld&) = delete;
    ChannelWorld& operator=(const ChannelWorld&) = delete;

    static void reset() {
        ZIRCoreEntity::resetForTesting();
        KXJHUUID::resetForTesting();
        SKXJHTool::setTransport(nullptr);
        KXJHOverlay::resetForTesting();
        SKXJHNetworkManager::setSessionForTesting(nullptr);
        SKXJHChannelSettings::resetForTesting();
        plat::Application::shared().resetForTesting();
    }
};

}  // namespace test
