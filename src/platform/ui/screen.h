#pragma once
// The screen of the emulated phone. Everything comes
// from the interface profile (screen size, scale, safe areas, status-bar orientation, system
// version), which the shell loads from resources/device-profile.json and tests set directly.
#include <string>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"
#include "platform/ui/geometry.h"

namespace plat {

// The platform's interface orientations, with its numbers (3 and 4 are the landscape ones).
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};
bool isLandscape(InterfaceOrientation o);
bool isPortrait(InterfaceOrientation o);

// Orientation masks (1 << orientation).
namespace orientation_mask {
inline constexpr unsigned Portrait = 1u << 1;
inline constexpr unsigned PortraitUpsideDown = 1u << 2;
inline constexpr unsigned LandscapeRight = 1u << 3;
inline constexpr unsigned LandscapeLeft = 1u << 4;
inline constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
inline constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;
inline constexpr unsigned AllButUpsideDown = Portrait | Landscape;
}  // namespace orientation_mask
inline unsigned maskOf(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }

// The interface side of the device profile.
struct InterfaceProfile {
    Size portraitSize{375, 667};   // screen size in points, held upright
    double scale = 2;              // pixels per point
    EdgeInsets safeAreaPortrait;   // window safe-area insets when upright
    EdgeInsets safeAreaLandscape;  // and when turned
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    std::string systemVersion = "14.0";

    // Reads the "screen" member of a device profile document:
    //   {"screen": {"width": 375, "height": 812, "scale": 3, "orientation": "landscapeRight",
    //    "safeArea": {"portrait": [44, 0, 34, 0], "landscape": [0, 44, 21, 44]},
    //    "systemVersion": "14.4"}}
    // Orientation names: portrait, portraitUpsideDown, landscapeLeft, landscapeRight (or 1..4).
    // Members left out keep their defaults; a malformed member is an error.
    static Result<InterfaceProfile> fromJson(const Json& document);
    static Result<InterfaceProfile> load(const std::string& path);

    friend bool operator==(const InterfaceProfile&, const InterfaceProfile&) = default;
};

class Screen {
public:
    static Screen& main();

    // Bounds in points for the current status-bar orientation (width > height in landscape).
    Rect bounds() const;
    double scale() const { return profile_.scale; }
    // Safe-area insets of a full-screen window in the current orientation.
    EdgeInsets safeAreaInsets() const;
    const InterfaceProfile& profile() const { return profile_; }

private:
    friend class Application;
    InterfaceProfile profile_;
};

// Installs a profile: screen, orientation and system version. Full-screen windows follow the new
// screen bounds. Equivalent to Application::setInterfaceProfile.
void setInterfaceProfile(const InterfaceProfile& profile);
const InterfaceProfile& interfaceProfile();
// The system version ("14.4") and its major number.
const std::string& systemVersion();
int systemMajorVersion();

}  // namespace plat
