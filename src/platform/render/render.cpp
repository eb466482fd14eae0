#include "platform/render/render.h"
#include "platform/render/paint.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/render/cairo_graphics.h"
#include "platform/render/image_codec.h"
#include "platform/render/text_pango.h"
#include "platform/ui/application.h"
#include "platform/ui/display_stamps.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/web_view_node.h"

namespace plat::render {

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        loadFontConfiguration();
        installTextEngine(std::make_shared<PangoTextEngine>());
        installImageCodec(std::make_shared<PixbufCodec>());
    });
}

namespace {

// ---- What lies behind a blur, frame to frame ----
//
// Inside a Frame, everything that goes onto the surface is written down in paint order: each view
// of the tree with its display stamp (a view that draws by the clock also gets a value never seen
// before), each entry point's transform, what the caller notes. Stamps are unique per change, so
// two frames whose records agree up to a blur view put the same pixels behind it, and its blurred
// copy from then can be painted again. (What a blur paints follows from the stamps before it.) The
// record does not depend on the clip: views the clip leaves out are written down as if painted.
enum Entry : std::uint64_t { kBegin = 1, kView, kFresh, kPlaced, kNoted = 6 };

}  // namespace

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

namespace {

thread_local Record* tRecord = nullptr;
std::atomic<std::uint64_t> gBlurs{0}, gPutBack{0};
std::uint64_t gFresh = 0;

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// How a blur samples its backdrop at `unit` device pixels a point: into a copy `step` times
// smaller, box-blurred three times each way with half-width `radius` (cells).
struct BlurGrid {
    double sigma = 0;
    int step = 1, radius = 1;
};
BlurGrid blurGrid(double unit) {
    BlurGrid g;
    g.sigma = VisualEffectView::kBlurRadius / 2 * unit;
    g.step = g.sigma >= 16 ? 4 : g.sigma >= 6 ? 2 : 1;
    g.radius = std::max(1, static_cast<int>(std::lround(g.sigma / g.step)));
    return g;
}
// How far past a cell the resampling filter reads, in device pixels (its kernel is a pixel wider
// than the cell; twice the cell leaves room to spare).
int samplerReach(int step) { return 2 * step; }

void jot(Entry entry, std::initializer_list<std::uint64_t> values) {
    if (!tRecord) return;
    tRecord->entries.push_back(entry);
    tRecord->entries.insert(tRecord->entries.end(), values);
}

std::uint64_t layerLook(const View& v);
std::uint64_t mixed(std::uint64_t h, std::uint64_t v);

// A view that draws nothing itself is written down by what it paints of its own (its layer's look,
// place and alpha), not by its display stamp: that also changes with its list of subviews, which
// are written down after it, so a view added over a blur leaves the record behind the blur as it was.
void jotView(const View& v) {
    if (!tRecord) return;
    if (v.drawsContent()) {
        jot(kView, {displayStamp(v)});
    } else {
        const Layer& L = v.layer();
        const AffineTransform p = L.transformToSuperlayer();
        std::uint64_t h = layerLook(v);
        for (double d : {p.a, p.b, p.c, p.d, p.tx, p.ty, L.opacity()})
            h = mixed(h, bits(d));
        jot(kView, {mixed(h, L.isHidden() ? 2 : 1)});
    }
    if (redrawsContinuously(&v)) jot(kFresh, {++gFresh});
}

void jotSubtree(const View& v) {
    if (!tRecord) return;
    jotView(v);
    for (const auto& sub : v.subviews())
        jotSubtree(*sub);
}

void jotMatrix(Entry entry, cairo_t* cr) {
    if (!tRecord) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    jot(entry, {bits(m.xx), bits(m.yx), bits(m.xy), bits(m.yy), bits(m.x0), bits(m.y0)});
}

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

// Frames ended on this thread.
thread_local std::uint64_t tFramesEnded = 0;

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
thread_local Staged tStaged;

// A soft shadow of the layer's outline: a few widening, fading copies of the rounded bounds.
void paintShadow(CairoGraphics& g, const View& v) {
    const Layer& L = v.layer();
    if (L.shadowOpacity() <= 0 || L.shadowColor().isClear()) return;
    // Only a layer with a filled outline casts the outline's shadow.
    if (!L.backgroundColor() || L.backgroundColor()->isClear()) return;
    const Rect b = v.bounds().offsetBy(L.shadowOffset().width, L.shadowOffset().height);
    const double radius = L.shadowRadius();
    const int steps = radius > 0 ? 4 : 1;
    const Color c = L.shadowColor().withAlpha(L.shadowColor().a() * L.shadowOpacity());
    for (int i = steps; i >= 1; --i) {
        const double grow = radius * i / steps;
        g.fillRoundedRect(b.insetBy(-grow, -grow), L.cornerRadius() + grow, corner::All,
                          c.withAlpha(c.a() / (steps + 1)));
    }
}

// Where a view's own drawing may reach, in its superview's space: its frame, and what its `draw`
// puts past it (art larger than its view, text longer than its label).
Rect reach(const View& v);

bool outsideClip(cairo_t* cr, const Rect& box) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return box.maxX() <= x0 || box.minX() >= x1 || box.maxY() <= y0 || box.minY() >= y1;
}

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

// Source-over of `top` on `bottom`, straight (not premultiplied) colours.
Color over(const Color& top, const Color& bottom) {
    const double a = top.a() + bottom.a() * (1 - top.a());
    if (a <= 0) return Color(0, 0, 0, 0);
    const auto mix = [&](double t, double b) { return (t * top.a() + b * bottom.a() * (1 - top.a())) / a; };
    return Color(mix(top.r(), bottom.r()), mix(top.g(), bottom.g()), mix(top.b(), bottom.b()), a);
}

