#pragma once
// Which orientation the controllers on screen want, as the phone works it out: the front-most
// full-screen controller that prefers one has it while it is shown, and the screen turns only
// when every controller on it rotates. The shell turns its window by these answers.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/screen.h"

namespace plat {

class ViewController;

// A controller that prefers an orientation while it fills the screen (the platform's
// `preferredInterfaceOrientationForPresentation`) mixes this in.
class PrefersOrientation {
public:
    virtual ~PrefersOrientation() = default;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const = 0;
};

// Whether `vc` shows over its presenter, which stays on screen under it (alerts, over-full-screen,
// over-context and custom presentations).
bool presentsOver(const ViewController& vc);

// The controllers on screen, back to front: the root of the front-most shown window as large as
// the screen, the page each container shows, and what is presented (a full-screen presentation
// alone; one over its presenter together with what it covers).
std::vector<std::shared_ptr<ViewController>> frontControllers();
// The orientation the front-most of them that states one prefers (none: the player's own).
std::optional<InterfaceOrientation> preferredOrientationOfFrontControllers();
// Whether the player may turn the screen now: every controller on it rotates.
bool frontControllersAutorotate();

}  // namespace plat
