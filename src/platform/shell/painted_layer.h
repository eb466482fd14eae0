#pragma once
// The painted layer of the shell window: the view tree drawn by render/ over the real web views.
//
// Web views are engine widgets under this layer, so the layer paints the tree with holes where
// shown web views sit: windows up to the normal level are painted, the web views' frames are
// cleared, then windows above the normal level (alerts, toasts, status) are painted on top.
//
// Input follows the same rule (GTK's pick asks `contains`): a point goes to the layer only where
// the tree would take a touch there, and inside a web view's frame only when a window above the
// normal level takes it. Everywhere else the layer is not targetable and the page gets the click.
#include <cairo.h>
#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "platform/web/web_view.h"

namespace plat::shell {

// Frames (window points) of the web views shown on the stage.
using ShownFramesSource = std::function<std::vector<WebViewRect>()>;

// A new painted layer widget (floating reference).
GtkWidget* paintedLayerNew(ShownFramesSource frames);

// Paints the tree as the layer shows it, in screen points, over a clear surface.
void paintLayer(cairo_t* cr, const std::vector<WebViewRect>& holes);

// Whether the layer takes a pointer event at a point (screen points).
bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes);

// Whether any shown window would be painted or touched at all.
bool layerHasContent();

// Repaints the layer when the tree changed since its last frame (the layer also checks on every
// frame clock tick); updates whether it can be targeted.
void paintedLayerRefresh(GtkWidget* layer);

}  // namespace plat::shell
