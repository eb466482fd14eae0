#pragma once
// The painted layer of the shell window: a GTK widget over the real web views showing the view tree
// as layer_order.h lays it out (painted through a LayerCanvas, with the pages blurred under blur
// views), taking input where the tree is over them and refreshing itself when the tree changes.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/web/web_view.h"

namespace plat::shell {

// Frames (window points) of the web views shown on the stage.
using ShownFramesSource = std::function<std::vector<WebViewRect>()>;

// A new painted layer widget (floating reference). `pages` is the widget the web views sit in,
// at the layer's origin: blur views painted over a page blur what it shows.
GtkWidget* paintedLayerNew(ShownFramesSource frames, GtkWidget* pages = nullptr);

// Puts web views at their nodes, repaints the layer when the tree changed since its last frame and
// updates whether it can be targeted. The layer does this by itself once after every change of the
// tree (and on every frame only while something animates).
void paintedLayerRefresh(GtkWidget* layer);

// Runs before every refresh of the layer (the window follows its controllers' orientation there).
void paintedLayerSetBeforeRefresh(GtkWidget* layer, std::function<void()> beforeRefresh);

// How many frames the layers have painted (a frame clock's cycle may paint none of them).
std::uint64_t layerFramesPainted();

}  // namespace plat::shell
