#pragma once
// The painted layer of the shell window: the view tree drawn by render/ over the real web views.
//
// Web views are engine widgets under this layer. The front-most shown web-view node (WebViewNode)
// cuts the tree's paint order: what comes before it is painted and then cleared where any shown web
// view sits; what comes after it (later siblings of it and of its ancestors, later windows) is
// painted over the web views. Without nodes, windows above the normal level are the only ones over
// the web views.
//
// Input follows the same rule (GTK's pick asks `contains`): a point goes to the layer only where
// the tree would take a touch there and, over a web view, only where what takes it is painted over
// the page; a touch the tree gives to a node goes to the page. Everywhere else the layer is not
// targetable and the page gets the click.
#include <cairo.h>
#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "platform/web/web_view.h"

namespace plat::shell {

// Frames (window points) of the web views shown on the stage.
using ShownFramesSource = std::function<std::vector<WebViewRect>()>;

// A new painted layer widget (floating reference). `pages` is the widget the web views sit in,
// at the layer's origin: blur views painted over a page blur what it shows.
GtkWidget* paintedLayerNew(ShownFramesSource frames, GtkWidget* pages = nullptr);

// A blur view painted over the web views: its screen bounding box and the alpha it is seen with.
struct PageBlur {
    WebViewRect frame;
    double alpha = 1;
};
// The blur views the layer paints over shown web views (screen points), back to front.
std::vector<PageBlur> blursOverPages(const std::vector<WebViewRect>& holes);

// Paints the tree as the layer shows it, in screen points, over a clear surface.
void paintLayer(cairo_t* cr, const std::vector<WebViewRect>& holes);

// Whether the layer takes a pointer event at a point (screen points).
bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes);

// Whether any shown window would be painted or touched at all.
bool layerHasContent();

// Puts web views at their nodes, repaints the layer when the tree changed since its last frame and
// updates whether it can be targeted. The layer does this by itself once after every change of the
// tree (and on every frame only while something animates).
void paintedLayerRefresh(GtkWidget* layer);

// Runs before every refresh of the layer (the window follows its controllers' orientation there).
void paintedLayerSetBeforeRefresh(GtkWidget* layer, std::function<void()> beforeRefresh);

}  // namespace plat::shell
