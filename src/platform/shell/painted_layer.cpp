#include "platform/shell/painted_layer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/render/paint.h"
#include "platform/shell/shm_hold.h"
#include "platform/ui/application.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"

namespace plat::shell {
namespace {

bool inside(const WebViewRect& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

bool insideAny(const std::vector<WebViewRect>& rects, double x, double y) {
    return std::any_of(rects.begin(), rects.end(), [&](const WebViewRect& r) { return inside(r, x, y); });
}

bool aboveNormal(const Window& window) { return window.windowLevel() > window_level::Normal; }

// Where the front-most shown web-view node cuts the paint order: its window (index in the windows
// list) and the views painted after it there (later siblings of it and of each of its ancestors).
struct Cut {
    std::size_t window = 0;
    std::shared_ptr<WebViewNode> node;
    std::vector<const View*> after;
};

std::optional<Cut> frontMostNode(const std::vector<std::shared_ptr<Window>>& windows) {
    for (std::size_t i = windows.size(); i-- > 0;) {
        if (windows[i]->isHidden()) continue;
        std::vector<std::shared_ptr<WebViewNode>> nodes;
        WebViewNode::collect(*windows[i], nodes);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (!(*it)->isEffectivelyShown()) continue;
            Cut cut{i, *it, {}};
            for (const View* v = it->get(); v && v != windows[i].get();) {
                auto parent = v->superview();
                if (!parent) break;
                const auto& siblings = parent->subviews();
                bool later = false;
                for (const auto& s : siblings) {
                    if (later && !s->isHidden()) cut.after.push_back(s.get());
                    if (s.get() == v) later = true;
                }
                v = parent.get();
            }
            return cut;
        }
    }
    return std::nullopt;
}

void clearHoles(cairo_t* cr, const std::vector<WebViewRect>& holes) {
    if (holes.empty()) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    for (const auto& r : holes)
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The shown windows in the order the layer paints them.
std::vector<const Window*> paintOrder(const std::vector<std::shared_ptr<Window>>& windows, bool cut) {
    std::vector<const Window*> order;
    for (int pass = 0; pass < (cut ? 1 : 2); ++pass) {
        for (const auto& w : windows) {
            if (!w->isHidden() && (cut || aboveNormal(*w) == (pass == 1))) order.push_back(w.get());
        }
    }
    return order;
}

// The layer's frame as it is painted on `cr` (screen points), inside `frame`; with `repaint`, only
// there (the frame clips to it). The surface is cleared there first.
void paintLayerFrame(cairo_t* cr, const std::vector<WebViewRect>& holes,
                     const std::vector<std::shared_ptr<Window>>& windows, const cairo_region_t* repaint,
                     render::Frame& frame) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    for (const auto& r : holes) {
        for (double d : {r.x, r.y, r.width, r.height})
            frame.note(d);
    }
    cairo_matrix_t screen;
    cairo_get_matrix(cr, &screen);
    cairo_surface_t* const layer = cairo_get_group_target(cr);
    // Holes are cleared on the layer's surface under any group the mark is painted in, as well.
    const auto clear = [&] {
        cairo_save(cr);
        cairo_set_matrix(cr, &screen);
        clearHoles(cr, holes);
        cairo_restore(cr);
        if (holes.empty() || cairo_get_group_target(cr) == layer) return;
        cairo_t* root = cairo_create(layer);
        if (repaint) {
            for (int i = 0, n = cairo_region_num_rectangles(repaint); i < n; ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(repaint, i, &r);
                cairo_rectangle(root, r.x, r.y, r.width, r.height);
            }
            cairo_clip(root);
        }
        cairo_set_matrix(root, &screen);
        clearHoles(root, holes);
        cairo_destroy(root);
    };
    const auto cut = frontMostNode(windows);
    const auto order = paintOrder(windows, cut.has_value());
    bool cleared = false;
    for (const Window* w : order) {
        if (cut && w == windows[cut->window].get()) {
            // What comes after the node is painted once, over the holes.
            render::paintWindow(cr, *w, cut->node.get(), clear);
            cleared = true;
            continue;
        }
        if (!cut && !cleared && aboveNormal(*w)) {
            clear();
            cleared = true;
        }
        render::paintWindow(cr, *w);
    }
    if (!cleared) clear();
}

bool within(const View* view, const std::vector<const View*>& roots) {
    for (const View* v = view; v; v = v->superview().get()) {
        if (std::find(roots.begin(), roots.end(), v) != roots.end()) return true;
    }
    return false;
}

void syncNodes(const std::vector<std::shared_ptr<Window>>& windows) {
    std::vector<std::shared_ptr<WebViewNode>> nodes;
    for (const auto& w : windows)
        WebViewNode::collect(*w, nodes);
    for (const auto& n : nodes)
        n->sync();
}

// The alpha a view is seen with: its own and every ancestor's; 0 when any of them is hidden.
double seenAlpha(const View& view) {
    double alpha = 1;
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden()) return 0;
        alpha *= v->alpha();
    }
    return alpha;
}

