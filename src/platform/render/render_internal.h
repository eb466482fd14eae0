#pragma once
// The painter's own parts, shared by its files (nothing outside platform/render includes this):
//   frame_record.cpp    what a Frame writes down of each view it paints, and the Frame itself
//   paint_tree.cpp      the view tree painted onto a context (paintView, paintWindow, paintScreen)
//   blur_backdrop.cpp   blur views: blurring what lies behind, kept and reused between frames
//   changed_region.cpp  which device pixels a frame of a kept surface paints again
//   render.cpp          start-up and the pictures taken of views and the screen
#include <cairo.h>

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/render/cairo_graphics.h"
#include "platform/render/paint.h"
#include "platform/ui/color.h"
#include "platform/ui/view.h"
#include "platform/ui/visual_effect_view.h"

namespace plat::render {

// ---- What lies behind a blur, frame to frame (frame_record.cpp) ----
//
// Inside a Frame, everything that goes onto the surface is written down in paint order: each view
// of the tree with its display stamp (a view that draws by the clock also gets a value never seen
// before), each entry point's transform, what the caller notes. Stamps are unique per change, so
// two frames whose records agree up to a blur view put the same pixels behind it, and its blurred
// copy from then can be painted again. (What a blur paints follows from the stamps before it.) The
// record does not depend on the clip: views the clip leaves out are written down as if painted.
enum Entry : std::uint64_t { kBegin = 1, kView, kFresh, kPlaced, kNoted = 6 };

struct Record {
    std::vector<std::uint64_t> entries;
    const cairo_region_t* repaint = nullptr;  // device pixels painted in this frame, null for all
    // In a frame that puts blurs' backdrops back: where the surface holds what lies behind the
    // view being painted (it grows at each such blur); views are painted only where they meet it.
    cairo_region_t* valid = nullptr;
    // The surface's last frame where new blurs put their backdrops back (device pixels at `lastAt`).
    cairo_surface_t* last = nullptr;
    int lastAt[2] = {0, 0};
    std::vector<std::pair<const View*, std::shared_ptr<void>>> triggers;  // see Staged
    std::size_t ringsLeft = 0;  // told blurs that have not put their backdrops back yet
    bool missed = false;
    std::vector<const View*> paintedOnce;
    // This frame, and the last frame painted on the same surface (0: none).
    std::uint64_t serial = 0, previous = 0;
};

// The record of the frame being painted on this thread (null outside a Frame).
extern thread_local Record* tRecord;
// Frames ended on this thread.
extern thread_local std::uint64_t tFramesEnded;
// The last value given to a view that draws by the clock (each is new).
extern std::uint64_t gFresh;

inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

void jot(Entry entry, std::initializer_list<std::uint64_t> values);
void jotView(const View& v);
void jotSubtree(const View& v);
void jotMatrix(Entry entry, cairo_t* cr);

// What the changed region tells the frame that repaints its region (`region`, before
// `before` frames ended): where the views are painted from the bottom (`first`; blurs told so put
// their backdrops back over the rest), and the device box of the surface's last frame that new
// blurs put back (x0, y0, x1, y1; empty for none).
struct Staged {
    const cairo_region_t* region = nullptr;
    std::uint64_t before = 0;
    cairo_region_t* first = nullptr;
    int last[4] = {0, 0, 0, 0};
    // The views at which told blurs put their backdrops back (a new blur: the first of the new views
    // painted just before it), with the blurs' backdrops.
    std::vector<std::pair<const View*, std::shared_ptr<void>>> triggers;
    void reset() {
        if (first) cairo_region_destroy(first);
        first = nullptr;
        region = nullptr;
        triggers.clear();
    }
};
extern thread_local Staged tStaged;

// ---- Blur backdrops (blur_backdrop.cpp) ----

// How a blur samples its backdrop at `unit` device pixels a point: into a copy `step` times
// smaller, box-blurred three times each way with half-width `radius` (cells).
struct BlurGrid {
    double sigma = 0;
    int step = 1, radius = 1;
};
inline BlurGrid blurGrid(double unit) {
    BlurGrid g;
    g.sigma = VisualEffectView::kBlurRadius / 2 * unit;
    g.step = g.sigma >= 16 ? 4 : g.sigma >= 6 ? 2 : 1;
    g.radius = std::max(1, static_cast<int>(std::lround(g.sigma / g.step)));
    return g;
}
// How far past a cell the resampling filter reads, in device pixels (its kernel is a pixel wider
// than the cell; twice the cell leaves room to spare).
inline int samplerReach(int step) { return 2 * step; }

// A blur view's blurred backdrops of the last frames (one per place it is painted in a frame) and
// what lay behind each.
struct KeptBackdrop {
    std::vector<std::uint64_t> behind;
    double box[4] = {0, 0, 0, 0};
    int step = 0, radius = 0;
    cairo_surface_t* small = nullptr;    // blurred
    cairo_surface_t* sampled = nullptr;  // the same before the blur
    // On a kept surface, what lay behind it at full size within `near` (device pixels: x0, y0, x1,
    // y1): a later frame puts it back where only the blur and what follows it are painted again.
    cairo_surface_t* backdrop = nullptr;
    int near[4] = {0, 0, 0, 0};
    std::uint64_t serial = 0;  // the last frame that painted it
    KeptBackdrop() = default;
    KeptBackdrop(const KeptBackdrop&) = delete;
    KeptBackdrop& operator=(const KeptBackdrop&) = delete;
    ~KeptBackdrop() {
        if (small) cairo_surface_destroy(small);
        if (sampled) cairo_surface_destroy(sampled);
        if (backdrop) cairo_surface_destroy(backdrop);
    }
};
struct KeptBackdrops {
    static constexpr std::size_t kMost = 3;
    std::list<KeptBackdrop> kept;  // most recently used first
    // Where what lies behind it changed (device pixels: x0, y0, x1, y1), as told by the changed
    // region for the next frame to end, the one that repaints `changesFor`.
    std::vector<std::array<int, 4>> changes;
    const cairo_region_t* changesFor = nullptr;
    std::uint64_t changesBefore = 0;  // frames ended when told
    const cairo_region_t* ringFor = nullptr;
    std::uint64_t ringBefore = 0;
    // Where that frame paints it again over its backdrop put back rather than over the views behind
    // it painted again: from its kept backdrop, or (`fromLast`, a new blur) from the surface's last
    // frame.
    std::vector<std::array<int, 4>> ring;
    bool fromLast = false;
};

// Device-space bounding box of a user-space rectangle.
void deviceBox(cairo_t* cr, const Rect& r, double& x0, double& y0, double& x1, double& y1);
// Copies pixels inside a device rectangle from one image surface to another, each with its pixel
// (0, 0) at a device point; false when the rectangle is not wholly in both.
bool copyPixels(cairo_surface_t* from, int fx, int fy, cairo_surface_t* to, int tx, int ty,
                const cairo_rectangle_int_t& r);
// A blur told to be painted again over its backdrop put back puts it back (see the definition).
void putBackBackdrop(cairo_t* cr, const View& v, const Rect& rect);
// Blurs what is already painted behind `rect` and paints it back inside `rect` at `alpha`.
void paintBackdropBlur(cairo_t* cr, const Rect& rect, double alpha, const VisualEffectView* owner);
// The blurs of a see-through stack of fills (see flatColour), each at the alpha it is seen with.
void paintFlatBlurs(cairo_t* cr, const View& v, const Rect& bounds, double alpha);
// A blur the repainted region leaves out keeps its copy of the surface's last frame.
void carryOver(const View& v);
void carryOverSubtree(const View& v);

// ---- Tree painting (paint_tree.cpp) ----

// In a frame that repaints a region, the clips the tree sets without the region's (a context on
// no pixels): what the tree leaves out is decided as in a whole frame, so both paint the same.
extern thread_local cairo_t* tTreeClip;
// The one colour of a view whose whole painting is solid fills of its bounds, else nothing.
std::optional<Color> flatColour(const View& v);

// ---- Changed regions (changed_region.cpp) ----

// Where a view's own drawing may reach, in its superview's space: its frame, and what its `draw`
// puts past it (art larger than its view, text longer than its label).
Rect reach(const View& v);
// Where a view's own drawing can reach, in its own space: its bounds and what its `draw` puts past them.
Rect ownReach(const View& v);
std::uint64_t mixed(std::uint64_t h, std::uint64_t v);
// What a view that draws nothing itself paints of its own: its layer's look.
std::uint64_t layerLook(const View& v);

}  // namespace plat::render
