#include "platform/ui/desktop_life_cycle.h"

#include "platform/ui/application.h"

namespace plat {

void DesktopLifeCycle::focusChanged(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (minimized_) return;
    if (focused) {
        leaving_ = false;
        application_.becomeActive();  // through the foreground when it was in the background
    } else if (leaving_) {
        leaving_ = false;
        application_.enterBackground();
    } else {
        application_.resignActive();
    }
}

void DesktopLifeCycle::minimizedChanged(bool minimized) {
    if (minimized == minimized_) return;
    minimized_ = minimized;
    leaving_ = false;
    if (minimized) {
        application_.enterBackground();
    } else {
        application_.enterForeground();
        if (focused_) application_.becomeActive();
    }
}

void DesktopLifeCycle::handedOff() {
    if (minimized_) return;
    if (focused_) {
        leaving_ = true;
    } else {
        // Already without focus (an address opened from a timer, say): it has left.
        application_.enterBackground();
    }
}

}  // namespace plat