void collectBlurs(const Window& window, const View& view, const std::vector<WebViewRect>& holes,
                  std::vector<PageBlur>& out) {
    if (view.isHidden() || view.alpha() <= 0) return;
    if (dynamic_cast<const VisualEffectView*>(&view)) {
        const Rect b = view.bounds();
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (Point p : {b.origin, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()}, Point{b.maxX(), b.maxY()}}) {
            const Point q = window.layer().convertToSuperlayer(view.convertPointTo(p, nullptr));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        const WebViewRect frame{x0, y0, x1 - x0, y1 - y0};
        const bool overPage = std::any_of(holes.begin(), holes.end(), [&](const WebViewRect& h) {
            return h.x < frame.x + frame.width && frame.x < h.x + h.width && h.y < frame.y + frame.height &&
                   frame.y < h.y + h.height;
        });
        const double alpha = seenAlpha(view);
        if (overPage && alpha > 0) out.push_back({frame, alpha});
    }
    for (const auto& sub : view.subviews())
        collectBlurs(window, *sub, holes, out);
}

}  // namespace

std::vector<PageBlur> blursOverPages(const std::vector<WebViewRect>& holes) {
    std::vector<PageBlur> blurs;
    if (holes.empty()) return blurs;
    const auto windows = Application::shared().windows();
    if (const auto cut = frontMostNode(windows)) {
        for (const View* v : cut->after)
            collectBlurs(*windows[cut->window], *v, holes, blurs);
        for (std::size_t i = cut->window + 1; i < windows.size(); ++i)
            collectBlurs(*windows[i], *windows[i], holes, blurs);
        return blurs;
    }
    for (const auto& window : windows) {
        if (aboveNormal(*window)) collectBlurs(*window, *window, holes, blurs);
    }
    return blurs;
}

// The rule, with web-view nodes in the tree: the front-most shown node cuts the paint order. What
// comes before it is painted and then cleared where any shown web view sits (the engine views are
// beneath the whole layer); what comes after it (later siblings of it and its ancestors, with their
// subtrees, and later windows) is painted over every web view and takes touches there. A touch that
// the tree hands to a node goes to the page. Without nodes, windows above the normal level are the
// only ones over the web views.
void paintLayer(cairo_t* cr, const std::vector<WebViewRect>& holes) {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    const auto windows = app.windows();  // back to front
    syncNodes(windows);
    // Unchanged blurred backdrops are kept from frame to frame; the holes are part of them.
    render::Frame frame(cr);
    paintLayerFrame(cr, holes, windows, nullptr, frame);
}

LayerCanvas::LayerCanvas() : changes_(std::make_unique<render::ChangedRegion>()) {}

LayerCanvas::~LayerCanvas() {
    dropTiles();
    for (const Spare& spare : spares_)
        cairo_surface_destroy(spare.surface);
    if (kept_) cairo_surface_destroy(kept_);
}

void LayerCanvas::dropTiles() {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        releaseTile(i);
    tiles_.clear();
    tileSurfaces_.clear();
    stale_.clear();
}

void LayerCanvas::resetTiles(std::size_t count, char stale) {
    dropTiles();
    tiles_.assign(count, nullptr);
    tileSurfaces_.assign(count, nullptr);
    stale_.assign(count, stale);
}

void LayerCanvas::releaseTile(std::size_t i) {
    if (tiles_[i]) {
        gsk_render_node_unref(tiles_[i]);
        tiles_[i] = nullptr;
    }
    if (tileSurfaces_[i]) {
        spares_.push_back({tileSurfaces_[i], snapshots_});
        tileSurfaces_[i] = nullptr;
    }
}

