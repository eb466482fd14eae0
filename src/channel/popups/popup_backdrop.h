#pragma once
// The presentation every pop-up of the channel core shares: a full-window dimmed backdrop that
// takes taps and does nothing with them, the pop-up centred on the key window, layout numbers in
// design units scaled by the factor of the current status-bar orientation, and removal of
// backdrop and pop-up on the main queue.
#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

class KXJHPopupBackdrop {
public:
    // Whether the current status-bar orientation is a portrait one.
    static bool portrait();
    // A design-unit rectangle scaled by the current orientation's factor.
    static plat::Rect scaled(double x, double y, double width, double height);

    // Puts the backdrop over the key window, then `popup` with the scaled design size centred on
    // it. Answers the backdrop (to remove later), or null when there is no key window.
    static std::shared_ptr<plat::Button> present(const std::shared_ptr<plat::View>& popup, plat::Size designSize);
    // The backdrop alone over a window's bounds: black at alpha 0.3 holding a dark blur at 0.5.
    static std::shared_ptr<plat::Button> makeCover(const plat::Rect& bounds);

    // Removes the views from their superviews on a later turn of the main queue.
    static void dismiss(std::vector<std::shared_ptr<plat::View>> views);
};

// The pop-ups' layout shorthand for KXJHPopupBackdrop::scaled.
inline plat::Rect scaled(double x, double y, double width, double height) {
    return KXJHPopupBackdrop::scaled(x, y, width, height);
}
