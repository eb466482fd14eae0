/*
 * Draws a blurred copy of the web pages wherever a visible blur view is painted over them, and
 * keeps the result between frames. The view tree and the web views' rectangles are reduced to a
 * flat list of numbers, which serves both as drawing instructions and as the key of the kept node.
 * A snapshot rebuilds the node when that list differs or the pages reported new drawing; otherwise
 * it shows the kept node or, for Cairo, pixels drawn from it once. Later change queries answer
 * from what the last snapshot showed.
 */
#include "platform/shell/page_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/shell/layer_order.h"
#include "platform/ui/application.h"
#include "platform/ui/visual_effect_view.h"

namespace plat::shell {
namespace {

// Relaxed counting is enough for both totals, since no other data is published through them.
std::atomic<std::uint64_t> gPageBlursMade{0};
std::atomic<std::uint64_t> gPagesDrawn{0};

// The alpha a view is seen with: its own and every ancestor's; 0 when any of them is hidden.
double seenAlpha(const View& view) {
    double alpha = 1;
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden()) return 0;
        alpha *= v->alpha();
    }
    return alpha;
}

// A hidden or fully transparent view ends the walk for its subtree; a blur view does not, so blur
// views nested in it are collected too. The walk may start below the window, so seenAlpha accounts
// for the ancestors above the start.
void collectBlurs(const Window& window, const View& view, const std::vector<WebViewRect>& holes,
                  std::vector<PageBlur>& out) {
    if (view.isHidden() || view.alpha() <= 0) return;
    if (dynamic_cast<const VisualEffectView*>(&view)) {
        const Rect b = view.bounds();
        // The inverted start values let the first corner set every bound. A rotated view gets the
        // upright box around its four converted corners.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (Point p : {b.origin, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()}, Point{b.maxX(), b.maxY()}}) {
            const Point q = window.layer().convertToSuperlayer(view.convertPointTo(p, nullptr));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        const WebViewRect frame{x0, y0, x1 - x0, y1 - y0};
        const bool overPage = std::any_of(holes.begin(), holes.end(), [&](const WebViewRect& h) {
            // Strict comparisons leave out rectangles that only touch: a hole spanning x 0 to 100
            // does not meet a frame starting at 100.
            return h.x < frame.x + frame.width && frame.x < h.x + h.width && h.y < frame.y + frame.height &&
                   frame.y < h.y + h.height;
        });
        const double alpha = seenAlpha(view);
        if (overPage && alpha > 0) out.push_back({frame, alpha});
    }
    for (const auto& sub : view.subviews())
        collectBlurs(window, *sub, holes, out);
}

// The pages blurred where blur views lie over them (clips in window points, each with its alpha).
GskRenderNode* blurredPages(GdkPaintable* pages, double width, double height, const std::vector<double>& pieces) {
    GtkSnapshot* snapshot = gtk_snapshot_new();
    // The pages' size comes first, then five numbers per piece: x, y, width, height, alpha. Two
    // pieces make 12 numbers, and i takes 2 and 7.
    for (std::size_t i = 2; i + 5 <= pieces.size(); i += 5) {
        const graphene_rect_t clip =
            GRAPHENE_RECT_INIT(float(pieces[i]), float(pieces[i + 1]), float(pieces[i + 2]), float(pieces[i + 3]));
        const double alpha = pieces[i + 4];
        // The clip is outermost, so the blur still reads page pixels beyond the piece's edge and
        // only its result is cut. Pops undo the pushes in reverse, so the opacity test must be the
        // same at both ends.
        gtk_snapshot_push_clip(snapshot, &clip);
        if (alpha < 1) gtk_snapshot_push_opacity(snapshot, alpha);
        gtk_snapshot_push_blur(snapshot, VisualEffectView::kBlurRadius);
        gdk_paintable_snapshot(pages, snapshot, width, height);
        gtk_snapshot_pop(snapshot);
        if (alpha < 1) gtk_snapshot_pop(snapshot);
        gtk_snapshot_pop(snapshot);
    }
    gPageBlursMade.fetch_add(1, std::memory_order_relaxed);
    return gtk_snapshot_free_to_node(snapshot);
}

}  // namespace

std::vector<PageBlur> blursOverPages(const std::vector<WebViewRect>& holes) {
    std::vector<PageBlur> blurs;
    if (holes.empty()) return blurs;
    const auto windows = Application::shared().windows();
    if (const auto cut = frontMostNode(windows)) {
        for (const View* v : cut->after)
            collectBlurs(*windows[cut->window], *v, holes, blurs);
        // Hidden windows need no test here, as collectBlurs returns at once for them.
        for (std::size_t i = cut->window + 1; i < windows.size(); ++i)
            collectBlurs(*windows[i], *windows[i], holes, blurs);
        return blurs;
    }
    for (const auto& window : windows) {
        if (aboveNormal(*window)) collectBlurs(*window, *window, holes, blurs);
    }
    return blurs;
}

PageBlurs::PageBlurs(GtkWidget* pages) : pages_(gtk_widget_paintable_new(pages)) {}

PageBlurs::~PageBlurs() {
    g_object_unref(pages_);
    release();
}

void PageBlurs::release() {
    // Each pointer owns a reference, even when drawnNode handed back the same node. The emptied
    // key matches no list from pieces(), which holds at least two numbers.
    if (blurs_) gsk_render_node_unref(blurs_);
    if (drawn_) gsk_render_node_unref(drawn_);
    blurs_ = drawn_ = nullptr;
    kept_ = false;
    key_.clear();
}