cairo_surface_t* LayerCanvas::tileSurface(int w, int h) {
    // Two snapshots on, GTK has drawn a frame without the tile's old node and dropped it.
    constexpr std::uint64_t kFramesHeld = 2;
    for (std::size_t i = 0; i < spares_.size(); ++i) {
        cairo_surface_t* s = spares_[i].surface;
        if (snapshots_ - spares_[i].freedAt < kFramesHeld || cairo_image_surface_get_width(s) != w ||
            cairo_image_surface_get_height(s) != h) {
            continue;
        }
        spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
        return s;
    }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

bool LayerCanvas::paint(int width, int height, int scale, const std::vector<WebViewRect>& holes,
                        const Straight& straight, bool* changed) {
    ahead_.reset();
    auto& app = Application::shared();
    app.layoutIfNeeded();
    const auto windows = app.windows();
    syncNodes(windows);
    const int w = std::max(1, width * scale), h = std::max(1, height * scale);
    if (!kept_ || cairo_image_surface_get_width(kept_) != w || cairo_image_surface_get_height(kept_) != h) {
        if (kept_) cairo_surface_destroy(kept_);
        kept_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        changes_->forget();
        dropTiles();
    }
    cairo_matrix_t toDevice;
    cairo_matrix_init_scale(&toDevice, scale, scale);
    std::uint64_t context = 0;
    for (const auto& r : holes) {
        for (double d : {r.x, r.y, r.width, r.height})
            context = (context ^ std::bit_cast<std::uint64_t>(d)) * 0x100000001b3ull + 1;
    }
    changes_->begin(w, h, toDevice, context);
    const auto cut = frontMostNode(windows);
    for (const Window* window : paintOrder(windows, cut.has_value()))
        changes_->addWindow(*window);
    cairo_region_t* repaint = changes_->finish();
    share_ = changes_->lastShare();
    if (!repaint && wholeLast_ && straight) {
        // The window changes all over frame after frame: painted straight into the frame, as
        // cheap as before; the kept surface is painted whole again once changes are local. Tiles
        // nothing changed in since stay as they are.
        keptValid_ = false;
        cairo_t* cr = straight(staleBand(changes_->lastExtents()));
        render::Frame frame(cr);
        frame.note(-1);
        paintLayerFrame(cr, holes, windows, nullptr, frame);
        changes_->paintAgain(frame.paintsDifferentlyNextTime());
        return false;
    }
    if (!keptValid_ && repaint) {
        cairo_region_destroy(repaint);
        repaint = nullptr;
        share_ = 1;
    }
    // What the region's box held, to tell whether repainting it changed anything (a small box only:
    // a large one changed something).
    cairo_rectangle_int_t box{0, 0, 0, 0};
    std::vector<unsigned char> before;
    const int stride = cairo_image_surface_get_stride(kept_);
    unsigned char* const pixels = cairo_image_surface_get_data(kept_);
    if (changed != nullptr && repaint) {
        cairo_region_get_extents(repaint, &box);
        const int x0 = std::clamp(box.x, 0, w), y0 = std::clamp(box.y, 0, h);
        const int x1 = std::clamp(box.x + box.width, 0, w), y1 = std::clamp(box.y + box.height, 0, h);
        box = {x0, y0, x1 - x0, y1 - y0};
        if (static_cast<double>(box.width) * box.height <= 0.25 * w * h) {
            before.resize(static_cast<std::size_t>(box.width) * 4 * static_cast<std::size_t>(box.height));
            for (int row = 0; row < box.height; ++row)
                std::memcpy(
                    before.data() + static_cast<std::size_t>(row) * box.width * 4,
                    pixels + static_cast<std::size_t>(box.y + row) * stride + static_cast<std::size_t>(box.x) * 4,
                    static_cast<std::size_t>(box.width) * 4);
        } else {
            box = {0, 0, 0, 0};
        }
    }
    for (;;) {
        cairo_t* k = cairo_create(kept_);
        cairo_scale(k, scale, scale);
        render::Frame frame(k, repaint);
        // Its blurs see none of the pages under the holes (GTK blurs those): kept apart from the
        // blurs of paintLayer, which may be painted over the pages (snapshots).
        frame.note(-1);
        paintLayerFrame(k, holes, windows, repaint, frame);
        cairo_destroy(k);
        changes_->paintAgain(frame.paintsDifferentlyNextTime());
        if (!repaint || !frame.missedBackdrop()) break;
        // A blur had to blur what lies partly outside the region: paint the frame whole.
        cairo_region_destroy(repaint);
        repaint = nullptr;
        share_ = 1;
    }
    cairo_surface_flush(kept_);
    bool same = false;
    if (changed != nullptr && repaint) {
        same = box.width == 0 || box.height == 0 ? cairo_region_is_empty(repaint) : !before.empty();
        for (int row = 0; same && row < box.height; ++row) {
            same = std::memcmp(
                       before.data() + static_cast<std::size_t>(row) * box.width * 4,
                       pixels + static_cast<std::size_t>(box.y + row) * stride + static_cast<std::size_t>(box.x) * 4,
                       static_cast<std::size_t>(box.width) * 4) == 0;
        }
    }
    if (changed) *changed = !same;
    wholeLast_ = !repaint;
    keptValid_ = true;
    std::fill(stale_.begin(), stale_.end(), 0);
    // Tiles whose pixels are the same stay the same nodes: GTK redraws nothing for them.
    if (!same) markTiles(repaint);
    if (repaint) cairo_region_destroy(repaint);
    return true;
}

bool LayerCanvas::paintAhead(int width, int height, int scale, const std::vector<WebViewRect>& holes) {
    const int w = std::max(1, width * scale), h = std::max(1, height * scale);
    if (!kept_ || !keptValid_ || tiles_.empty() || cairo_image_surface_get_width(kept_) != w ||
        cairo_image_surface_get_height(kept_) != h) {
        return true;
    }
    bool changed = true;
    paint(width, height, scale, holes, nullptr, &changed);
    ahead_ = Ahead{width, height, scale, holes, displayGeneration()};
    return changed;
}

void LayerCanvas::draw(cairo_t* cr, int width, int height, int scale, const std::vector<WebViewRect>& holes) {
    if (!paint(width, height, scale, holes, [cr](const cairo_rectangle_int_t&) { return cr; })) return;
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, kept_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

std::vector<cairo_rectangle_int_t> LayerCanvas::tileBoxes() const {
    const int w = cairo_image_surface_get_width(kept_), h = cairo_image_surface_get_height(kept_);
    std::vector<cairo_rectangle_int_t> boxes;
    for (int y = 0; y < h; y += kTile)
        for (int x = 0; x < w; x += kTile)
            boxes.push_back({x, y, std::min(kTile, w - x), std::min(kTile, h - y)});
    return boxes;
}

// The tiles a repaint touched lose their texture (all of them after a whole frame).
void LayerCanvas::markTiles(const cairo_region_t* repaint) {
    const auto boxes = tileBoxes();
    if (tiles_.size() != boxes.size()) resetTiles(boxes.size(), 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!tiles_[i]) continue;
        if (repaint && cairo_region_contains_rectangle(repaint, &boxes[i]) == CAIRO_REGION_OVERLAP_OUT) continue;
        releaseTile(i);
    }
}

cairo_rectangle_int_t LayerCanvas::staleBand(const cairo_rectangle_int_t& changed) {
    const int w = cairo_image_surface_get_width(kept_), h = cairo_image_surface_get_height(kept_);
    const auto boxes = tileBoxes();
    // No tiles of this size yet: nothing of the kept surface is known to be shown.
    if (tiles_.size() != boxes.size()) resetTiles(boxes.size(), 1);
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const cairo_rectangle_int_t& b = boxes[i];
        if (changed.width > 0 && changed.height > 0 && changed.x < b.x + b.width && b.x < changed.x + changed.width &&
            changed.y < b.y + b.height && b.y < changed.y + changed.height) {
            stale_[i] = 1;
            releaseTile(i);
        }
        if (!stale_[i]) continue;
        x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.width), y1 = std::max(y1, b.y + b.height);
    }
    if (x1 <= x0 || y1 <= y0) {
        // Nothing stale: the frame is still painted straight, over no kept tile.
        std::fill(stale_.begin(), stale_.end(), 1);
        return {0, 0, w, h};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void LayerCanvas::snapshot(GtkSnapshot* snapshot, int width, int height, int scale,
                           const std::vector<WebViewRect>& holes) {
    ++snapshots_;
    cairo_t* cr = nullptr;
    cairo_rectangle_int_t band{0, 0, 0, 0};
    // Painted ahead for this very frame: nothing changed since.
    const bool painted = ahead_ && ahead_->width == width && ahead_->height == height && ahead_->scale == scale &&
                         ahead_->holes == holes && ahead_->generation == displayGeneration() &&
                         !needsContinuousRedraw();
    const bool kept = painted || paint(width, height, scale, holes, [&](const cairo_rectangle_int_t& b) {
                          // Only the stale tiles' band: GTK's damage, and its copy to the display,
                          // leave the kept tiles around it out.
                          band = b;
                          const graphene_rect_t at = GRAPHENE_RECT_INIT(
                              float(b.x) / scale, float(b.y) / scale, float(b.width) / scale, float(b.height) / scale);
                          cr = gtk_snapshot_append_cairo(snapshot, &at);
                          return cr;
                      });
    ahead_.reset();
    if (cr) cairo_destroy(cr);
    const int stride = cairo_image_surface_get_stride(kept_);
    const unsigned char* pixels = cairo_image_surface_get_data(kept_);
    const auto boxes = tileBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto [x, y, tw, th] = boxes[i];
        // Inside a straight frame's band the band's node draws it (its pixels may be kept).
        if (!kept && x >= band.x && y >= band.y && x + tw <= band.x + band.width && y + th <= band.y + band.height)
            continue;
        GskRenderNode*& tile = tiles_[i];
        if (!tile) {
            // A copy of the tile's pixels drawn by a cairo node: GTK's cairo renderer composites
            // only what its damage needs of it, where a texture would be converted whole every
            // frame, changed or not. Flushed first: a recording still showing the surface keeps
            // its own copy.
            cairo_surface_t* copy = tileSurface(tw, th);
            cairo_surface_flush(copy);
            unsigned char* bytes = cairo_image_surface_get_data(copy);
            const int copyStride = cairo_image_surface_get_stride(copy);
            for (int row = 0; row < th; ++row)
                std::memcpy(bytes + static_cast<std::size_t>(row) * copyStride,
                            pixels + static_cast<std::size_t>(y + row) * stride + static_cast<std::size_t>(x) * 4,
                            static_cast<std::size_t>(tw) * 4);
            cairo_surface_mark_dirty(copy);
            const graphene_rect_t at =
                GRAPHENE_RECT_INIT(float(x) / scale, float(y) / scale, float(tw) / scale, float(th) / scale);
            tile = gsk_cairo_node_new(&at);
            cairo_t* draw = gsk_cairo_node_get_draw_context(tile);
            cairo_translate(draw, double(x) / scale, double(y) / scale);
            cairo_scale(draw, 1.0 / scale, 1.0 / scale);
            cairo_set_source_surface(draw, copy, 0, 0);
            cairo_paint(draw);
            cairo_destroy(draw);
            tileSurfaces_[i] = copy;
        }
        gtk_snapshot_append_node(snapshot, tile);
    }
    // Spares beyond a window's worth of tiles, or unused for about a second, are given back.
    constexpr std::uint64_t kSpareFrames = 60;
    while (!spares_.empty() &&
           (spares_.size() > tiles_.size() || snapshots_ - spares_.front().freedAt > kSpareFrames)) {
        cairo_surface_destroy(spares_.front().surface);
        spares_.erase(spares_.begin());
    }
}

