#pragma once
// The view tree as the painted layer shows it over the real web views: its paint order, a frame of
// it, and which points it takes.
//
// Web views are engine widgets under the layer. The front-most shown web-view node (WebViewNode)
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

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "platform/web/web_view.h"

namespace plat::render {
class Frame;
}

namespace plat::shell {

// Paints the tree as the layer shows it, in screen points, over a clear surface.
void paintLayer(cairo_t* cr, const std::vector<WebViewRect>& holes);

// Whether the layer takes a pointer event at a point (screen points).
bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes);

// Whether any shown window would be painted or touched at all.
bool layerHasContent();

// ---- The parts the layer's canvas and page blur share (`windows` back to front) ----

bool aboveNormal(const Window& window);

// Where the front-most shown web-view node cuts the paint order: its window (index in the windows
// list) and the views painted after it there (later siblings of it and of each of its ancestors).
struct LayerCut {
    std::size_t window = 0;
    std::shared_ptr<WebViewNode> node;
    std::vector<const View*> after;
};
std::optional<LayerCut> frontMostNode(const std::vector<std::shared_ptr<Window>>& windows);

// The shown windows in the order the layer paints them, with or without a cut.
std::vector<const Window*> paintOrder(const std::vector<std::shared_ptr<Window>>& windows, bool cut);

// Puts the web views at their nodes.
void syncNodes(const std::vector<std::shared_ptr<Window>>& windows);

// The layer's frame as it is painted on `cr` (screen points), inside `frame`; with `repaint`, only
// there (the frame clips to it). The surface is cleared there first.
void paintLayerFrame(cairo_t* cr, const std::vector<WebViewRect>& holes,
                     const std::vector<std::shared_ptr<Window>>& windows, const cairo_region_t* repaint,
                     render::Frame& frame);

}  // namespace plat::shell