// The one colour of a view whose whole painting is solid fills of its bounds: its background, a
// blur's tint, and subviews that fill exactly the same rectangle the same way (or paint nothing).
// Such a view (the pop-ups' dimmed, blurred backdrop) composites to one fill instead of an
// offscreen group the size of the screen per frame. Anything else answers nothing.
std::optional<Color> flatColour(const View& v) {
    const Layer& L = v.layer();
    if (L.shadowOpacity() > 0 || L.borderWidth() > 0 || L.mask() || L.cornerRadius() > 0) return std::nullopt;
    Color colour(0, 0, 0, 0);
    if (const auto& bg = L.backgroundColor()) {
        if (bg->isPattern()) return std::nullopt;
        colour = over(*bg, colour);
    }
    if (v.drawsContent()) {
        const auto* effect = dynamic_cast<const VisualEffectView*>(&v);
        if (!effect) return std::nullopt;
        colour = over(effect->tint(), colour);
    }
    for (const auto& sub : v.subviews()) {
        const Layer& SL = sub->layer();
        if (SL.isHidden() || SL.opacity() <= 0) continue;
        if (!(sub->frame() == L.bounds()) || !sub->transform().isIdentity()) return std::nullopt;
        const auto inner = flatColour(*sub);
        if (!inner) return std::nullopt;
        colour = over(inner->withAlpha(inner->a() * SL.opacity()), colour);
    }
    return colour;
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

// What paintTree writes down for a view the clip leaves out, as if it were painted.
void jotUnpainted(const View& v) {
    if (!tRecord) return;
    jotView(v);
    carryOver(v);
    const Layer& L = v.layer();
    if (L.isHidden() || L.opacity() <= 0) return;
    const AffineTransform p = L.transformToSuperlayer();
    if (!(std::abs(p.a * p.d - p.b * p.c) > 1e-12)) return;
    if (L.opacity() < 1 && !v.subviews().empty() && flatColour(v)) {
        for (const auto& sub : v.subviews()) {
            jotSubtree(*sub);
            carryOverSubtree(*sub);
        }
        return;
    }
    for (const auto& sub : v.subviews())
        jotUnpainted(*sub);
}

// The view after whose subtree the caller's step runs (paintWindow with a mark), its ancestors,
// and whether the step ran.
struct Mark {
    std::vector<const View*> chain;  // the mark and its ancestors
    const std::function<void()>* step = nullptr;
    bool done = false;
    bool holds(const View* v) const { return std::find(chain.begin(), chain.end(), v) != chain.end(); }
    void run() {
        if (done) return;
        done = true;
        (*step)();
    }
};
thread_local Mark* tMark = nullptr;

void paintTreeBody(CairoGraphics& g, const View& v, bool placed);

// In a frame that repaints a region, the clips the tree sets without the region's (a context on
// no pixels): what the tree leaves out is decided as in a whole frame, so both paint the same.
thread_local cairo_t* tTreeClip = nullptr;

// Follows paintTree's transform and clips on tTreeClip for one view.
class TreeClip {
public:
    explicit TreeClip(cairo_t* cr) {
        if (!tTreeClip) return;
        cairo_save(tTreeClip);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(tTreeClip, &m);
    }
    ~TreeClip() {
        if (tTreeClip) cairo_restore(tTreeClip);
    }
    TreeClip(const TreeClip&) = delete;
    TreeClip& operator=(const TreeClip&) = delete;
    void roundedRect(const Rect& r, double radius, unsigned corners) {
        if (!tTreeClip) return;
        CairoGraphics shadow(tTreeClip);
        if (radius > 0)
            shadow.clipToRoundedRect(r, radius, corners);
        else
            shadow.clipToRect(r);
    }
};

// Where a view's own drawing can reach, in its own space: its bounds and what its `draw` puts past them.
Rect ownReach(const View& v);

// How much of a view's own drawing (a box in user space) lies where the surface holds what lies
// behind it, in a frame that puts blurs' backdrops back: all of it (or no such frame), part, none.
enum class Own { All, Part, None };
Own ownPart(cairo_t* cr, const Rect& box) {
    if (!tRecord || !tRecord->valid) return Own::All;
    double x0, y0, x1, y1;
    deviceBox(cr, box, x0, y0, x1, y1);
    if (!(x1 > x0 && y1 > y0)) return Own::All;
    // A pixel more each way for antialiased edges.
    const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
    const cairo_rectangle_int_t r{ix0, iy0, static_cast<int>(std::ceil(x1)) + 1 - ix0,
                                  static_cast<int>(std::ceil(y1)) + 1 - iy0};
    switch (cairo_region_contains_rectangle(tRecord->valid, &r)) {
        case CAIRO_REGION_OVERLAP_IN:
            return Own::All;
        case CAIRO_REGION_OVERLAP_OUT:
            return Own::None;
        default:
            return Own::Part;
    }
}

// Runs a view's own drawing where it may paint: nowhere, clipped to where the surface holds what
// lies behind it, or as it is.
template <class F>
void ownDrawing(cairo_t* cr, Own own, F&& draw) {
    if (own == Own::None) return;
    if (own == Own::All) {
        draw();
        return;
    }
    cairo_save(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (int i = 0, n = cairo_region_num_rectangles(tRecord->valid); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(tRecord->valid, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_set_matrix(cr, &m);
    cairo_clip(cr);
    draw();
    cairo_restore(cr);
}

// The class of the nearest view of the product's own (not a platform class) at or above `v`.
std::string ownerName(const View& v) {
    std::string name = v.className();
    for (auto up = v.superview(); up && name.starts_with("UI"); up = up->superview())
        name = up->className();
    return name;
}

void paintTree(CairoGraphics& g, const View& v, bool placed) {
    paintTreeBody(g, v, placed);
    if (tMark && !tMark->done && tMark->holds(&v)) tMark->run();
}

void paintTreeBody(CairoGraphics& g, const View& v, bool placed) {
    jotView(v);
    const Layer& L = v.layer();
    if (L.isHidden() || L.opacity() <= 0) return;
    cairo_t* cr = g.cairo();
    const AffineTransform placement = L.transformToSuperlayer();
    // A layer scaled to nothing shows nothing, and its singular matrix would put the whole cairo
    // context into an error state, so nothing after it would be painted either.
    if (placed && !(std::abs(placement.a * placement.d - placement.b * placement.c) > 1e-12)) return;
    g.save();
    if (placed)
        g.concat(placement);
    else
        g.concat(AffineTransform::translation(-L.bounds().origin.x, -L.bounds().origin.y));
    TreeClip treeClip(cr);
    const Rect bounds = L.bounds();
    const double alpha = L.opacity();
    putBackBackdrop(cr, v, bounds);
    Own own = Own::All;
    if (tRecord && tRecord->valid) {
        Rect box = v.drawsContent() ? ownReach(v) : bounds;
        if (L.shadowOpacity() > 0) {
            const Rect shadow = bounds.offsetBy(L.shadowOffset().width, L.shadowOffset().height)
                                    .insetBy(-L.shadowRadius() - 1, -L.shadowRadius() - 1);
            box = box.unionWith(shadow);
        }
        own = ownPart(cr, box);
    }
    if (alpha < 1 && !v.subviews().empty()) {
        if (const auto flat = flatColour(v)) {
            for (const auto& sub : v.subviews())
                jotSubtree(*sub);
            if (own == Own::None) carryOverSubtree(v);
            g.setAlpha(alpha);
            ownDrawing(cr, own, [&] {
                paintFlatBlurs(cr, v, bounds, g.alpha());
                if (!flat->isClear()) g.fillRect(bounds, *flat);
            });
            g.restore();
            return;
        }
    }
    const bool group = alpha < 1 && !v.subviews().empty();
    ownDrawing(cr, own, [&] { paintShadow(g, v); });
    const double outer = g.alpha();
    if (group) {
        cairo_push_group(cr);
        g.setAbsoluteAlpha(1);
        if (TextProbe* probe = textProbe()) probe->groupAlphas.push_back(alpha * outer);
    } else {
        g.setAlpha(alpha);
    }
    if (const auto& m = L.mask()) {
        g.clipToRoundedRect(m->rect, m->radius, m->corners);
        treeClip.roundedRect(m->rect, m->radius, m->corners);
    }
    const double radius = L.cornerRadius();
    if (const auto& bg = L.backgroundColor()) {
        ownDrawing(cr, own, [&] {
            if (radius > 0)
                g.fillRoundedRect(bounds, radius, L.maskedCorners(), *bg);
            else
                g.fillRect(bounds, *bg);
        });
    }
    if (L.masksToBounds()) {
        if (radius > 0)
            g.clipToRoundedRect(bounds, radius, L.maskedCorners());
        else
            g.clipToRect(bounds);
        treeClip.roundedRect(bounds, radius, L.maskedCorners());
    }
    if (v.drawsContent() && own == Own::None) carryOver(v);
    if (v.drawsContent()) {
        ownDrawing(cr, own, [&] {
            if (const auto* effect = dynamic_cast<const VisualEffectView*>(&v))
                paintBackdropBlur(cr, bounds, g.alpha(), effect);
            const std::uint64_t once = textsPaintedOnce();
            if (TextProbe* probe = textProbe()) probe->owner = ownerName(v);
            v.draw(g, bounds);
            if (tRecord && textsPaintedOnce() != once) {
                // Its next paint differs: a blur over it now is not to be taken for the next frame's.
                tRecord->paintedOnce.push_back(&v);
                jot(kFresh, {++gFresh});
            }
        });
    }
    for (const auto& sub : v.subviews()) {
        const Layer& SL = sub->layer();
        // Skip what lies wholly outside the clip (only when nothing of it can stick out), and in a
        // frame that repaints a region, what reaches nothing of it.
        if (SL.isHidden() || SL.opacity() <= 0 ||
            ((sub->subviews().empty() || SL.masksToBounds()) && SL.shadowOpacity() <= 0 &&
             (outsideClip(tTreeClip ? tTreeClip : cr, SL.frame()) ||
              (tTreeClip && outsideClip(cr, sub->drawsContent() ? reach(*sub) : SL.frame()))))) {
            jotUnpainted(*sub);
            if (tMark && !tMark->done && tMark->holds(sub.get())) tMark->run();
            continue;
        }
        paintTree(g, *sub, true);
    }
    if (L.borderWidth() > 0) {
        ownDrawing(cr, own,
                   [&] { g.strokeRoundedRect(bounds, radius, L.maskedCorners(), L.borderWidth(), L.borderColor()); });
    }
    if (group) {
        if (TextProbe* probe = textProbe()) probe->groupAlphas.pop_back();
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha * outer);
    }
    g.restore();
}

double effectiveScale(double scale) { return scale > 0 ? scale : Screen::main().scale(); }

Status writeSurface(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    const cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) return Error{1, "cannot write " + path + ": " + cairo_status_to_string(st)};
    return Status::success();
}

}  // namespace

void paintView(cairo_t* cr, const View& view) {
    install();
    jotMatrix(kPlaced, cr);
    CairoGraphics g(cr);
    paintTree(g, view, false);
}

void paintWindow(cairo_t* cr, const Window& window) {
    install();
    jotMatrix(kPlaced, cr);
    CairoGraphics g(cr);
    paintTree(g, window, true);
}

void paintWindow(cairo_t* cr, const Window& window, const View* mark, const std::function<void()>& atMark) {
    Mark m;
    for (const View* v = mark; v; v = v->superview().get())
        m.chain.push_back(v);
    m.step = &atMark;
    Mark* outer = tMark;
    tMark = &m;
    paintWindow(cr, window);
    tMark = outer;
    m.run();  // a mark outside this window
}

void paintScreen(cairo_t* cr, const Color& background) {
    install();
    CairoGraphics g(cr);
    const Rect screen = Screen::main().bounds();
    const auto windows = Application::shared().windows();
    // The back-most shown window paints the whole screen itself when it is opaque and full.
    const Window* back = nullptr;
    for (const auto& w : windows) {
        if (!w->isHidden()) {
            back = w.get();
            break;
        }
    }
    const bool covered = back && back->frame() == screen && back->transform().isIdentity() && back->alpha() >= 1 &&
                         back->backgroundColor() && !back->backgroundColor()->isPattern() &&
                         back->backgroundColor()->a() >= 1;
    if (!covered) g.fillRect(screen, background);
    for (const auto& w : windows) {
        if (!w->isHidden()) paintTree(g, *w, true);
    }
}

Frame::Frame(cairo_t* cr, const cairo_region_t* repaint) : outer_(tRecord), record_(std::make_unique<Record>()) {
    tRecord = record_.get();
    cairo_surface_t* target = cairo_get_target(cr);
    // The surface remembers its last frame: a kept backdrop that frame painted is what lies
    // behind its blur outside a region repainted now.
    static cairo_user_data_key_t lastFrameKey;
    static std::atomic<std::uint64_t> serials{0};
    record_->serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    record_->previous = reinterpret_cast<std::uintptr_t>(cairo_surface_get_user_data(target, &lastFrameKey));
    // The serial itself is the datum (never dereferenced).
    cairo_surface_set_user_data(
        target, &lastFrameKey,
        reinterpret_cast<void*>(std::uintptr_t(record_->serial)),  // NOLINT(performance-no-int-to-ptr)
        nullptr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0, sx = 1, sy = 1;
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        x1 = cairo_image_surface_get_width(target), y1 = cairo_image_surface_get_height(target);
    } else if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_RECORDING) {
        cairo_rectangle_t e;
        if (cairo_recording_surface_get_extents(target, &e)) x0 = e.x, y0 = e.y, x1 = e.width, y1 = e.height;
    }
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    jot(kBegin, {std::uint64_t(cairo_surface_get_type(target)), bits(x0), bits(y0), bits(x1), bits(y1), bits(dx),
                 bits(dy), bits(sx), bits(sy), untrackedDisplayStamp()});
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    jot(kBegin, {bits(x0), bits(y0), bits(x1), bits(y1)});
    jotMatrix(kBegin, cr);
    if (repaint && tStaged.region == repaint && tStaged.before == tFramesEnded && tStaged.first &&
        cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        record_->valid = cairo_region_copy(tStaged.first);
        record_->triggers = tStaged.triggers;
        record_->ringsLeft = tStaged.triggers.size();
        const int* b = tStaged.last;
        if (b[2] > b[0] && b[3] > b[1]) {
            // Taken before the frame clears its region.
            record_->last = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b[2] - b[0], b[3] - b[1]);
            record_->lastAt[0] = b[0], record_->lastAt[1] = b[1];
            cairo_surface_flush(target);
            cairo_surface_flush(record_->last);
            if (!copyPixels(target, 0, 0, record_->last, b[0], b[1], {b[0], b[1], b[2] - b[0], b[3] - b[1]})) {
                cairo_surface_destroy(record_->last);
                record_->last = nullptr;
            } else {
                cairo_surface_mark_dirty(record_->last);
            }
        }
    }
    if (repaint) {
        record_->repaint = repaint;
        double ex0, ey0, ex1, ey1;
        cairo_clip_extents(cr, &ex0, &ey0, &ex1, &ey1);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        double dx0 = ex0, dy0 = ey0, dx1 = ex1, dy1 = ey1;
        cairo_user_to_device(cr, &dx0, &dy0);
        cairo_user_to_device(cr, &dx1, &dy1);
        const cairo_rectangle_t extents{std::min(dx0, dx1), std::min(dy0, dy1), std::abs(dx1 - dx0),
                                        std::abs(dy1 - dy0)};
        treeClipSurface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        treeClip_ = cairo_create(treeClipSurface_);
        cairo_set_matrix(treeClip_, &m);
        outerTreeClip_ = tTreeClip;
        tTreeClip = treeClip_;
        const int n = cairo_region_num_rectangles(repaint);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(repaint, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_restore(cr);
        cairo_clip(cr);
    }
}