GskRenderNode* drawnNode(GskRenderNode* node, int scale) {
    graphene_rect_t b;
    gsk_render_node_get_bounds(node, &b);
    const int x0 = static_cast<int>(std::floor(b.origin.x * scale)),
              y0 = static_cast<int>(std::floor(b.origin.y * scale));
    const int x1 = static_cast<int>(std::ceil((b.origin.x + b.size.width) * scale));
    const int y1 = static_cast<int>(std::ceil((b.origin.y + b.size.height) * scale));
    if (x1 <= x0 || y1 <= y0) return gsk_render_node_ref(node);
    // Device scale on the surface, as on GTK's own frames: a blur's radius follows it.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    cairo_surface_set_device_scale(pixels, scale, scale);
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

bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes) {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    const bool overPage = insideAny(holes, x, y);
    const auto windows = app.windows();
    const auto cut = frontMostNode(windows);
    for (std::size_t i = windows.size(); i-- > 0;) {
        const auto& window = windows[i];
        if (window->isHidden()) continue;
        const Point local = window->layer().convertFromSuperlayer(Point{x, y});
        const auto hit = window->hitTest(local, nullptr);
        if (!hit) continue;
        if (std::dynamic_pointer_cast<WebViewNode>(hit)) return false;
        if (!overPage) return true;
        // Over a web view only what is painted over it takes the touch.
        if (cut) {
            if (i > cut->window || (i == cut->window && within(hit.get(), cut->after))) return true;
            return false;
        }
        if (aboveNormal(*window)) return true;
    }
    return false;
}

