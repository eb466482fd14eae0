#pragma once
// The screen catalogue: pictures of the client's screens for people to look at. Each picture is
// <build dir>/screens/<screen class>-<state>-<orientation>.png, painted at the device profile's
// scale (resources/device-profile.json) in the orientation asked for. Tests of the catalogue keep
// asserting on the view tree; the pictures are never compared.
//
//   for (auto o : test::ScreenCatalogue::orientations()) {
//       test::ScreenCatalogue::useDeviceProfile(o);   // screen size, scale, safe areas, turned
//       ... build the screen, advance the clock ...
//       test::ScreenCatalogue::write("DWOMessage", "one-line", o);
//   }
//
// Web views show their pages only where the test runs the real engine (test::CataloguePages):
// each picture then waits for the pages shown on the screen to load and paints them as the engine
// drew them. With the recording web view a web view shows its background only.
//
// Linking: platform_render (through game_test_support).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/screen.h"

namespace test {

class ScreenCatalogue {
public:
    // The orientations a turning screen is pictured in: portrait and landscape.
    static std::vector<plat::InterfaceOrientation> orientations();
    // "portrait" or "landscape".
    static std::string orientationName(plat::InterfaceOrientation orientation);
    // Installs the device profile of the resources, turned to `orientation` (the application's
    // windows follow the new screen bounds).
    static void useDeviceProfile(plat::InterfaceOrientation orientation);
    // The folder the pictures go to ($GAME_SCREENS_DIR, else the build folder's "screens").
    static std::string directory();
    // Lays out and paints every shown window into the catalogue; returns the file written (the
    // test fails when it cannot be written).
    static std::string write(const std::string& screenClass, const std::string& state,
                             plat::InterfaceOrientation orientation);

    // Runs the real web engine until `done()` holds; false (the test failed, naming `what`) when
    // it does not in time. Installed by test::CataloguePages; none: pages are not pictured.
    using EngineRunner = std::function<bool(const std::function<bool()>& done, const std::string& what)>;
    static void setEngineRunner(EngineRunner runner);
};

}  // namespace test
