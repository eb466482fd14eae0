#include "platform/render/render_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace plat::render {

namespace {

std::atomic<std::uint64_t> gBlurs{0}, gPutBack{0};

// Channel sums of a box window divided by its width, rounded: (sum + window / 2) / window.
std::vector<std::uint8_t> averages(int window) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < table.size(); ++sum)
        table[sum] =
            static_cast<std::uint8_t>((sum + static_cast<std::size_t>(window / 2)) / static_cast<std::size_t>(window));
    return table;
}

// One box-blur pass of half-width `r` along rows of premultiplied ARGB32 pixels; edges repeat the
// outermost pixel.
void boxRows(std::uint8_t* data, int width, int height, int stride, int r, const std::vector<std::uint8_t>& average) {
    std::vector<std::uint32_t> line(static_cast<std::size_t>(width));
    const auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, width - 1))]; };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::copy(row, row + width, line.begin());
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const std::uint32_t v = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (v >> (8 * c)) & 255;
        }
        for (int i = 0; i < width; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= std::uint32_t{average[sum[c]]} << (8 * c);
            row[i] = out;
            const std::uint32_t add = at(i + r + 1), drop = at(i - r);
            for (int c = 0; c < 4; ++c)
                sum[c] += ((add >> (8 * c)) & 255) - ((drop >> (8 * c)) & 255);
        }
    }
}

// The same pass along columns, every column at once, row by row (the way the pixels lie in memory).
void boxColumns(std::uint8_t* data, int width, int height, int stride, int r,
                const std::vector<std::uint8_t>& average) {
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> in(w * 4 * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(in.data() + static_cast<std::size_t>(y) * w * 4, data + static_cast<std::ptrdiff_t>(y) * stride,
                    w * 4);
    const auto rowAt = [&](int y) {
        return in.data() + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * w * 4;
    };
    std::vector<std::uint32_t> sum(w * 4, 0);
    for (int i = -r; i <= r; ++i) {
        const std::uint8_t* src = rowAt(i);
        for (std::size_t k = 0; k < w * 4; ++k)
            sum[k] += src[k];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::size_t k = 0; k < w * 4; ++k)
            out[k] = average[sum[k]];
        const std::uint8_t* add = rowAt(y + r + 1);
        const std::uint8_t* drop = rowAt(y - r);
        for (std::size_t k = 0; k < w * 4; ++k)
            sum[k] += std::uint32_t{add[k]} - drop[k];
    }
}

// Samples what is painted on the surface (and the current group) from the device box starting at
// (x0, y0) into `small`, `step` times smaller; with `cells`, only those cells of it, cleared first.
void sampleInto(cairo_t* cr, cairo_surface_t* small, double x0, double y0, int step,
                const cairo_rectangle_int_t* cells = nullptr) {
    cairo_t* t = cairo_create(small);
    if (cells) {
        cairo_rectangle(t, cells->x, cells->y, cells->width, cells->height);
        cairo_clip(t);
        cairo_set_operator(t, CAIRO_OPERATOR_CLEAR);
        cairo_paint(t);
        cairo_set_operator(t, CAIRO_OPERATOR_OVER);
    }
    cairo_scale(t, 1.0 / step, 1.0 / step);
    cairo_surface_t* root = cairo_get_target(cr);
    cairo_surface_t* group = cairo_get_group_target(cr);
    const std::size_t layers = group == root ? 1 : 2;
    cairo_surface_t* const sources[] = {root, group};
    for (std::size_t i = 0; i < layers; ++i) {
        cairo_surface_t* layer = sources[i];
        cairo_surface_flush(layer);
        cairo_set_source_surface(t, layer, -x0, -y0);
        cairo_pattern_set_filter(cairo_get_source(t), CAIRO_FILTER_GOOD);
        cairo_paint(t);
    }
    cairo_destroy(t);
    cairo_surface_flush(small);
}

// Box-blurs premultiplied ARGB32 pixels three times each way (about a Gaussian).
void blurPixels(std::uint8_t* data, int w, int h, int stride, int r) {
    const auto average = averages(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(data, w, h, stride, r, average);
        boxColumns(data, w, h, stride, r, average);
    }
}