bool layerHasContent() {
    const auto windows = Application::shared().windows();
    return std::any_of(windows.begin(), windows.end(), [](const auto& w) { return !w->isHidden(); });
}

}  // namespace plat::shell

// ---- The widget ----

// Nothing runs per frame while the tree is still: a change of the tree (or of a web view's place)
// queues one refresh before the next frame, and only a running animation keeps a frame tick.
struct PlatPaintedLayer {
    GtkWidget parent_instance;
    plat::shell::ShownFramesSource* frames;
    std::vector<plat::WebViewRect>* paintedHoles;
    GdkPaintable* pages;  // the web views' widget as drawn, or null
    bool blursPages;      // the last frame blurred some of it
    // The pages' blurs of the last frame, given to GTK again while the pages and the blurs' places
    // stay the same: a node GTK has seen is neither redrawn nor blurred again.
    GskRenderNode* pageBlurs;
    std::vector<double>* pageBlursKey;
    bool pagesChanged;  // the pages drew anew since pageBlurs was made
    // pageBlurs drawn once into pixels, for GTK's cairo renderer, which blurs a blur node again
    // on every frame it draws (within the frame's damage): given once pageBlurs outlived a frame.
    GskRenderNode* pageBlursDrawn;
    int pageBlursDrawnScale;
    bool pageBlursKept;  // pageBlurs was given to GTK again
    std::function<void()>* beforeRefresh;
    std::uint64_t paintedGeneration;
    bool framePending;                 // a frame was asked for and not drawn yet
    guint tick;                        // while something animates
    plat::shell::LayerCanvas* canvas;  // the pixels kept between frames
    // Holds a block of cairo's shared memory with the X server as big as the window, so that the
    // pool it lies in outlives each frame: GTK's cairo drawing takes a window-sized block of shared
    // memory every frame, and a pool with nothing left in it is given back, so every frame faulted
    // in fresh pages. Null where GTK does not draw with cairo on X11.
    cairo_surface_t* shmHold;
    long shmHoldPixels;
};

