#pragma once
// For what drives the running program from outside (the shell's test channel): whether its screen
// still moves. Kept apart from animation.h, which most of the interface includes.
#include <cstddef>

namespace plat {

// View and keyed layer animations in flight that end by themselves (endless ones left out): a
// screen stands still when this is 0. Main thread.
std::size_t endingAnimationCount();

}  // namespace plat