// A fresh copy of `small` (same size and pixels).
cairo_surface_t* copyOf(cairo_surface_t* small) {
    cairo_surface_flush(small);
    const int w = cairo_image_surface_get_width(small), h = cairo_image_surface_get_height(small);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(copy);
    const int stride = cairo_image_surface_get_stride(small);
    if (cairo_image_surface_get_data(copy) && stride == cairo_image_surface_get_stride(copy))
        std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(small),
                    static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    cairo_surface_mark_dirty(copy);
    return copy;
}

// Samples what is painted inside a device box into a copy `step` times smaller (kept in `sampled`
// when asked for), then box-blurs it.
cairo_surface_t* blurBackdrop(cairo_t* cr, double x0, double y0, int w, int h, int step, int r,
                              cairo_surface_t** sampled = nullptr) {
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    sampleInto(cr, small, x0, y0, step);
    if (sampled) *sampled = copyOf(small);
    std::uint8_t* data = cairo_image_surface_get_data(small);
    if (data) blurPixels(data, w, h, cairo_image_surface_get_stride(small), r);
    cairo_surface_mark_dirty(small);
    gBlurs.fetch_add(1, std::memory_order_relaxed);
    return small;
}

// Sorted, disjoint spans [first, second) of whole pixels.
using Spans = std::vector<std::pair<int, int>>;

Spans meetSpans(const Spans& a, const Spans& b) {
    Spans out;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const int lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
        if (lo < hi) out.emplace_back(lo, hi);
        (a[i].second < b[j].second ? i : j)++;
    }
    return out;
}