struct PlatPaintedLayerClass {
    GtkWidgetClass parent_class;
};

G_DEFINE_TYPE(PlatPaintedLayer, plat_painted_layer, GTK_TYPE_WIDGET)

namespace {

PlatPaintedLayer* asLayer(gpointer p) {
    return G_TYPE_CHECK_INSTANCE_CAST(p, plat_painted_layer_get_type(), PlatPaintedLayer);
}

// The live layers (main thread) and whether a refresh of them is queued (any thread may change
// the tree's generation; the queued refresh runs on the main context).
std::vector<PlatPaintedLayer*>& liveLayers() {
    static auto* layers = new std::vector<PlatPaintedLayer*>();
    return *layers;
}
std::atomic<bool> gRefreshQueued{false};
std::atomic<std::uint64_t> gPageBlursMade{0};
std::atomic<std::uint64_t> gPagesDrawn{0};
std::atomic<std::uint64_t> gLayerFrames{0};

gboolean refreshLayers(gpointer) {
    gRefreshQueued.store(false);
    const auto layers = liveLayers();
    for (auto* layer : layers)
        plat::shell::paintedLayerRefresh(GTK_WIDGET(layer));
    return G_SOURCE_REMOVE;
}

// Before GTK's own redraw (GDK_PRIORITY_REDRAW), so web views are placed before the frame's layout.
void queueRefresh() {
    if (!gRefreshQueued.exchange(true)) g_idle_add_full(G_PRIORITY_HIGH_IDLE, refreshLayers, nullptr, nullptr);
}

std::vector<plat::WebViewRect> holesOf(PlatPaintedLayer* self) {
    return (self->frames && *self->frames) ? (*self->frames)() : std::vector<plat::WebViewRect>{};
}

// The pages blurred where blur views lie over them (clips in window points, each with its alpha).
GskRenderNode* blurredPages(GdkPaintable* pages, double width, double height, const std::vector<double>& pieces) {
    GtkSnapshot* snapshot = gtk_snapshot_new();
    for (std::size_t i = 2; i + 5 <= pieces.size(); i += 5) {
        const graphene_rect_t clip =
            GRAPHENE_RECT_INIT(float(pieces[i]), float(pieces[i + 1]), float(pieces[i + 2]), float(pieces[i + 3]));
        const double alpha = pieces[i + 4];
        gtk_snapshot_push_clip(snapshot, &clip);
        if (alpha < 1) gtk_snapshot_push_opacity(snapshot, alpha);
        gtk_snapshot_push_blur(snapshot, plat::VisualEffectView::kBlurRadius);
        gdk_paintable_snapshot(pages, snapshot, width, height);
        gtk_snapshot_pop(snapshot);
        if (alpha < 1) gtk_snapshot_pop(snapshot);
        gtk_snapshot_pop(snapshot);
    }
    gPageBlursMade.fetch_add(1, std::memory_order_relaxed);
    return gtk_snapshot_free_to_node(snapshot);
}

void dropPageBlurs(PlatPaintedLayer* self) {
    if (self->pageBlurs) gsk_render_node_unref(self->pageBlurs);
    if (self->pageBlursDrawn) gsk_render_node_unref(self->pageBlursDrawn);
    self->pageBlurs = self->pageBlursDrawn = nullptr;
    self->pageBlursKept = false;
    self->pageBlursKey->clear();
}

bool drawsWithCairo(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    return renderer && GSK_IS_CAIRO_RENDERER(renderer);
}

void dropShmHold(PlatPaintedLayer* self) {
    if (self->shmHold) cairo_surface_destroy(self->shmHold);
    self->shmHold = nullptr;
    self->shmHoldPixels = 0;
}

// Keeps a block of cairo's shared memory as big as the window (see shmHold): the pool cairo makes
// for it holds several such blocks, and GTK's frames take theirs from it, the same pages each time.
void holdShm(PlatPaintedLayer* self, GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !drawsWithCairo(widget)) return;
    const int scale = gdk_surface_get_scale_factor(surface);
    const int w = gdk_surface_get_width(surface) * scale, h = gdk_surface_get_height(surface) * scale;
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h <= self->shmHoldPixels) return;
    dropShmHold(self);
    self->shmHoldPixels = static_cast<long>(w) * h;
    self->shmHold = plat::shell::sharedMemoryImage(surface, w, h);
}

