#pragma once
// Painting the view tree onto a Cairo context (the shell's drawing surface, or an image surface).
// Everything is drawn in points: the caller scales the context for the device
// (`cairo_scale(cr, 2, 2)` for a scale-2 surface). Call Application::layoutIfNeeded() first.
#include <cairo.h>

#include "platform/render/render.h"
#include "platform/ui/color.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat::render {

// Paints a view and its subviews with the view's bounds origin at the context's origin (the view's
// own position and transform in its superview are left out; its alpha, look and clipping are not).
void paintView(cairo_t* cr, const View& view);
// Paints a shown window where its frame puts it on the screen.
void paintWindow(cairo_t* cr, const Window& window);
// Paints every shown window back to front over `background`, in screen points.
void paintScreen(cairo_t* cr, const Color& background = Color::black());

}  // namespace plat::render
