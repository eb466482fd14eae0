#pragma once
// A block of cairo's shared memory with the X server held as big as the window, so that the pool it
// lies in outlives each frame: GTK's cairo drawing takes a window-sized block of shared memory every
// frame, and a pool with nothing left in it is given back, so every frame faulted in fresh pages.
// Held beside the blocks GTK's frames take, it keeps them on the same pages each time. (A file of
// its own, compiled apart: X11's headers define names the rest of the shell uses.)
#include <cairo.h>
#include <gdk/gdk.h>

namespace plat::shell {

class SharedMemoryHold {
public:
    SharedMemoryHold() = default;
    ~SharedMemoryHold();
    SharedMemoryHold(const SharedMemoryHold&) = delete;
    SharedMemoryHold& operator=(const SharedMemoryHold&) = delete;
    // Holds a block as big as `surface` (device pixels) unless a block as big is held already. Hold
    // one only where GTK draws the surface with cairo; nothing is held for a null surface, one not on
    // X11, or a display that shares no memory.
    void hold(GdkSurface* surface);

private:
    void drop();

    cairo_surface_t* block_ = nullptr;
    long pixels_ = 0;
};

}  // namespace plat::shell