// The pages' size and where blur views lie over them (clips in window points, each with its alpha).
std::vector<double> pageBlurPieces(PlatPaintedLayer* self, const std::vector<plat::WebViewRect>& holes) {
    const double width = gdk_paintable_get_intrinsic_width(self->pages);
    const double height = gdk_paintable_get_intrinsic_height(self->pages);
    std::vector<double> pieces{width, height};
    for (const auto& blur : plat::shell::blursOverPages(holes)) {
        for (const auto& hole : holes) {
            const double x0 = std::max(blur.frame.x, hole.x), y0 = std::max(blur.frame.y, hole.y);
            const double x1 = std::min(blur.frame.x + blur.frame.width, hole.x + hole.width);
            const double y1 = std::min(blur.frame.y + blur.frame.height, hole.y + hole.height);
            if (x1 <= x0 || y1 <= y0) continue;
            pieces.insert(pieces.end(), {x0, y0, x1 - x0, y1 - y0, blur.alpha});
        }
    }
    return pieces;
}

void layerSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = asLayer(widget);
    gLayerFrames.fetch_add(1, std::memory_order_relaxed);
    self->framePending = false;
    *self->paintedHoles = holesOf(self);
    self->blursPages = false;
    if (self->pages && plat::shell::layerHasContent()) {
        // Under the layer's own painting (which blurs the tree and leaves the pages' holes open):
        // the pages themselves, blurred where a blur view lies over them.
        const double width = gdk_paintable_get_intrinsic_width(self->pages);
        const double height = gdk_paintable_get_intrinsic_height(self->pages);
        std::vector<double> pieces = pageBlurPieces(self, *self->paintedHoles);
        if (pieces.size() > 2) {
            // A blur that came out empty (the pages' picture held nothing yet) is kept as well:
            // the pages drawing anew is what brings their picture.
            if (self->pagesChanged || pieces != *self->pageBlursKey) {
                dropPageBlurs(self);
                self->pageBlurs = blurredPages(self->pages, width, height, pieces);
                *self->pageBlursKey = std::move(pieces);
                self->pagesChanged = false;
            } else {
                self->pageBlursKept = true;
            }
            GskRenderNode* shown = self->pageBlurs;
            if (shown && self->pageBlursKept && drawsWithCairo(widget)) {
                // A page that draws anew frame after frame never gets here: drawing all of its
                // blur each frame would cost more than GTK blurring its damage.
                const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
                if (self->pageBlursDrawn && self->pageBlursDrawnScale != scale) {
                    gsk_render_node_unref(self->pageBlursDrawn);
                    self->pageBlursDrawn = nullptr;
                }
                if (!self->pageBlursDrawn) {
                    self->pageBlursDrawn = plat::shell::drawnNode(self->pageBlurs, scale);
                    self->pageBlursDrawnScale = scale;
                }
                shown = self->pageBlursDrawn;
            }
            if (shown) gtk_snapshot_append_node(snapshot, shown);
            self->blursPages = true;
        }
    }
    if (!self->blursPages) dropPageBlurs(self);
    if (plat::shell::layerHasContent()) {
        holdShm(self, widget);
        self->canvas->snapshot(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                               std::max(1, gtk_widget_get_scale_factor(widget)), *self->paintedHoles);
    }
    // After painting: what the paint's own layout changed is in this frame.
    self->paintedGeneration = plat::displayGeneration();
}

gboolean layerContains(GtkWidget* widget, double x, double y) {
    return plat::shell::layerTakesPoint(x, y, holesOf(asLayer(widget)));
}

gboolean layerTick(GtkWidget* widget, GdkFrameClock*, gpointer) {
    auto* self = asLayer(widget);
    const bool keep = plat::needsContinuousRedraw();
    if (!keep) self->tick = 0;
    plat::shell::paintedLayerRefresh(widget);
    return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void layerFinalize(GObject* object) {
    auto* self = asLayer(object);
    std::erase(liveLayers(), self);
    if (liveLayers().empty()) plat::setDisplayChangeObserver({});
    delete self->frames;
    delete self->paintedHoles;
    if (self->pages) g_object_unref(self->pages);
    dropPageBlurs(self);
    delete self->pageBlursKey;
    delete self->beforeRefresh;
    delete self->canvas;
    dropShmHold(self);
    G_OBJECT_CLASS(plat_painted_layer_parent_class)->finalize(object);
}

}  // namespace

