#include "platform/shell/shared_memory_hold.h"

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#endif

namespace plat::shell {
namespace {

// An image of `width` x `height` device pixels in cairo's shared memory for `surface`'s display, or
// null where the surface is not on X11 or the display shares no memory. The caller destroys it.
cairo_surface_t* sharedMemoryImage(GdkSurface* surface, int width, int height) {
#ifdef GDK_WINDOWING_X11
    if (!surface || !GDK_IS_X11_SURFACE(surface) || width <= 0 || height <= 0) return nullptr;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    cairo_surface_t* window = cairo_xlib_surface_create(display, gdk_x11_surface_get_xid(surface),
                                                        DefaultVisual(display, DefaultScreen(display)), width, height);
    // An image like an X surface is cairo's shared memory when the display has it.
    cairo_surface_t* image = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_destroy(window);
    if (image && cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        image = nullptr;
    }
    return image;
#else
    (void)surface, (void)width, (void)height;
    return nullptr;
#endif
}

}  // namespace

SharedMemoryHold::~SharedMemoryHold() { drop(); }

void SharedMemoryHold::drop() {
    if (block_) cairo_surface_destroy(block_);
    block_ = nullptr;
    pixels_ = 0;
}

// The pool cairo makes for the block holds several such blocks, and GTK's frames take theirs from it.
void SharedMemoryHold::hold(GdkSurface* surface) {
    if (!surface) return;
    const int scale = gdk_surface_get_scale_factor(surface);
    const int w = gdk_surface_get_width(surface) * scale, h = gdk_surface_get_height(surface) * scale;
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h <= pixels_) return;
    drop();
    pixels_ = static_cast<long>(w) * h;
    block_ = sharedMemoryImage(surface, w, h);
}

}  // namespace plat::shell