// The columns of `region` covered on every row from y0 to y1.
Spans coveredOnAllRows(const cairo_region_t* region, int y0, int y1) {
    if (y1 <= y0) return {};
    const cairo_rectangle_int_t band{-(1 << 28), y0, 1 << 29, y1 - y0};
    cairo_region_t* part = cairo_region_copy(region);
    cairo_region_intersect_rectangle(part, &band);
    // The region's rectangles come in bands of rows, each band's left to right.
    Spans all, row;
    bool first = true, gap = false;
    int bandY = std::numeric_limits<int>::min(), end = y0;
    for (int i = 0, n = cairo_region_num_rectangles(part); i < n && !gap; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(part, i, &r);
        if (r.y != bandY) {
            if (!first || !row.empty()) {
                all = first ? row : meetSpans(all, row);
                first = false;
                row.clear();
                gap = all.empty();
            }
            gap = gap || r.y != end;
            bandY = r.y, end = r.y + r.height;
        }
        row.emplace_back(r.x, r.x + r.width);
    }
    cairo_region_destroy(part);
    if (gap || row.empty()) return {};
    all = first ? row : meetSpans(all, row);
    return end == y1 ? all : Spans{};
}

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// Brings a kept backdrop of the last frame up to date where the repainted region changed what
// lies behind it: the cells whose samples read only repainted pixels are sampled again, and the
// blurred copy is blurred again as far as the box passes carry them. What lies behind outside the
// region is as it was, so the copy comes out as a fresh blur would.
void reblurRepainted(cairo_t* cr, KeptBackdrop& kept, const cairo_region_t* repaint, const KeptBackdrops& place) {
    // Cells are sampled again where the surface holds what lies behind: the repainted region, or
    // in a frame that puts backdrops back, where it has been put back or painted so far.
    const cairo_region_t* told = repaint;
    if (tRecord->valid) repaint = tRecord->valid;
    cairo_surface_t* root = cairo_get_target(cr);
    const int surfaceW = cairo_image_surface_get_width(root), surfaceH = cairo_image_surface_get_height(root);
    const int step = kept.step, r = kept.radius, reach = samplerReach(step);
    const int x0 = static_cast<int>(kept.box[0]), y0 = static_cast<int>(kept.box[1]);
    const int w = cairo_image_surface_get_width(kept.small), h = cairo_image_surface_get_height(kept.small);
    // Told where the changes behind lie, only the cells reading them; else every cell that can be.
    cairo_region_t* wanted = nullptr;
    if (place.changesFor == told && place.changesBefore == tFramesEnded) {
        wanted = cairo_region_create();
        for (const auto& b : place.changes) {
            const int i0 = floorDiv(b[0] - reach - x0, step), j0 = floorDiv(b[1] - reach - y0, step);
            const int i1 = ceilDiv(b[2] + reach - x0, step), j1 = ceilDiv(b[3] + reach - y0, step);
            const cairo_rectangle_int_t c{i0, j0, i1 - i0, j1 - j0};
            if (c.width > 0 && c.height > 0) cairo_region_union_rectangle(wanted, &c);
        }
        const cairo_rectangle_int_t all{0, 0, w, h};
        cairo_region_intersect_rectangle(wanted, &all);
    }
    cairo_region_t* cells = cairo_region_create();
    for (int j = 0; j < h; ++j) {
        if (wanted) {
            const cairo_rectangle_int_t row{0, j, w, 1};
            if (cairo_region_contains_rectangle(wanted, &row) == CAIRO_REGION_OVERLAP_OUT) continue;
        }
        const int top = std::max(0, y0 + j * step - reach), bottom = std::min(surfaceH, y0 + (j + 1) * step + reach);
        for (const auto& [a, b] : coveredOnAllRows(repaint, top, bottom)) {
            // Cells whose reads (cut at the surface's edges) lie within [a, b).
            const int lo = a <= 0 ? 0 : ceilDiv(a + reach - x0, step);
            const int hi = b >= surfaceW ? w : floorDiv(b - reach - x0, step);
            const cairo_rectangle_int_t run{std::max(0, lo), j, std::min(w, hi) - std::max(0, lo), 1};
            if (run.width > 0) cairo_region_union_rectangle(cells, &run);
        }
    }
    if (wanted) {
        cairo_region_intersect(cells, wanted);
        cairo_region_destroy(wanted);
    }
    const int n = cairo_region_num_rectangles(cells);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(cells, i, &c);
        sampleInto(cr, kept.sampled, x0, y0, step, &c);
    }
    // Blurred cells that may change: those within three passes of a sampled one. Each is blurred
    // from a window three passes wider, whose own edges cannot reach it.
    const int spread = 3 * r;
    cairo_region_t* changed = cairo_region_create();
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(cells, i, &c);
        const cairo_rectangle_int_t g{c.x - spread, c.y - spread, c.width + 2 * spread, c.height + 2 * spread};
        cairo_region_union_rectangle(changed, &g);
    }
    const cairo_rectangle_int_t whole{0, 0, w, h};
    cairo_region_intersect_rectangle(changed, &whole);
    cairo_surface_flush(kept.sampled);
    cairo_surface_flush(kept.small);
    const std::uint8_t* in = cairo_image_surface_get_data(kept.sampled);
    std::uint8_t* out = cairo_image_surface_get_data(kept.small);
    const int stride = cairo_image_surface_get_stride(kept.small);
    std::vector<std::uint8_t> window;
    for (int i = 0, m = cairo_region_num_rectangles(changed); in && out && i < m; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(changed, i, &c);
        const int wx0 = std::max(0, c.x - spread), wy0 = std::max(0, c.y - spread);
        const int wx1 = std::min(w, c.x + c.width + spread), wy1 = std::min(h, c.y + c.height + spread);
        const int ww = wx1 - wx0, wh = wy1 - wy0;
        const auto rowBytes = static_cast<std::size_t>(ww) * 4;
        window.resize(rowBytes * static_cast<std::size_t>(wh));
        for (int y = 0; y < wh; ++y)
            std::memcpy(window.data() + static_cast<std::size_t>(y) * rowBytes,
                        in + static_cast<std::ptrdiff_t>(wy0 + y) * stride + static_cast<std::ptrdiff_t>(wx0) * 4,
                        rowBytes);
        blurPixels(window.data(), ww, wh, static_cast<int>(rowBytes), r);
        for (int y = c.y; y < c.y + c.height; ++y)
            std::memcpy(
                out + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(c.x) * 4,
                window.data() + static_cast<std::size_t>(y - wy0) * rowBytes + static_cast<std::size_t>(c.x - wx0) * 4,
                static_cast<std::size_t>(c.width) * 4);
    }
    cairo_surface_mark_dirty(kept.small);
    cairo_region_destroy(changed);
    cairo_region_destroy(cells);
}