static void plat_painted_layer_class_init(PlatPaintedLayerClass* klass) {
    GTK_WIDGET_CLASS(klass)->snapshot = layerSnapshot;
    GTK_WIDGET_CLASS(klass)->contains = layerContains;
    G_OBJECT_CLASS(klass)->finalize = layerFinalize;
}

static void plat_painted_layer_init(PlatPaintedLayer* self) {
    self->frames = nullptr;
    self->paintedHoles = new std::vector<plat::WebViewRect>();
    self->pages = nullptr;
    self->blursPages = false;
    self->pageBlurs = nullptr;
    self->pageBlursDrawn = nullptr;
    self->pageBlursDrawnScale = 0;
    self->pageBlursKept = false;
    self->pageBlursKey = new std::vector<double>();
    self->pagesChanged = false;
    self->beforeRefresh = new std::function<void()>();
    self->paintedGeneration = 0;
    self->framePending = false;
    self->tick = 0;
    self->canvas = new plat::shell::LayerCanvas();
    self->shmHold = nullptr;
    self->shmHoldPixels = 0;
    if (liveLayers().empty()) plat::setDisplayChangeObserver(queueRefresh);
    liveLayers().push_back(self);
    // Nothing is shown yet: until the tree shows a window, every click belongs to the page.
    gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
    queueRefresh();
}

namespace plat::shell {

GtkWidget* paintedLayerNew(ShownFramesSource frames, GtkWidget* pages) {
    auto* self = asLayer(g_object_new(plat_painted_layer_get_type(), nullptr));
    self->frames = new ShownFramesSource(std::move(frames));
    if (pages) {
        self->pages = gtk_widget_paintable_new(pages);
        // A page that draws anew changes what the blur over it shows.
        g_signal_connect_object(self->pages, "invalidate-contents", G_CALLBACK(+[](GdkPaintable*, gpointer p) {
                                    asLayer(p)->pagesChanged = true;
                                    gPagesDrawn.fetch_add(1, std::memory_order_relaxed);
                                    if (asLayer(p)->blursPages) gtk_widget_queue_draw(GTK_WIDGET(p));
                                }),
                                self, GConnectFlags(0));
    }
    return GTK_WIDGET(self);
}

std::uint64_t pageBlursMade() { return gPageBlursMade.load(std::memory_order_relaxed); }

std::uint64_t pagesDrawnAnew() { return gPagesDrawn.load(std::memory_order_relaxed); }

std::uint64_t layerFramesPainted() { return gLayerFrames.load(std::memory_order_relaxed); }

void paintedLayerSetBeforeRefresh(GtkWidget* widget, std::function<void()> beforeRefresh) {
    *asLayer(widget)->beforeRefresh = std::move(beforeRefresh);
}

namespace {

// A change of the tree painted before GTK is asked for a frame: whether the window shows anything
// new (the layer's pixels, or the pages' blurs).
bool paintedAheadChanges(PlatPaintedLayer* self, const std::vector<WebViewRect>& holes) {
    GtkWidget* widget = GTK_WIDGET(self);
    if (!gtk_widget_get_mapped(widget) || !layerHasContent()) return true;
    const bool changed = self->canvas->paintAhead(gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                                                  std::max(1, gtk_widget_get_scale_factor(widget)), holes);
    // After painting: what the paint's own layout changed is in this frame.
    self->paintedGeneration = displayGeneration();
    if (changed || !self->pages) return changed;
    const auto pieces = pageBlurPieces(self, holes);
    return pieces.size() > 2 ? !self->blursPages || pieces != *self->pageBlursKey : self->blursPages;
}

}  // namespace

void paintedLayerRefresh(GtkWidget* widget) {
    auto* self = asLayer(widget);
    if (*self->beforeRefresh) (*self->beforeRefresh)();
    syncNodes(Application::shared().windows());
    gtk_widget_set_can_target(widget, layerHasContent());
    const bool animating = needsContinuousRedraw();
    const auto holes = holesOf(self);
    // A change while a frame is on its way waits for that frame: at most one paint a frame.
    if (animating || holes != *self->paintedHoles ||
        (self->paintedGeneration != displayGeneration() && (self->framePending || paintedAheadChanges(self, holes)))) {
        self->framePending = true;
        gtk_widget_queue_draw(widget);
    }
    if (animating && !self->tick) self->tick = gtk_widget_add_tick_callback(widget, layerTick, nullptr, nullptr);
}

}  // namespace plat::shell
