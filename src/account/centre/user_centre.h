#pragma once
// What the user centre's pages share: the floating helper's show (installed by the sign-in
// screens, which own the helper), leaving the centre from a tab root, the system hand-off of
// addresses and the registration of the centre's scenes and nibs. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"

namespace TNUserCentre {

// The storyboard of the centre's scenes.
inline constexpr const char* kStoryboard = "TNSuTabBarVC";

// DWOHelperBtn.show: installed by the floating helper's owner; until then a logged no-op.
void installHelperShow(std::function<void()> show);
// Shows the floating helper again unless the player switched it off (ShareVale.isHideSuspend).
void showHelperUnlessHidden();
// A tab root's way out: its navigation controller is asked to dismiss, animated, and the
// completion shows the helper again unless it is switched off.
void closeFromPage(plat::ViewController& page);

// Hands an address to the system, only when it is http or https (anything else, or nothing,
// opens nothing and is logged without its query). Answers whether it was handed over.
bool openWithSystem(const std::optional<std::string>& address);

// A 25 × 25 bar button showing the account-bundle image, running `action` on touch up inside.
std::shared_ptr<plat::Button> barImageButton(std::string_view image, const char* accessibilityId,
                                             std::function<void()> action);

// Registers the centre's scenes ("TNSuTabBarVC"/"TNSuUserVC", "TNSuTabBarVC"/"TNSuWebVC") and
// its nibs ("TNSuBangView", "TNSuJieView", "TNSuForgetView") with DERIRScenes; safe to repeat.
void registerScenes();

// Pushes the account web page (scene "TNSuWebVC") titled `name` for `url`, animated, on the
// page's navigation controller; its back button pops it once the web history is used up.
void pushWebPage(plat::ViewController& page, const std::string& name, const std::string& url);

}  // namespace TNUserCentre
