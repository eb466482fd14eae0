#include "platform/render/render.h"
#include "platform/render/paint.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/render/cairo_graphics.h"
#include "platform/render/image_codec.h"
#include "platform/render/text_pango.h"
#include "platform/ui/application.h"
#include "platform/ui/display_stamps.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"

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
// reached with its display stamp (a view that draws by the clock also gets a value never seen
// before), each entry point's transform, each blur painted, what the caller notes. Stamps are
// unique per change, so two frames whose records agree up to a blur view put the same pixels
// behind it, and its blurred copy from then can be painted again.
enum Entry : std::uint64_t { kBegin = 1, kView, kFresh, kPlaced, kBlurred, kNoted };

}  // namespace

struct Record {
    std::vector<std::uint64_t> entries;
};

namespace {

thread_local Record* tRecord = nullptr;
std::atomic<std::uint64_t> gBlurs{0};
std::uint64_t gFresh = 0;

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

void jot(Entry entry, std::initializer_list<std::uint64_t> values) {
    if (!tRecord) return;
    tRecord->entries.push_back(entry);
    tRecord->entries.insert(tRecord->entries.end(), values);
}

void jotView(const View& v) {
    if (!tRecord) return;
    jot(kView, {displayStamp(v)});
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
    cairo_surface_t* small = nullptr;
    KeptBackdrop() = default;
    KeptBackdrop(const KeptBackdrop&) = delete;
    KeptBackdrop& operator=(const KeptBackdrop&) = delete;
    ~KeptBackdrop() {
        if (small) cairo_surface_destroy(small);
    }
};
struct KeptBackdrops {
    static constexpr std::size_t kMost = 3;
    std::list<KeptBackdrop> kept;  // most recently used first
};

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

bool outsideClip(cairo_t* cr, const Rect& box) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return box.maxX() <= x0 || box.minX() >= x1 || box.maxY() <= y0 || box.minY() >= y1;
}

// One box-blur pass of half-width `r` along rows (or columns) of premultiplied ARGB32 pixels;
// edges repeat the outermost pixel.
void boxPass(std::uint8_t* data, int width, int height, int stride, int r, bool rows) {
    const int lines = rows ? height : width, length = rows ? width : height;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> std::uint32_t& {
            const int x = rows ? i : l, y = rows ? l : i;
            return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
        };
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = px(i);
        auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const std::uint32_t v = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (v >> (8 * c)) & 255;
        }
        for (int i = 0; i < length; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + window / 2) / window) << (8 * c);
            px(i) = out;
            const std::uint32_t add = at(i + r + 1), drop = at(i - r);
            for (int c = 0; c < 4; ++c)
                sum[c] += ((add >> (8 * c)) & 255) - ((drop >> (8 * c)) & 255);
        }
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

// Samples what is painted on the surface (and the current group) inside a device box into a copy
// `step` times smaller, then box-blurs it three times each way (about a Gaussian).
cairo_surface_t* blurBackdrop(cairo_t* cr, double x0, double y0, int w, int h, int step, int r) {
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* t = cairo_create(small);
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
    std::uint8_t* data = cairo_image_surface_get_data(small);
    const int stride = cairo_image_surface_get_stride(small);
    if (data) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(data, w, h, stride, r, true);
            boxPass(data, w, h, stride, r, false);
        }
    }
    cairo_surface_mark_dirty(small);
    gBlurs.fetch_add(1, std::memory_order_relaxed);
    return small;
}

// The blurred copy for this place from an earlier frame when what lies behind is the same now,
// else a new one (kept for the next frames when a frame is being recorded). Returns a reference.
cairo_surface_t* backdropFor(cairo_t* cr, const VisualEffectView* owner, const double (&box)[4], int step, int r) {
    const int w = static_cast<int>(std::ceil((box[2] - box[0]) / step));
    const int h = static_cast<int>(std::ceil((box[3] - box[1]) / step));
    if (!tRecord || !owner) return blurBackdrop(cr, box[0], box[1], w, h, step, r);
    if (!owner->painterHandle) owner->painterHandle = std::make_shared<KeptBackdrops>();
    auto& kept = static_cast<KeptBackdrops*>(owner->painterHandle.get())->kept;
    const auto& behind = tRecord->entries;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->step == step && it->radius == r && std::equal(box, box + 4, it->box) && it->behind == behind) {
            kept.splice(kept.begin(), kept, it);
            return cairo_surface_reference(kept.front().small);
        }
    }
    if (kept.size() >= KeptBackdrops::kMost) kept.pop_back();
    kept.emplace_front();
    KeptBackdrop& fresh = kept.front();
    fresh.behind = behind;
    std::copy(box, box + 4, fresh.box);
    fresh.step = step, fresh.radius = r;
    fresh.small = blurBackdrop(cr, box[0], box[1], w, h, step, r);
    return cairo_surface_reference(fresh.small);
}