// Where the surface holds what lies behind the view being painted (null: all of the repainted
// region, or the whole surface).
const cairo_region_t* holdsBackdrop() { return tRecord->valid ? tRecord->valid : tRecord->repaint; }

// The device box the kept backdrop of a blur sampling `box` covers: what the sampler reads.
bool nearBox(cairo_t* cr, const double (&box)[4], int step, int (&near)[4]) {
    cairo_surface_t* root = cairo_get_target(cr);
    if (cairo_surface_get_type(root) != CAIRO_SURFACE_TYPE_IMAGE || cairo_get_group_target(cr) != root) return false;
    const int reach = samplerReach(step);
    near[0] = std::max(0, static_cast<int>(box[0]) - reach), near[1] = std::max(0, static_cast<int>(box[1]) - reach);
    near[2] = std::min(static_cast<int>(box[2]) + reach, cairo_image_surface_get_width(root));
    near[3] = std::min(static_cast<int>(box[3]) + reach, cairo_image_surface_get_height(root));
    return near[2] > near[0] && near[3] > near[1];
}

// Brings a kept backdrop up to date with what lies behind the blur now, on a kept surface, just
// before the blur paints: where the surface holds it (a whole copy only where it holds all of it).
void keepBackdrop(cairo_t* cr, KeptBackdrop& k, const double (&box)[4], int step, bool unchanged) {
    int near[4];
    if (!nearBox(cr, box, step, near)) {
        if (k.backdrop) cairo_surface_destroy(k.backdrop);
        k.backdrop = nullptr;
        return;
    }
    cairo_surface_t* root = cairo_get_target(cr);
    const cairo_region_t* region = holdsBackdrop();
    const cairo_rectangle_int_t all{near[0], near[1], near[2] - near[0], near[3] - near[1]};
    const bool same = k.backdrop && std::equal(near, near + 4, k.near);
    if (same && unchanged) return;
    if (!same) {
        if (k.backdrop) cairo_surface_destroy(k.backdrop);
        k.backdrop = nullptr;
        cairo_surface_t* last = tRecord->last;
        if (last && tRecord->lastAt[0] == near[0] && tRecord->lastAt[1] == near[1] &&
            cairo_image_surface_get_width(last) == all.width && cairo_image_surface_get_height(last) == all.height &&
            tRecord->valid == region) {
            // A new blur that put the last frame's pixels back: outside the valid region they are
            // what lies behind it, so they become its backdrop (brought up to date below).
            k.backdrop = last;
            tRecord->last = nullptr;
        } else {
            if (region && cairo_region_contains_rectangle(region, &all) != CAIRO_REGION_OVERLAP_IN) return;
            k.backdrop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, all.width, all.height);
        }
        std::copy(near, near + 4, k.near);
    }
    cairo_surface_flush(root);
    cairo_surface_flush(k.backdrop);
    cairo_region_t* part = region ? cairo_region_copy(region) : cairo_region_create_rectangle(&all);
    cairo_region_intersect_rectangle(part, &all);
    for (int i = 0, n = cairo_region_num_rectangles(part); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(part, i, &r);
        copyPixels(root, 0, 0, k.backdrop, near[0], near[1], r);
    }
    cairo_region_destroy(part);
    cairo_surface_mark_dirty(k.backdrop);
}

