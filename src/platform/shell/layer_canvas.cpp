#include "platform/shell/layer_canvas.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/render/paint.h"
#include "platform/shell/layer_order.h"
#include "platform/ui/application.h"

namespace plat::shell {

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

}  // namespace plat::shell