Frame::~Frame() {
    ++tFramesEnded;
    tRecord = outer_;
    if (record_->valid) cairo_region_destroy(record_->valid);
    if (record_->last) cairo_surface_destroy(record_->last);
    if (treeClip_) {
        tTreeClip = outerTreeClip_;
        cairo_destroy(treeClip_);
        cairo_surface_destroy(treeClipSurface_);
    }
}

bool Frame::missedBackdrop() const { return record_->missed || record_->ringsLeft > 0; }

const std::vector<const View*>& Frame::paintsDifferentlyNextTime() const { return record_->paintedOnce; }

void Frame::note(double value) {
    if (tRecord == record_.get()) jot(kNoted, {bits(value)});
}

// ---- Changed regions ----

namespace {

// A box in device pixels (empty when x1 <= x0 or y1 <= y0).
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    static Box all() { return {-1e9, -1e9, 1e9, 1e9}; }
    Box meet(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box join(const Box& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box grown(double d) const { return empty() ? *this : Box{x0 - d, y0 - d, x1 + d, y1 + d}; }
};

Box deviceBoxOf(const cairo_matrix_t& m, const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return {};
    Box b{1e300, 1e300, -1e300, -1e300};
    for (Point p : {r.origin, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
        double x = p.x, y = p.y;
        cairo_matrix_transform_point(&m, &x, &y);
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
    return b;
}

// Where a view's own drawing can put pixels: the device box of every operation its `draw` does,
// inside the clips it sets (nothing is painted).
class ExtentsGraphics final : public GraphicsContext {
public:
    ExtentsGraphics(const cairo_matrix_t& m, const Box& clip) : m_(m), clip_(clip) {}
    Box ink() const { return ink_; }

    void save() override { stack_.push_back({m_, clip_}); }
    void restore() override {
        if (stack_.empty()) return;
        m_ = stack_.back().first, clip_ = stack_.back().second;
        stack_.pop_back();
    }
    void concat(const AffineTransform& t) override {
        cairo_matrix_t l;
        cairo_matrix_init(&l, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_matrix_multiply(&m_, &l, &m_);
    }
    void setAlpha(double) override {}
    void clipToRect(const Rect& r) override { clip_ = clip_.meet(deviceBoxOf(m_, r.standardized())); }
    void clipToRoundedRect(const Rect& r, double, unsigned) override { clipToRect(r); }
    void fillRect(const Rect& r, const Color&) override { add(r); }
    void fillRoundedRect(const Rect& r, double, unsigned, const Color&) override { add(r); }
    void strokeRoundedRect(const Rect& r, double, unsigned, double, const Color&) override { add(r); }
    void fillEllipse(const Rect& r, const Color&) override { add(r); }
    void strokeLine(Point a, Point b, double width, const Color&, bool) override {
        const double h = std::abs(width) / 2 + 1;
        add(Rect{std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::abs(a.x - b.x) + 2 * h,
                 std::abs(a.y - b.y) + 2 * h});
    }
    void fillPolygon(const std::vector<Point>& points, const Color&) override {
        if (points.empty()) return;
        double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
        for (Point p : points)
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        add(Rect{x0, y0, x1 - x0, y1 - y0});
    }
    void drawImage(const Image&, const Rect& destination) override { add(destination); }
    void drawText(const TextLayout& layout, Point origin) override {
        if (const auto* p = dynamic_cast<const PangoTextLayout*>(&layout)) {
            add(p->inkBox().offsetBy(origin.x, origin.y));
            return;
        }
        const Size size = layout.size();
        add(Rect{origin, size}.insetBy(-size.height - 4, -size.height - 4));
    }

private:
    void add(const Rect& r) { ink_ = ink_.join(deviceBoxOf(m_, r.standardized()).meet(clip_)); }
    cairo_matrix_t m_;
    Box clip_;
    Box ink_;
    std::vector<std::pair<cairo_matrix_t, Box>> stack_;
};

Rect ownReach(const View& v) {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    ExtentsGraphics measure(m, Box::all());
    v.draw(measure, v.bounds());
    const Box b = measure.ink().join(deviceBoxOf(m, v.bounds()));
    if (b.empty()) return v.bounds();
    return {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
}

Rect reach(const View& v) {
    const AffineTransform p = v.layer().transformToSuperlayer();
    cairo_matrix_t m;
    cairo_matrix_init(&m, p.a, p.b, p.c, p.d, p.tx, p.ty);
    ExtentsGraphics measure(m, Box::all());
    v.draw(measure, v.bounds());
    Box b = measure.ink().join(deviceBoxOf(m, v.bounds()));
    if (b.empty()) return v.frame();
    return {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
}

std::uint64_t mixed(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }

std::uint64_t mixedColour(std::uint64_t h, const Color& c) {
    h = mixed(h, reinterpret_cast<std::uintptr_t>(c.pattern().get()));
    for (double d : {c.r(), c.g(), c.b(), c.a()})
        h = mixed(h, bits(d));
    return h;
}

// What a view that draws nothing itself paints of its own: its layer's look. (Its display stamp
// also changes with its list of subviews, which alone repaints none of its pixels.)
std::uint64_t layerLook(const View& v) {
    const Layer& L = v.layer();
    std::uint64_t h = 0x5bd1e995;
    if (const auto& bg = L.backgroundColor()) h = mixedColour(mixed(h, 1), *bg);
    const Rect b = L.bounds();
    for (double d : {b.origin.x, b.origin.y, b.size.width, b.size.height, L.cornerRadius(), L.borderWidth(),
                     L.shadowOpacity(), L.shadowRadius(), L.shadowOffset().width, L.shadowOffset().height})
        h = mixed(h, bits(d));
    h = mixed(h, L.maskedCorners() | (L.masksToBounds() ? 1u << 20 : 0u));
    h = mixedColour(mixedColour(h, L.borderColor()), L.shadowColor());
    if (const auto& m = L.mask()) {
        for (double d : {m->rect.origin.x, m->rect.origin.y, m->rect.size.width, m->rect.size.height, m->radius})
            h = mixed(h, bits(d));
        h = mixed(h, m->corners);
    }
    return h;
}

std::uint64_t subtreeStamps(const View& v, std::uint64_t h) {
    h = mixed(h, displayStamp(v));
    for (const auto& sub : v.subviews())
        h = subtreeStamps(*sub, h);
    return h;
}

}  // namespace

struct ChangedRegion::State {
    // A view as the last frames saw it: its look, where and how it was painted, where its pixels lie.
    struct Seen {
        std::uint64_t look = 0;
        double m[6] = {0, 0, 0, 0, 0, 0};
        double alpha = 0;
        int box[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in device pixels; empty when nothing painted
        std::size_t order = 0;
        bool changed = false;  // since the frame before (not compared)
        bool operator==(const Seen& o) const {
            return look == o.look && std::equal(m, m + 6, o.m) && alpha == o.alpha && std::equal(box, box + 4, o.box);
        }
    };
    std::unordered_map<const View*, Seen> last, now;
    std::unordered_set<const View*> again;
    bool fresh = true;  // nothing kept yet
    int width = 0, height = 0;
    cairo_matrix_t toDevice{};
    std::uint64_t context = 0, untracked = 0;
    bool whole = false;  // this frame repaints everything
    cairo_region_t* region = nullptr;
    std::size_t place = 0;  // the visited view's index among its siblings
    // Where this frame's changes lie and where they come in paint order, now and in the last frame
    // (SIZE_MAX where the view is not painted).
    struct Change {
        std::size_t order, lastOrder;
        Box box;
    };
    std::vector<Change> changes;
    // Blurs told where the changes behind them lie this frame, in paint order (none: changed
    // all over), kept to be untold at the next.
    struct Told {
        std::shared_ptr<void> handle;
        std::optional<std::vector<std::array<int, 4>>> behind;
    };
    std::vector<Told> told;
    struct Blur {
        std::size_t order;
        const View* view;
        Box sample;
        double unit;  // device pixels a point
        Box rect;     // where it paints (whole pixels); empty for a see-through stack of blurs
        Box all;      // its bounds on the surface
    };
    std::vector<Blur> blurs;
    // Blurs told to put their backdrops back where this frame paints them again (kept to be
    // untold at the next).
    struct Ring {
        std::shared_ptr<void> handle;
        std::vector<std::array<int, 4>> boxes;
        bool fromLast;
        const View* trigger;
    };
    std::vector<Ring> rings;
    bool nodes = false;  // a web view's node is shown: holes are cleared after what lies behind

    Box surface() const { return {0, 0, double(width), double(height)}; }
    static Box boxOf(const int (&b)[4]) { return {double(b[0]), double(b[1]), double(b[2]), double(b[3])}; }

    void damage(const int (&b)[4]) {
        if (b[2] <= b[0] || b[3] <= b[1]) return;
        const cairo_rectangle_int_t r{b[0], b[1], b[2] - b[0], b[3] - b[1]};
        cairo_region_union_rectangle(region, &r);
    }
    void damage(const Box& box) {
        const Box b = box.meet(surface());
        if (b.empty()) return;
        const int r[4] = {static_cast<int>(std::floor(b.x0)), static_cast<int>(std::floor(b.y0)),
                          static_cast<int>(std::ceil(b.x1)), static_cast<int>(std::ceil(b.y1))};
        damage(r);
    }
    // What a blur over `all` (its bounds on the surface) reads, as its painter works it out: its
    // sample box and the resampling filter's reach around it, on the surface.
    Box nearOf(const Box& all, const BlurGrid& grid) const {
        const double margin = std::ceil(2 * grid.sigma);
        const double x0 = std::max(0.0, std::floor(all.x0 - margin)), y0 = std::max(0.0, std::floor(all.y0 - margin));
        const double x1 = std::min(double(width), std::ceil(all.x1 + margin));
        const double y1 = std::min(double(height), std::ceil(all.y1 + margin));
        const int reach = samplerReach(grid.step);
        return {std::max(0.0, double(static_cast<int>(x0) - reach)),
                std::max(0.0, double(static_cast<int>(y0) - reach)),
                std::min(double(static_cast<int>(x1) + reach), double(width)),
                std::min(double(static_cast<int>(y1) + reach), double(height))};
    }
    Box pixels(const Box& box) const {
        const Box b = box.meet(surface());
        if (b.empty()) return {};
        return {std::floor(b.x0), std::floor(b.y0), std::ceil(b.x1), std::ceil(b.y1)};
    }

    // Notes a view in paint order; `ink` is where its own pixels lie (before rounding).
    void see(const View& v, std::uint64_t look, const cairo_matrix_t& m, double alpha, const Box& ink) {
        Seen seen;
        seen.look = mixed(look, place);  // a view moved among its siblings paints over others
        const double mm[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
        std::copy(mm, mm + 6, seen.m);
        seen.alpha = alpha;
        // One pixel more each way: antialiased edges and art copied at rounded pixels.
        const Box b = ink.grown(1).meet(surface());
        if (!b.empty()) {
            seen.box[0] = static_cast<int>(std::floor(b.x0)), seen.box[1] = static_cast<int>(std::floor(b.y0));
            seen.box[2] = static_cast<int>(std::ceil(b.x1)), seen.box[3] = static_cast<int>(std::ceil(b.y1));
        }
        seen.order = now.size();
        const auto old = last.find(&v);
        const bool changed =
            old == last.end() || !(old->second == seen) || again.count(&v) != 0 || redrawsContinuously(&v);
        if (changed) {
            const std::size_t lastOrder = old != last.end() ? old->second.order : SIZE_MAX;
            if (old != last.end()) changes.push_back({seen.order, lastOrder, boxOf(old->second.box)});
            changes.push_back({seen.order, lastOrder, boxOf(seen.box)});
        }
        seen.changed = changed;
        now[&v] = seen;
    }

    void visit(const View& v, const cairo_matrix_t& parent, const Box& clip, double alpha, bool placed) {
        const Layer& L = v.layer();
        const AffineTransform p = L.transformToSuperlayer();
        if (L.isHidden() || L.opacity() <= 0 || (placed && !(std::abs(p.a * p.d - p.b * p.c) > 1e-12))) {
            see(v, displayStamp(v), parent, 0, {});  // nothing painted, but what lies behind a blur changes
            return;
        }
        if (dynamic_cast<const WebViewNode*>(&v)) nodes = true;
        cairo_matrix_t local, m;
        if (placed)
            cairo_matrix_init(&local, p.a, p.b, p.c, p.d, p.tx, p.ty);
        else
            cairo_matrix_init_translate(&local, -L.bounds().origin.x, -L.bounds().origin.y);
        cairo_matrix_multiply(&m, &local, &parent);
        const Rect bounds = L.bounds();
        const double a = alpha * L.opacity();
        const Box all = deviceBoxOf(m, bounds);
        if (L.opacity() < 1 && !v.subviews().empty() && flatColour(v)) {
            // One fill of the bounds for the whole stack, its blurs included.
            see(v, subtreeStamps(v, 0), m, a, all.meet(clip));
            if (stackBlurs(v)) {
                // A blur view whose own subviews blur nothing paints where a blur alone would.
                const bool alone = dynamic_cast<const VisualEffectView*>(&v) &&
                                   std::none_of(v.subviews().begin(), v.subviews().end(), [](const auto& sub) {
                                       return !sub->isHidden() && sub->alpha() > 0 && stackBlurs(*sub);
                                   });
                blurs.push_back(
                    {now.size() - 1, &v, sampleOf(m, all), unitOf(m), alone ? pixels(all.meet(clip)) : Box{}, all});
            }
            return;
        }
        Box ink;
        if (L.shadowOpacity() > 0 && !L.shadowColor().isClear()) {
            const Rect s = bounds.offsetBy(L.shadowOffset().width, L.shadowOffset().height)
                               .insetBy(-L.shadowRadius(), -L.shadowRadius());
            ink = ink.join(deviceBoxOf(m, s).meet(clip));
        }
        Box inner = clip;
        if (const auto& mask = L.mask()) inner = inner.meet(deviceBoxOf(m, mask->rect.standardized()));
        if (L.backgroundColor() || L.borderWidth() > 0) ink = ink.join(all.meet(inner));
        Box content = inner;
        if (L.masksToBounds()) content = content.meet(all);
        const bool blur = v.drawsContent() && dynamic_cast<const VisualEffectView*>(&v);
        if (v.drawsContent()) {
            ExtentsGraphics measure(m, content);
            v.draw(measure, bounds);
            ink = ink.join(measure.ink());
            if (blur) ink = ink.join(all.meet(content));
        }
        see(v, v.drawsContent() ? displayStamp(v) : layerLook(v), m, a, ink);
        if (blur) blurs.push_back({now.size() - 1, &v, sampleOf(m, all), unitOf(m), pixels(all.meet(inner)), all});
        std::size_t i = 0;
        for (const auto& sub : v.subviews()) {
            place = i++;
            visit(*sub, m, content, a, true);
        }
    }

    static bool stackBlurs(const View& v) {
        if (dynamic_cast<const VisualEffectView*>(&v)) return true;
        for (const auto& sub : v.subviews()) {
            if (!sub->isHidden() && sub->alpha() > 0 && stackBlurs(*sub)) return true;
        }
        return false;
    }

    void tell(const View& v, const std::optional<std::vector<std::array<int, 4>>>& behind) {
        if (const auto* effect = dynamic_cast<const VisualEffectView*>(&v)) {
            if (!effect->painterHandle) effect->painterHandle = std::make_shared<KeptBackdrops>();
            told.push_back({effect->painterHandle, behind});
        }
        for (const auto& sub : v.subviews())
            tell(*sub, behind);
    }
    // The told blurs learn the region their changes are for (the last word on each wins), or
    // forget them.
    void untell(const cairo_region_t* repaint) {
        for (const auto& t : told) {
            auto* kept = static_cast<KeptBackdrops*>(t.handle.get());
            kept->changesFor = repaint && t.behind ? repaint : nullptr;
            kept->changesBefore = tFramesEnded;
            kept->changes = repaint && t.behind ? *t.behind : std::vector<std::array<int, 4>>{};
        }
        for (const auto& r : rings) {
            auto* kept = static_cast<KeptBackdrops*>(r.handle.get());
            kept->ringFor = repaint;
            kept->ringBefore = tFramesEnded;
            kept->ring = repaint ? r.boxes : std::vector<std::array<int, 4>>{};
            kept->fromLast = r.fromLast;
        }
        if (!repaint) told.clear(), rings.clear();
    }
    // Whether a blur keeps what lay behind it on a kept surface, to put back.
    static bool keepsBackdrop(const View& v) {
        const auto* effect = dynamic_cast<const VisualEffectView*>(&v);
        if (!effect || !effect->painterHandle) return false;
        const auto& kept = static_cast<KeptBackdrops*>(effect->painterHandle.get())->kept;
        return std::any_of(kept.begin(), kept.end(), [](const KeptBackdrop& k) { return k.backdrop != nullptr; });
    }

    static double unitOf(const cairo_matrix_t& m) { return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx)); }
    // What a blur over `box` samples: the box and the blur's reach around it.
    static Box sampleOf(const cairo_matrix_t& m, const Box& box) {
        return box.grown(std::ceil(VisualEffectView::kBlurRadius * unitOf(m)) + 2);
    }
};

ChangedRegion::ChangedRegion() : state_(std::make_unique<State>()) {}
ChangedRegion::~ChangedRegion() {
    state_->untell(nullptr);
    if (state_->region) cairo_region_destroy(state_->region);
}

void ChangedRegion::begin(int width, int height, const cairo_matrix_t& toDevice, std::uint64_t context) {
    State& s = *state_;
    const double was[6] = {s.toDevice.xx, s.toDevice.yx, s.toDevice.xy, s.toDevice.yy, s.toDevice.x0, s.toDevice.y0};
    const double is[6] = {toDevice.xx, toDevice.yx, toDevice.xy, toDevice.yy, toDevice.x0, toDevice.y0};
    // Window order, the screen and web views' places are tied to no view: any change repaints all.
    s.whole = s.fresh || width != s.width || height != s.height || !std::equal(was, was + 6, is) ||
              context != s.context || s.untracked != untrackedDisplayStamp();
    s.width = width, s.height = height, s.toDevice = toDevice, s.context = context;
    s.untracked = untrackedDisplayStamp();
    s.now.clear();
    s.blurs.clear();
    s.changes.clear();
    s.untell(nullptr);
    s.nodes = false;
    if (s.region) cairo_region_destroy(s.region);
    s.region = cairo_region_create();
}

void ChangedRegion::addWindow(const Window& window) {
    state_->place = 0;
    state_->visit(window, state_->toDevice, Box::all(), 1, true);
}

void ChangedRegion::paintAgain(const std::vector<const View*>& views) {
    state_->again.insert(views.begin(), views.end());
}

cairo_region_t* ChangedRegion::finish() {
    State& s = *state_;
    // Views that went: where they were.
    for (const auto& [view, seen] : s.last) {
        if (s.now.count(view)) continue;
        s.changes.push_back({SIZE_MAX, seen.order, State::boxOf(seen.box)});
    }
    // A blur view can be painted again over its backdrop put back rather than over the views behind
    // it painted again: an unchanged one from the backdrop it keeps, a new one from the surface's
    // last frame (unless web views' holes are cleared over what lies behind it).
    const std::size_t blurs = s.blurs.size();
    std::vector<char> putsBack(blurs, 0);
    std::vector<std::vector<Box>> rings(blurs);
    // Where each puts it back: the blur itself, or before a new one, the first of the new views
    // painted just before it inside it (a new cover's own fill lies behind its blur).
    std::vector<std::size_t> from(blurs, 0);
    std::vector<const View*> byOrder(s.now.size(), nullptr);
    for (const auto& [view, seen] : s.now)
        byOrder[seen.order] = view;
    const auto within = [](const Box& a, const Box& b) {
        return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
    };
    for (std::size_t b = 0; b < blurs; ++b) {
        const auto& blur = s.blurs[b];
        from[b] = blur.order;
        if (blur.rect.empty() || s.whole) continue;
        const auto before = s.last.find(blur.view);
        // A new one blurs afresh, so all it samples has to be put back (a cover of the whole surface).
        putsBack[b] = before == s.last.end() ? !s.nodes && within(s.pixels(blur.sample), blur.rect)
                                             : !s.now[blur.view].changed && State::keepsBackdrop(*blur.view);
        if (!putsBack[b] || before != s.last.end()) continue;
        while (from[b] > 0) {
            const View* v = byOrder[from[b] - 1];
            if (!v || s.last.count(v)) break;
            const auto& seen = s.now[v];
            const Box drawn = s.pixels(State::boxOf(seen.box));
            if (!(seen.alpha > 0) || (!drawn.empty() && !within(drawn, blur.rect))) break;
            --from[b];
        }
    }
    // Where the views are painted from the bottom: the old and new places of what changed, unless
    // it lies after such a blur, inside it (there, the blur's backdrop is put back instead).
    cairo_region_t* first = s.region;
    for (const auto& change : s.changes) {
        const Box box = s.pixels(change.box);
        std::size_t by = SIZE_MAX;
        for (std::size_t b = blurs; !box.empty() && b-- > 0;) {
            if (!putsBack[b]) continue;
            const auto& blur = s.blurs[b];
            const auto before = s.last.find(blur.view);
            const bool fresh = before == s.last.end();
            // A new blur's backdrop is the last frame's pixels: none of what was painted after it.
            if (fresh ? change.lastOrder != SIZE_MAX || change.order < from[b]
                      : change.order <= blur.order || change.lastOrder <= before->second.order)
                continue;
            if (!within(box, blur.rect)) continue;
            // Not what a later blur samples: that one blurs it again from the bottom.
            bool sampledLater = false;
            for (std::size_t c = b + 1; c < blurs; ++c)
                sampledLater = sampledLater || !box.meet(s.blurs[c].sample).empty();
            if (sampledLater) continue;
            by = b;
            break;
        }
        if (by == SIZE_MAX)
            s.damage(box);
        else
            rings[by].push_back(box);
    }
    // A blur with changes before it in paint order blurs again what they touch of its backdrop:
    // they are painted again grown by the blur's reach (the resampling filter's, then the box
    // passes' over whole cells, then the scaling back up). A blur that is new or changed itself
    // blurs anew: all it samples is painted again (a blur that puts its backdrop back: all it paints).
    for (std::size_t b = 0; b < blurs; ++b) {
        const auto& blur = s.blurs[b];
        const BlurGrid grid = blurGrid(blur.unit);
        const double cellReach = samplerReach(grid.step) + grid.step;
        const auto before = s.last.find(blur.view);
        if (before == s.last.end() || s.now[blur.view].changed) {
            s.tell(*blur.view, std::nullopt);
            if (!putsBack[b]) {
                s.damage(blur.sample.grown(cellReach));
                continue;
            }
            rings[b].push_back(blur.rect);
            // The last frame's pixels of what is painted after it are not what lies behind it.
            for (const auto& [view, seen] : s.now) {
                const auto was = s.last.find(view);
                if (seen.order > blur.order && was != s.last.end())
                    s.damage(State::boxOf(was->second.box).meet(blur.rect));
            }
            continue;
        }
        const Box reads = blur.sample.grown(cellReach);
        const double spread = cellReach + (3 * grid.radius + 1) * grid.step + 2;
        const std::size_t n = s.changes.size();
        std::vector<std::array<int, 4>> behindIt;
        for (std::size_t i = 0; i < n; ++i) {
            const auto change = s.changes[i];
            if (change.order >= blur.order && change.lastOrder >= before->second.order) continue;
            const Box behind = change.box.meet(reads);
            if (behind.empty()) continue;
            const Box painted = behind.grown(spread).meet(reads);
            if (putsBack[b])
                rings[b].push_back(s.pixels(painted.meet(s.nearOf(blur.all, grid))));
            else
                s.damage(painted);
            behindIt.push_back({static_cast<int>(std::floor(behind.x0)), static_cast<int>(std::floor(behind.y0)),
                                static_cast<int>(std::ceil(behind.x1)), static_cast<int>(std::ceil(behind.y1))});
            // What the blur paints there changes too, behind whatever blurs after it.
            s.changes.push_back({blur.order, before->second.order, painted});
        }
        // Its painter samples again only around these (the blurs of a see-through stack, all).
        s.tell(*blur.view, behindIt);
    }
    // The whole region: the views painted from the bottom, and where blurs put backdrops back.
    s.region = cairo_region_copy(first);
    s.rings.clear();
    Box lastBox;
    for (std::size_t b = 0; b < blurs; ++b) {
        State::Ring told{nullptr, {}, s.last.find(s.blurs[b].view) == s.last.end(), byOrder[from[b]]};
        for (const Box& box : rings[b]) {
            if (box.empty()) continue;
            const int r[4] = {static_cast<int>(box.x0), static_cast<int>(box.y0), static_cast<int>(box.x1),
                              static_cast<int>(box.y1)};
            s.damage(r);
            told.boxes.push_back({r[0], r[1], r[2], r[3]});
            if (told.fromLast) lastBox = lastBox.join(box);
        }
        if (told.boxes.empty()) continue;
        const auto* effect = dynamic_cast<const VisualEffectView*>(s.blurs[b].view);
        if (!effect->painterHandle) effect->painterHandle = std::make_shared<KeptBackdrops>();
        told.handle = effect->painterHandle;
        s.rings.push_back(std::move(told));
    }
    s.changes.clear();
    s.last.swap(s.now);
    s.again.clear();
    s.fresh = false;
    const double area = double(s.width) * double(s.height);
    const auto areaOf = [](const cairo_region_t* region) {
        double a = 0;
        for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            a += double(r.width) * double(r.height);
        }
        return a;
    };
    const double painted = areaOf(s.region);
    // With backdrops put back, what costs is what is painted from the bottom.
    const double fromBottom = s.rings.empty() ? painted : areaOf(first);
    tStaged.reset();
    if (s.whole) {
        extents_ = {0, 0, s.width, s.height};
    } else {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(s.region, &e);
        const int x0 = std::clamp(e.x, 0, s.width), y0 = std::clamp(e.y, 0, s.height);
        extents_ = {x0, y0, std::clamp(e.x + e.width, 0, s.width) - x0, std::clamp(e.y + e.height, 0, s.height) - y0};
    }
    if (s.whole || area <= 0 || fromBottom > area * 2 / 3) {
        cairo_region_destroy(first);
        share_ = 1;
        s.untell(nullptr);
        return nullptr;
    }
    share_ = painted / area;
    s.untell(s.region);
    cairo_region_t* out = s.region;
    s.region = nullptr;
    if (!s.rings.empty()) {
        tStaged.region = out;
        tStaged.before = tFramesEnded;
        tStaged.first = first;
        for (const auto& r : s.rings)
            tStaged.triggers.emplace_back(r.trigger, r.handle);
        const int b[4] = {static_cast<int>(lastBox.x0), static_cast<int>(lastBox.y0), static_cast<int>(lastBox.x1),
                          static_cast<int>(lastBox.y1)};
        std::copy(b, b + 4, tStaged.last);
        if (lastBox.empty()) std::fill(tStaged.last, tStaged.last + 4, 0);
    } else {
        cairo_region_destroy(first);
    }
    return out;
}

void ChangedRegion::forget() { state_->fresh = true; }

std::uint64_t backdropsBlurred() { return gBlurs.load(std::memory_order_relaxed); }

std::uint64_t backdropsPutBack() { return gPutBack.load(std::memory_order_relaxed); }

Status writePng(const View& view, const std::string& path, double scale) {
    install();
    Application::shared().layoutIfNeeded();
    const_cast<View&>(view).layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Size size = view.bounds().size;
    const int w = std::max(1, static_cast<int>(std::ceil(size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    paintView(cr, view);
    cairo_destroy(cr);
    Status st = writeSurface(surface, path);
    cairo_surface_destroy(surface);
    return st;
}

std::shared_ptr<Image> imageOfView(const View& view, double scale, bool opaque) {
    install();
    Application::shared().layoutIfNeeded();
    const_cast<View&>(view).layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Size size = view.frame().size;
    const int w = std::max(1, static_cast<int>(std::ceil(size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, s, s);
    paintView(cr, view);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = w;
    bitmap->height = h;
    bitmap->stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    bitmap->pixels.assign(data, data + static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(h));
    cairo_surface_destroy(surface);
    return Image::fromBitmap(std::move(bitmap), s);
}

namespace {

// A surface of the whole screen at `scale` (the effective one), with `paint` run on it.
cairo_surface_t* paintedScreen(double scale, const std::function<void(cairo_t*)>& paint) {
    install();
    Application::shared().layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Rect screen = Screen::main().bounds();
    const int w = std::max(1, static_cast<int>(std::ceil(screen.size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(screen.size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    paint(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace

Status writeScreenPng(const std::string& path, double scale) {
    cairo_surface_t* surface = paintedScreen(scale, [](cairo_t* cr) { paintScreen(cr); });
    Status st = writeSurface(surface, path);
    cairo_surface_destroy(surface);
    return st;
}

std::vector<PaintedText> paintedTexts(double scale) {
    TextProbe probe;
    cairo_surface_t* surface = paintedScreen(scale, [&probe](cairo_t* cr) {
        setTextProbe(&probe);
        paintScreen(cr);
        setTextProbe(nullptr);
    });
    cairo_surface_destroy(surface);
    return std::move(probe.texts);
}

}  // namespace plat::render