// The blurred copy for this place from an earlier frame when what lies behind is the same now,
// else a new one (kept for the next frames when a frame is being recorded). Returns a reference.
cairo_surface_t* backdropFor(cairo_t* cr, const VisualEffectView* owner, const double (&box)[4], int step, int r) {
    const int w = static_cast<int>(std::ceil((box[2] - box[0]) / step));
    const int h = static_cast<int>(std::ceil((box[3] - box[1]) / step));
    if (!tRecord || !owner) return blurBackdrop(cr, box[0], box[1], w, h, step, r);
    const auto& behind = tRecord->entries;
    const auto samePlace = [&](const KeptBackdrop& k) {
        return k.step == step && k.radius == r && std::equal(box, box + 4, k.box);
    };
    if (owner->painterHandle) {
        auto& kept = static_cast<KeptBackdrops*>(owner->painterHandle.get())->kept;
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (samePlace(*it) && it->behind == behind) {
                kept.splice(kept.begin(), kept, it);
                kept.front().serial = tRecord->serial;
                keepBackdrop(cr, kept.front(), box, step, true);
                return cairo_surface_reference(kept.front().small);
            }
        }
    }
    // Outside the repainted region the surface holds the last frame, not what lies behind.
    if (tRecord->repaint) {
        cairo_surface_t* root = cairo_get_target(cr);
        const bool image = cairo_surface_get_type(root) == CAIRO_SURFACE_TYPE_IMAGE;
        // The resampling filter reads a little past the box.
        const int reach = samplerReach(step);
        const int nx0 = std::max(0, static_cast<int>(box[0]) - reach),
                  ny0 = std::max(0, static_cast<int>(box[1]) - reach);
        int nx1 = static_cast<int>(box[2]) + reach, ny1 = static_cast<int>(box[3]) + reach;
        if (image) nx1 = std::min(nx1, cairo_image_surface_get_width(root));
        if (image) ny1 = std::min(ny1, cairo_image_surface_get_height(root));
        const cairo_rectangle_int_t need{nx0, ny0, nx1 - nx0, ny1 - ny0};
        if (cairo_region_contains_rectangle(holdsBackdrop(), &need) != CAIRO_REGION_OVERLAP_IN) {
            // The same place's copy from the last frame on this surface, brought up to date where
            // the region was repainted (the region holds every change behind it, grown by the
            // blur's reach). One place per blur a frame: a blur painted twice blurs anew.
            std::list<KeptBackdrop>::iterator last;
            int candidates = 0;
            if (owner->painterHandle && image && tRecord->previous) {
                auto& kept = static_cast<KeptBackdrops*>(owner->painterHandle.get())->kept;
                for (auto it = kept.begin(); it != kept.end(); ++it) {
                    if (!samePlace(*it) || !it->sampled) continue;
                    if (it->serial == tRecord->previous) last = it, ++candidates;
                    if (it->serial == tRecord->serial) candidates += 2;
                }
                // Most recently used first: another painter's fresh copies do not push it out.
                if (candidates == 1) kept.splice(kept.begin(), kept, last);
            }
            if (candidates != 1) {
                tRecord->missed = true;
                return nullptr;
            }
            reblurRepainted(cr, *last, tRecord->repaint, *static_cast<KeptBackdrops*>(owner->painterHandle.get()));
            last->behind = behind;
            last->serial = tRecord->serial;
            keepBackdrop(cr, *last, box, step, false);
            return cairo_surface_reference(last->small);
        }
    }
    if (!owner->painterHandle) owner->painterHandle = std::make_shared<KeptBackdrops>();
    auto& keep = static_cast<KeptBackdrops*>(owner->painterHandle.get())->kept;
    if (keep.size() >= KeptBackdrops::kMost) keep.pop_back();
    keep.emplace_front();
    KeptBackdrop& fresh = keep.front();
    fresh.behind = behind;
    std::copy(box, box + 4, fresh.box);
    fresh.step = step, fresh.radius = r;
    fresh.serial = tRecord->serial;
    // The sampled copy is for bringing it up to date in a later frame, on a kept image surface.
    const bool keptSurface = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
    fresh.small = blurBackdrop(cr, box[0], box[1], w, h, step, r, keptSurface ? &fresh.sampled : nullptr);
    if (keptSurface) keepBackdrop(cr, fresh, box, step, false);
    return cairo_surface_reference(fresh.small);
}

// Where the changed region told a blur to be painted again over its backdrop put back, in this
// frame: true with the place's backdrops.
KeptBackdrops* ringNow(const View& v) {
    if (!tRecord || !tRecord->valid) return nullptr;
    for (const auto& [trigger, handle] : tRecord->triggers) {
        if (trigger != &v) continue;
        auto* place = static_cast<KeptBackdrops*>(handle.get());
        if (place->ring.empty() || place->ringFor != tRecord->repaint || place->ringBefore != tFramesEnded) continue;
        return place;
    }
    return nullptr;
}

