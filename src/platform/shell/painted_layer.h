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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/web/web_view.h"

namespace plat::render {
class ChangedRegion;
}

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

// The layer's pixels kept from frame to frame: each frame paints again only the region that changed
// since the last one (the whole surface on the first frame, a new size or scale, moved web views, or
// when most of it changed), then copies the surface onto `cr`; while frame after frame changes most
// of it, frames are painted straight onto `cr`. The pixels are those of paintLayer. On screen the
// surface goes to GTK as tiles, each a node that stays the same object while its pixels do, so
// GTK redraws and copies to the display only the tiles that changed. A frame painted straight
// covers only the band of tiles changed since the surface was last painted; the tiles outside it
// stay the same nodes (a scrolled list under a still title changes no tile of the title).
class LayerCanvas {
public:
    LayerCanvas();
    ~LayerCanvas();
    LayerCanvas(const LayerCanvas&) = delete;
    LayerCanvas& operator=(const LayerCanvas&) = delete;
    // Paints a frame of `width` x `height` points at a whole-number `scale` onto `cr` (points).
    void draw(cairo_t* cr, int width, int height, int scale, const std::vector<WebViewRect>& holes);
    // The same frame appended to a widget's snapshot (points) as the surface's tiles.
    void snapshot(GtkSnapshot* snapshot, int width, int height, int scale, const std::vector<WebViewRect>& holes);
    // Paints what changed into the kept surface before a frame is asked for, when the surface holds
    // the last frame at this size and scale: false when no pixel of it changed (a label given its
    // own text again), so the window needs no frame. The next snapshot of the same tree paints
    // nothing again.
    bool paintAhead(int width, int height, int scale, const std::vector<WebViewRect>& holes);
    // The kept surface (device pixels) and the share of it the last frame painted again (0 to 1).
    cairo_surface_t* surface() const { return kept_; }
    double lastShare() const { return share_; }

private:
    static constexpr int kTile = 256;  // device pixels
    // Paints the frame into the kept surface (true), or straight onto `straight(band)` (false), where
    // `band` (device pixels) holds every tile whose kept pixels are not the frame's: what is drawn
    // there must come from the straight paint. Without `straight` the frame goes into the kept
    // surface whatever it changes; with `changed`, it tells whether the repaint changed any pixel there.
    using Straight = std::function<cairo_t*(const cairo_rectangle_int_t& band)>;
    bool paint(int width, int height, int scale, const std::vector<WebViewRect>& holes, const Straight& straight,
               bool* changed = nullptr);
    // The kept surface's tiles (device pixels), row by row.
    std::vector<cairo_rectangle_int_t> tileBoxes() const;
    void markTiles(const cairo_region_t* repaint);
    // Tiles meeting `changed` (device pixels) lose their nodes and go stale; the box of every stale tile.
    cairo_rectangle_int_t staleBand(const cairo_rectangle_int_t& changed);
    void dropTiles();
    // `count` tiles without nodes, each marked `stale`.
    void resetTiles(std::size_t count, char stale);
    // Lets tile `i` go: its node is unreferenced and its pixels' surface waits to be used again.
    void releaseTile(std::size_t i);
    // A surface of `w` x `h` for a tile's pixels: one a tile let go a few frames ago, or a new one.
    cairo_surface_t* tileSurface(int w, int h);

    cairo_surface_t* kept_ = nullptr;
    std::vector<GskRenderNode*> tiles_;  // row by row; null where the pixels changed since
    // The surface each tile's node draws. A tile's node may outlive it in GTK's last frame, so a
    // surface let go is used again only a few snapshots later (and cairo copies it for a recording
    // that still shows it before it is written); reusing it spares a fresh allocation, its page
    // faults and the copy cairo makes of a drawn surface destroyed under a live recording.
    std::vector<cairo_surface_t*> tileSurfaces_;
    struct Spare {
        cairo_surface_t* surface;
        std::uint64_t freedAt;  // snapshots_ when it was let go
    };
    std::vector<Spare> spares_;
    std::uint64_t snapshots_ = 0;
    std::vector<char> stale_;  // the kept surface misses frames painted straight there
    std::unique_ptr<render::ChangedRegion> changes_;
    double share_ = 1;
    bool wholeLast_ = false;  // the last frame changed the whole window
    bool keptValid_ = false;  // the kept surface holds the last frame
    // What paintAhead painted for (size, scale, holes, the tree's display generation after it).
    struct Ahead {
        int width, height, scale;
        std::vector<WebViewRect> holes;
        std::uint64_t generation;
    };
    std::optional<Ahead> ahead_;
};

// Whether the layer takes a pointer event at a point (screen points).
bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes);

// Whether any shown window would be painted or touched at all.
bool layerHasContent();

// Puts web views at their nodes, repaints the layer when the tree changed since its last frame and
// updates whether it can be targeted. The layer does this by itself once after every change of the
// tree (and on every frame only while something animates).
void paintedLayerRefresh(GtkWidget* layer);

// A node drawing what `node` draws, as pixels at a whole-number `scale` drawn once by GTK's cairo
// drawing (the same bytes GTK's cairo renderer would draw for `node`).
GskRenderNode* drawnNode(GskRenderNode* node, int scale);

// How many times a layer has blurred the pages anew for GTK (tests tell reuse by it).
std::uint64_t pageBlursMade();
// How many times the pages under a layer have drawn anew (tests tell a page's late frame by it).
std::uint64_t pagesDrawnAnew();
// How many frames the layers have painted (a frame clock's cycle may paint none of them).
std::uint64_t layerFramesPainted();

// Runs before every refresh of the layer (the window follows its controllers' orientation there).
void paintedLayerSetBeforeRefresh(GtkWidget* layer, std::function<void()> beforeRefresh);

}  // namespace plat::shell
