#pragma once
// The application delegate: holds the launch for 2.0 s, hands it to the channel core and forwards
// the application events to it. It owns the main window with the game page's controller.
#include <memory>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/window.h"

class AppDelegate final : public plat::ApplicationDelegate {
public:
    std::shared_ptr<plat::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<plat::Window> window) { window_ = std::move(window); }

    bool applicationDidFinishLaunchingWithOptions(plat::Application&, const plat::Json& options) override;
    // Not forwarded.
    void applicationWillResignActive(plat::Application&) override {}
    void applicationDidEnterBackground(plat::Application&) override;
    void applicationWillEnterForeground(plat::Application&) override;
    void applicationDidBecomeActive(plat::Application&) override;
    void applicationWillTerminate(plat::Application&) override;
    bool applicationOpenURLOptions(plat::Application&, const std::string& url, const plat::Json& options) override;
    bool applicationOpenURLSourceApplicationAnnotation(plat::Application&, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const plat::Json& annotation);
    bool applicationHandleOpenURL(plat::Application&, const std::string& url);

    // The launch screen's hold (2.0 s); tests of the running program shorten it.
    static void setLaunchHoldForTesting(double seconds);

private:
    std::shared_ptr<plat::Window> window_;
};
