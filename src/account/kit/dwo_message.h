#pragma once
// DWOMessage: the account screens' toast, and DWOWindowManager.topWindow, the window it goes on.
// Toasts are not queued: each call adds its own box, and boxes shown together overlap. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

class DWOWindowManager {
public:
    // The front-most full-screen window: the key window when it is screen-sized, shown and
    // opaque; else the front-most such window; else the key window (null when there is none).
    static std::shared_ptr<plat::Window> topWindow();
};

class DWOMessage {
public:
    // Box geometry and timing.
    static constexpr double kFontSize = 16;
    static constexpr double kPadding = 10;
    static constexpr double kSideMargin = 20;  // the label is at most the view's width - 2 × this
    static constexpr double kCornerRadius = 5;
    static constexpr double kFadeDelay = 0.3;
    static constexpr double kFadeDuration = 2.0;
    // Tells the box apart in a view tree.
    static constexpr const char* kAccessibilityId = "DWOMessage.box";

    // A black box with the text in white bold 16 pt, horizontally centred two thirds of the way
    // down the view's free height, fading out after 0.3 s over 2 s, then removed. Nothing for a
    // missing or empty text or a missing view. Returns the box (null when none was shown).
    static std::shared_ptr<plat::View> showMessage(const std::optional<std::string>& text,
                                                   const std::shared_ptr<plat::View>& superView);
    // The same on DWOWindowManager::topWindow().
    static std::shared_ptr<plat::View> showMessage(const std::optional<std::string>& text);
    // The one-line width of the text in the system font of `fontSize` (13 when not positive),
    // within the height (0, no limit, when not positive); a missing or empty text measures "无".
    static double getWidthWithText(const std::optional<std::string>& text, double height, double fontSize);
};