// Blurs what is already painted behind `rect` (the surface under every group, with the current
// group's content over it) and paints the result back inside `rect` at `alpha`. The backdrop is
// sampled at a quarter of the device's resolution for wide blurs: the result is smooth anyway.
void paintBackdropBlur(cairo_t* cr, const Rect& rect, double alpha, const VisualEffectView* owner) {
    if (alpha <= 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double unit = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    const double sigma = VisualEffectView::kBlurRadius / 2 * unit;
    if (!(sigma > 0)) return;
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
    if (x1 - x0 < 1 || y1 - y0 < 1 || x1 - x0 > 16384 || y1 - y0 > 16384) return;
    const int step = sigma >= 16 ? 4 : sigma >= 6 ? 2 : 1;
    const int r = std::max(1, static_cast<int>(std::lround(sigma / step)));
    const double box[4] = {x0, y0, x1, y1};
    cairo_surface_t* small = backdropFor(cr, owner, box, step, r);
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
    jot(kBlurred, {bits(rect.minX()), bits(rect.minY()), bits(rect.size.width), bits(rect.size.height), bits(alpha)});
    jotMatrix(kBlurred, cr);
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

void paintTree(CairoGraphics& g, const View& v, bool placed) {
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
    const Rect bounds = L.bounds();
    const double alpha = L.opacity();
    if (alpha < 1 && !v.subviews().empty()) {
        if (const auto flat = flatColour(v)) {
            for (const auto& sub : v.subviews())
                jotSubtree(*sub);
            g.setAlpha(alpha);
            paintFlatBlurs(cr, v, bounds, g.alpha());
            if (!flat->isClear()) g.fillRect(bounds, *flat);
            g.restore();
            return;
        }
    }
    const bool group = alpha < 1 && !v.subviews().empty();
    paintShadow(g, v);
    const double outer = g.alpha();
    if (group) {
        cairo_push_group(cr);
        g.setAbsoluteAlpha(1);
    } else {
        g.setAlpha(alpha);
    }
    if (const auto& m = L.mask()) g.clipToRoundedRect(m->rect, m->radius, m->corners);
    const double radius = L.cornerRadius();
    if (const auto& bg = L.backgroundColor()) {
        if (radius > 0)
            g.fillRoundedRect(bounds, radius, L.maskedCorners(), *bg);
        else
            g.fillRect(bounds, *bg);
    }
    if (L.masksToBounds()) {
        if (radius > 0)
            g.clipToRoundedRect(bounds, radius, L.maskedCorners());
        else
            g.clipToRect(bounds);
    }
    if (v.drawsContent()) {
        if (const auto* effect = dynamic_cast<const VisualEffectView*>(&v))
            paintBackdropBlur(cr, bounds, g.alpha(), effect);
        v.draw(g, bounds);
    }
    for (const auto& sub : v.subviews()) {
        const Layer& SL = sub->layer();
        // Skip what lies wholly outside the clip (only when nothing of it can stick out).
        if (SL.isHidden() || SL.opacity() <= 0 ||
            ((sub->subviews().empty() || SL.masksToBounds()) && SL.shadowOpacity() <= 0 &&
             outsideClip(cr, SL.frame()))) {
            jotView(*sub);
            continue;
        }
        paintTree(g, *sub, true);
    }
    if (L.borderWidth() > 0) g.strokeRoundedRect(bounds, radius, L.maskedCorners(), L.borderWidth(), L.borderColor());
    if (group) {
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

Frame::Frame(cairo_t* cr) : outer_(tRecord), record_(std::make_unique<Record>()) {
    tRecord = record_.get();
    cairo_surface_t* target = cairo_get_target(cr);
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
}

Frame::~Frame() { tRecord = outer_; }

void Frame::note(double value) {
    if (tRecord == record_.get()) jot(kNoted, {bits(value)});
}

std::uint64_t backdropsBlurred() { return gBlurs.load(std::memory_order_relaxed); }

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

Status writeScreenPng(const std::string& path, double scale) {
    install();
    Application::shared().layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Rect screen = Screen::main().bounds();
    const int w = std::max(1, static_cast<int>(std::ceil(screen.size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(screen.size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    paintScreen(cr);
    cairo_destroy(cr);
    Status st = writeSurface(surface, path);
    cairo_surface_destroy(surface);
    return st;
}

}  // namespace plat::render
