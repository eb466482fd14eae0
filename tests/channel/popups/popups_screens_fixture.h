#pragma once
// The channel pop-ups' catalogue pictures: the simulator as the channel's server and picture host,
// a fresh game window (in the orientation asked for) for each picture, the toasts recorded and the
// recording web view.
#include <gtest/gtest.h>

#include "channel/channel_settings.h"
#include "channel/network_manager.h"
#include "kit/overlay.h"
#include "platform/net/url_session.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "support/channel_world.h"
#include "support/loopback_pictures.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"
#include "support/recording_web_view.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace popups_screens {

class PopupsScreensTest : public test::EnvTest {
protected:
    void SetUp() override {
        KXJHOverlay::install(toasts);
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "popups-screens"));
        SKXJHChannelSettings settings{sim.url("/channel"), sim.url("/zone/kexo.php"), kKey};
        settings.noticeBaseURL = sim.url("/channel");
        settings.walletIconLeftURL = sim.url("/images/wallet_wechat.png");
        settings.walletIconRightURL = sim.url("/images/wallet_alipay.png");
        SKXJHChannelSettings::setForTesting(settings);
        test::useLoopbackPictures();
        sim->withState([](opsim::Json& state) { state["channel"] = {{"signKey", kKey}}; });
    }
    void TearDown() override {
        plat::ImageLoader::shared().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    void screen(plat::InterfaceOrientation o) {
        plat::Application::shared().resetForTesting();
        test::ScreenCatalogue::useDeviceProfile(o);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->setBackgroundColor(plat::Color::rgb255(29, 53, 87));
        window->makeKeyAndVisible();
    }
    // Lets the pop-up spring in, then pictures it.
    void picture(const std::string& screenClass, const std::string& state, plat::InterfaceOrientation o) {
        env.advance(std::chrono::milliseconds(1200));
        ui.layout();
        test::ScreenCatalogue::write(screenClass, state, o);
    }

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
    test::OperatorSimServer sim;
    test::UiDriver ui;
    std::shared_ptr<test::RecordingOverlay> toasts = std::make_shared<test::RecordingOverlay>();
    test::RecordingWebViewFactory pages;  // the pay sheet's hidden page loads nothing
    std::shared_ptr<plat::Window> window;
    test::ChannelWorld world_;
};

}  // namespace popups_screens
