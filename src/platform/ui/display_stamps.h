#pragma once
// Telling an unchanged part of the tree from one frame to the next (for painters that keep work
// between frames). Every visible change gets a stamp from one growing sequence, never reused.
#include <cstdint>

#include "platform/ui/view.h"

namespace plat {

// The stamp of a view's last visible change of its own: its look, its geometry, what it draws or
// its list of subviews (main thread).
std::uint64_t displayStamp(const View& view);
// The stamp of the last change tied to no one view (markDisplayChanged: window order, the screen,
// web views' places).
std::uint64_t untrackedDisplayStamp();
// Whether an owner (a view) now redraws on every frame: what it draws changes with no new stamp.
bool redrawsContinuously(const void* owner);

}  // namespace plat