// The device box a blur over `rect` samples, its grid; false when it samples nothing.
bool blurBox(cairo_t* cr, const Rect& rect, double (&box)[4], BlurGrid& grid) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double unit = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    grid = blurGrid(unit);
    const double sigma = grid.sigma;
    if (!(sigma > 0)) return false;
    double x0, y0, x1, y1;
    deviceBox(cr, rect, x0, y0, x1, y1);
    const double margin = std::ceil(2 * sigma);
    x0 = std::floor(x0 - margin), y0 = std::floor(y0 - margin), x1 = std::ceil(x1 + margin),
    y1 = std::ceil(y1 + margin);
    cairo_surface_t* root = cairo_get_target(cr);
    if (cairo_surface_get_type(root) == CAIRO_SURFACE_TYPE_IMAGE) {
        x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
        x1 = std::min(x1, double(cairo_image_surface_get_width(root)));
        y1 = std::min(y1, double(cairo_image_surface_get_height(root)));
    } else if (cairo_surface_get_type(root) == CAIRO_SURFACE_TYPE_RECORDING) {
        cairo_rectangle_t e;
        if (cairo_recording_surface_get_extents(root, &e)) {
            x0 = std::max(x0, e.x), y0 = std::max(y0, e.y);
            x1 = std::min(x1, e.x + e.width), y1 = std::min(y1, e.y + e.height);
        }
    }
    if (x1 - x0 < 1 || y1 - y0 < 1 || x1 - x0 > 16384 || y1 - y0 > 16384) return false;
    box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
    return true;
}

}  // namespace