std::vector<double> PageBlurs::pieces(const std::vector<WebViewRect>& holes) const {
    const double width = gdk_paintable_get_intrinsic_width(pages_);
    const double height = gdk_paintable_get_intrinsic_height(pages_);
    // The size leads the list so that resizing the pages changes the key even when no blur moved.
    std::vector<double> pieces{width, height};
    for (const auto& blur : blursOverPages(holes)) {
        for (const auto& hole : holes) {
            // One blur over two web views yields two pieces. A blur from x 50 to 150 over a hole
            // from 0 to 100 gives x 50, width 50.
            const double x0 = std::max(blur.frame.x, hole.x), y0 = std::max(blur.frame.y, hole.y);
            const double x1 = std::min(blur.frame.x + blur.frame.width, hole.x + hole.width);
            const double y1 = std::min(blur.frame.y + blur.frame.height, hole.y + hole.height);
            if (x1 <= x0 || y1 <= y0) continue;
            pieces.insert(pieces.end(), {x0, y0, x1 - x0, y1 - y0, blur.alpha});
        }
    }
    return pieces;
}

void PageBlurs::snapshot(GtkSnapshot* snapshot, const std::vector<WebViewRect>& holes, int scale, bool drawnWithCairo) {
    shown_ = false;
    const double width = gdk_paintable_get_intrinsic_width(pages_);
    const double height = gdk_paintable_get_intrinsic_height(pages_);
    std::vector<double> now = pieces(holes);
    if (now.size() > 2) {
        // A blur that came out empty (the pages' picture held nothing yet) is kept as well: the
        // pages drawing anew is what brings their picture.
        if (pagesChanged_ || now != key_) {
            // Must precede storing the key, which it clears. It also resets kept_, so with an
            // unchanged list the first snapshot builds blurs_, the second draws drawn_ and the
            // third reuses it.
            release();
            blurs_ = blurredPages(pages_, width, height, now);
            key_ = std::move(now);
            pagesChanged_ = false;
        } else {
            kept_ = true;
        }
        GskRenderNode* shown = blurs_;
        if (shown && kept_ && drawnWithCairo) {
            // A page that draws anew frame after frame never gets here: drawing all of its blur
            // each frame would cost more than GTK blurring its damage.
            if (drawn_ && drawnScale_ != scale) {
                // The key does not hold the scale, so only the pixels are redone here.
                gsk_render_node_unref(drawn_);
                drawn_ = nullptr;
            }
            if (!drawn_) {
                drawn_ = drawnNode(blurs_, scale);
                drawnScale_ = scale;
            }
            shown = drawn_;
        }
        if (shown) gtk_snapshot_append_node(snapshot, shown);
        // Set even when the node is null, so changedFor does not keep reporting a change for the
        // same empty blur.
        shown_ = true;
    }
    if (!shown_) release();
}

void PageBlurs::drop() {
    shown_ = false;
    release();
}

bool PageBlurs::changedFor(const std::vector<WebViewRect>& holes) const {
    const auto now = pieces(holes);
    // Without pieces, there is a change only if a blur is still shown and has to go.
    return now.size() > 2 ? !shown_ || now != key_ : shown_;
}

bool PageBlurs::pagesDrewAnew() {
    // Stays set until a snapshot with pieces rebuilds, so several reports in between cost one
    // rebuild.
    pagesChanged_ = true;
    gPagesDrawn.fetch_add(1, std::memory_order_relaxed);
    return shown_;
}

GskRenderNode* drawnNode(GskRenderNode* node, int scale) {
    graphene_rect_t b;
    gsk_render_node_get_bounds(node, &b);
    // Rounds outward to whole device pixels: at scale 2, x 10.3 and width 5 give pixels 20 to 31,
    // placed at 10 points with width 5.5.
    const int x0 = static_cast<int>(std::floor(b.origin.x * scale)),
              y0 = static_cast<int>(std::floor(b.origin.y * scale));
    const int x1 = static_cast<int>(std::ceil((b.origin.x + b.size.width) * scale));
    const int y1 = static_cast<int>(std::ceil((b.origin.y + b.size.height) * scale));
    // The added reference lets the caller unref the result the same way in both cases.
    if (x1 <= x0 || y1 <= y0) return gsk_render_node_ref(node);
    // Device scale on the surface, as on GTK's own frames: a blur's radius follows it.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    cairo_surface_set_device_scale(pixels, scale, scale);
    // The offset counts device pixels and puts the node's corner at pixel 0, 0; as a source at 0,
    // 0 the surface then lands back at the node's place.
    cairo_surface_set_device_offset(pixels, -x0, -y0);
    cairo_t* cr = cairo_create(pixels);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    cairo_surface_flush(pixels);
    const graphene_rect_t at =
        GRAPHENE_RECT_INIT(float(x0) / scale, float(y0) / scale, float(x1 - x0) / scale, float(y1 - y0) / scale);
    GskRenderNode* drawn = gsk_cairo_node_new(&at);
    cairo_t* draw = gsk_cairo_node_get_draw_context(drawn);
    cairo_set_source_surface(draw, pixels, 0, 0);
    cairo_paint(draw);
    cairo_destroy(draw);
    cairo_surface_destroy(pixels);
    return drawn;
}

std::uint64_t pageBlursMade() { return gPageBlursMade.load(std::memory_order_relaxed); }

std::uint64_t pagesDrawnAnew() { return gPagesDrawn.load(std::memory_order_relaxed); }

}  // namespace plat::shell
