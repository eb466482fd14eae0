#pragma once
// The painted layer's pixels, kept from frame to frame and given to GTK as tiles.
#include <cairo.h>
#include <gtk/gtk.h>

#include <cstddef>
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

}  // namespace plat::shell