// Device-space bounding box of a user-space rectangle.
void deviceBox(cairo_t* cr, const Rect& r, double& x0, double& y0, double& x1, double& y1) {
    x0 = y0 = std::numeric_limits<double>::max();
    x1 = y1 = std::numeric_limits<double>::lowest();
    for (Point p : {r.origin, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
        double x = p.x, y = p.y;
        cairo_user_to_device(cr, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
}

// Copies pixels inside a device rectangle from one image surface to another, each with its pixel
// (0, 0) at a device point; false when the rectangle is not wholly in both.
bool copyPixels(cairo_surface_t* from, int fx, int fy, cairo_surface_t* to, int tx, int ty,
                const cairo_rectangle_int_t& r) {
    if (r.width <= 0 || r.height <= 0) return true;
    const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    const int tw = cairo_image_surface_get_width(to), th = cairo_image_surface_get_height(to);
    if (r.x < fx || r.y < fy || r.x + r.width > fx + fw || r.y + r.height > fy + fh) return false;
    if (r.x < tx || r.y < ty || r.x + r.width > tx + tw || r.y + r.height > ty + th) return false;
    const std::uint8_t* in = cairo_image_surface_get_data(from);
    std::uint8_t* out = cairo_image_surface_get_data(to);
    if (!in || !out) return false;
    const int fs = cairo_image_surface_get_stride(from), ts = cairo_image_surface_get_stride(to);
    for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(out + static_cast<std::ptrdiff_t>(y - ty) * ts + static_cast<std::ptrdiff_t>(r.x - tx) * 4,
                    in + static_cast<std::ptrdiff_t>(y - fy) * fs + static_cast<std::ptrdiff_t>(r.x - fx) * 4,
                    static_cast<std::size_t>(r.width) * 4);
    return true;
}

// A blur told to be painted again over its backdrop put back: the backdrop goes back into the
// surface where the surface does not hold it yet (from the blur's kept backdrop of the surface's
// last frame, or for a new blur from that frame's pixels), and from here on views are painted
// there too. Missed (the frame is painted whole) when there is nothing to put back.
void putBackBackdrop(cairo_t* cr, const View& v, const Rect& rect) {
    KeptBackdrops* place = ringNow(v);
    if (!place) return;
    double box[4] = {0, 0, 0, 0};
    BlurGrid grid;
    cairo_surface_t* root = cairo_get_target(cr);
    cairo_surface_t* from = nullptr;
    int fx = 0, fy = 0;
    if (cairo_surface_get_type(root) != CAIRO_SURFACE_TYPE_IMAGE || cairo_get_group_target(cr) != root) {
    } else if (place->fromLast) {
        from = tRecord->last, fx = tRecord->lastAt[0], fy = tRecord->lastAt[1];
    } else if (blurBox(cr, rect, box, grid)) {
        int candidates = 0;
        for (auto& k : place->kept) {
            if (k.step != grid.step || k.radius != grid.radius || !std::equal(box, box + 4, k.box)) continue;
            if (k.serial == tRecord->previous && k.backdrop) from = k.backdrop, fx = k.near[0], fy = k.near[1];
            if (k.serial == tRecord->previous || k.serial == tRecord->serial) ++candidates;
        }
        if (candidates != 1) from = nullptr;
    }
    cairo_region_t* ring = cairo_region_create();
    for (const auto& b : place->ring) {
        const cairo_rectangle_int_t r{b[0], b[1], b[2] - b[0], b[3] - b[1]};
        cairo_region_union_rectangle(ring, &r);
    }
    place->ring.clear();
    if (tRecord->ringsLeft > 0) --tRecord->ringsLeft;
    cairo_region_t* fill = cairo_region_copy(ring);
    cairo_region_subtract(fill, tRecord->valid);
    bool done = from != nullptr;
    if (done) {
        cairo_surface_flush(root);
        cairo_surface_flush(from);
        for (int i = 0, n = cairo_region_num_rectangles(fill); done && i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(fill, i, &r);
            done = copyPixels(from, fx, fy, root, 0, 0, r);
        }
        cairo_surface_mark_dirty(root);
    }
    cairo_region_union(tRecord->valid, ring);
    cairo_region_destroy(fill);
    cairo_region_destroy(ring);
    if (!done) tRecord->missed = true;
    if (done) gPutBack.fetch_add(1, std::memory_order_relaxed);
}

// Blurs what is already painted behind `rect` (the surface under every group, with the current
// group's content over it) and paints the result back inside `rect` at `alpha`. The backdrop is
// sampled at a quarter of the device's resolution for wide blurs: the result is smooth anyway.
void paintBackdropBlur(cairo_t* cr, const Rect& rect, double alpha, const VisualEffectView* owner) {
    if (alpha <= 0) return;
    double box[4] = {0, 0, 0, 0};
    BlurGrid grid;
    if (!blurBox(cr, rect, box, grid)) return;
    const double x0 = box[0], y0 = box[1];
    const int step = grid.step, r = grid.radius;
    cairo_surface_t* small = backdropFor(cr, owner, box, step, r);
    if (!small) return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, x0, y0);
    cairo_scale(cr, step, step);
    cairo_set_source_surface(cr, small, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(small);
}

// The blurs of a see-through stack of fills (see flatColour), each at the alpha it is seen with.
void paintFlatBlurs(cairo_t* cr, const View& v, const Rect& bounds, double alpha) {
    if (const auto* effect = dynamic_cast<const VisualEffectView*>(&v)) paintBackdropBlur(cr, bounds, alpha, effect);
    for (const auto& sub : v.subviews()) {
        const Layer& SL = sub->layer();
        if (SL.isHidden() || SL.opacity() <= 0) continue;
        paintFlatBlurs(cr, *sub, bounds, alpha * SL.opacity());
    }
}

// A blur the repainted region leaves out: nothing changed behind it (changes behind a blur are
// repainted over it), so its copy from the surface's last frame is this frame's as well.
void carryOver(const View& v) {
    const auto* effect = dynamic_cast<const VisualEffectView*>(&v);
    if (!effect || !effect->painterHandle || !tRecord->repaint || !tRecord->previous) return;
    for (auto& k : static_cast<KeptBackdrops*>(effect->painterHandle.get())->kept) {
        if (k.serial == tRecord->previous) k.serial = tRecord->serial;
    }
}

void carryOverSubtree(const View& v) {
    carryOver(v);
    for (const auto& sub : v.subviews())
        carryOverSubtree(*sub);
}

std::uint64_t backdropsBlurred() { return gBlurs.load(std::memory_order_relaxed); }

std::uint64_t backdropsPutBack() { return gPutBack.load(std::memory_order_relaxed); }

}  // namespace plat::render
