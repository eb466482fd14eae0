#pragma once
// A block of cairo's shared memory with the X server, held so that the pool it lies in outlives the
// frames drawn beside it (apart from the painted layer: X11's headers define names it uses).
#include <cairo.h>
#include <gdk/gdk.h>

namespace plat::shell {

// An image of `width` x `height` device pixels in cairo's shared memory for `surface`'s display, or
// null where the surface is not on X11 or the display shares no memory. The caller destroys it.
cairo_surface_t* sharedMemoryImage(GdkSurface* surface, int width, int height);

}  // namespace plat::shell
