/*
 * Draws the view tree's shapes, images and text through one Cairo context. Opacity is kept outside
 * Cairo, as a multiplier that has its own stack and is pushed and popped together with Cairo's
 * state, so each save needs a matching restore. Shape calls first turn a colour into the Cairo
 * source, stop if nothing would show, then build a path and fill or stroke it. Images take one of
 * three routes: a pixel-for-pixel copy (from a cached scaled version if sizes differ), a single
 * stretched piece, or nine pieces around fixed caps.
 */
#include "platform/render/cairo_graphics.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <numbers>
#include <tuple>

#include "platform/render/text_pango.h"
#include "platform/ui/view.h"

namespace plat::render {

// The surface is created on first use and stored in the bitmap's own handle, so the returned
// pointer is borrowed and callers must not destroy it. Cairo reads the pixel buffer in place
// rather than copying it, so the buffer must neither move nor be freed while the surface is in
// use.
cairo_surface_t* surfaceFor(const Bitmap& bitmap) {
    if (!bitmap.painterHandle) {
        auto* surface =
            cairo_image_surface_create_for_data(const_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
                                                bitmap.width, bitmap.height, bitmap.stride);
        bitmap.painterHandle =
            std::shared_ptr<void>(surface, [](void* s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
    }
    return static_cast<cairo_surface_t*>(bitmap.painterHandle.get());
}

void CairoGraphics::save() {
    cairo_save(cr_);
    alphaStack_.push_back(alpha_);
}

// With an empty stack the current alpha simply stays as it is.
void CairoGraphics::restore() {
    cairo_restore(cr_);
    if (!alphaStack_.empty()) {
        alpha_ = alphaStack_.back();
        alphaStack_.pop_back();
    }
}

// Cairo applies the new transform to coordinates before the one already in force, so nested calls
// work from the inside out: a translate after a 2x scale moves by twice as many device pixels.
void CairoGraphics::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

// Leaves the outline as the current path for the caller to fill, stroke or clip. The radius is
// capped at half the shorter side so that opposite arcs cannot overlap: a 100 by 20 rectangle
// asked for radius 30 gets 10.
void CairoGraphics::roundedRectPath(const Rect& rect, double radius, unsigned corners) {
    const Rect r = rect.standardized();
    const double rad = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    cairo_new_path(cr_);
    if (rad <= 0 || corners == 0) {
        cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double pi = std::numbers::pi;
    // Cairo joins the current point to the start of an arc with a straight line, so the edges
    // between corners need no calls of their own. Angles grow clockwise with y pointing down, and
    // each arc covers a quarter turn from a0. A square corner just runs a line to its tip (px,
    // py).
    auto corner = [&](unsigned bit, double cx, double cy, double a0, double px, double py) {
        if (corners & bit)
            cairo_arc(cr_, cx, cy, rad, a0, a0 + pi / 2);
        else
            cairo_line_to(cr_, px, py);
    };
    // Starts just past the top left corner, because that corner is drawn last and ends here.
    cairo_move_to(cr_, (corners & corner::TopLeft) ? x0 + rad : x0, y0);
    corner(corner::TopRight, x1 - rad, y0 + rad, -pi / 2, x1, y0);
    corner(corner::BottomRight, x1 - rad, y1 - rad, 0, x1, y1);
    corner(corner::BottomLeft, x0 + rad, y1 - rad, pi / 2, x0, y1);
    corner(corner::TopLeft, x0 + rad, y0 + rad, pi, x0, y0);
    cairo_close_path(cr_);
}

// A clip can only shrink the area already clipped; the way to widen it again is the matching
// restore.
void CairoGraphics::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr_);
}

void CairoGraphics::clipToRoundedRect(const Rect& r, double radius, unsigned corners) {
    roundedRectPath(r, radius, corners);
    cairo_clip(cr_);
}

bool CairoGraphics::setSource(const Color& c, double extraAlpha) {
    const double a = alpha_ * extraAlpha;
    if (c.isPattern()) {
        auto bitmap = c.pattern()->bitmap();
        if (bitmap) {
            cairo_pattern_t* p = cairo_pattern_create_for_surface(surfaceFor(*bitmap));
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t m;
            // A pattern matrix maps user space to pixels, the reverse of a drawing transform. With
            // scale 2, one point steps two pixels, so a 40 pixel tile repeats every 20 points.
            const double s = c.pattern()->scale();
            cairo_matrix_init_scale(&m, s, s);
            cairo_pattern_set_matrix(p, &m);
            cairo_set_source(cr_, p);
            // The context holds its own reference to the pattern, so this only gives up the local
            // one.
            cairo_pattern_destroy(p);
            return a > 0;
        }
        // Passes extraAlpha and not the product, since the inner call multiplies by the current
        // alpha itself.
        if (auto solid = c.pattern()->solidColor()) return setSource(*solid, extraAlpha);
        cairo_set_source_rgba(cr_, 0, 0, 0, a);
        return a > 0;
    }
    const double ca = c.a() * a;
    if (ca <= 0) return false;
    cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), ca);
    return true;
}

void CairoGraphics::fillRect(const Rect& r, const Color& c) {
    if (!setSource(c)) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(cr_);
}

void CairoGraphics::fillRoundedRect(const Rect& r, double radius, unsigned corners, const Color& c) {
    if (!setSource(c)) return;
    roundedRectPath(r, radius, corners);
    cairo_fill(cr_);
}

// A width of 2 with radius 8 puts the path 1 inside with radius 7, so the outer edge of the line
// still curves at 8.
void CairoGraphics::strokeRoundedRect(const Rect& r, double radius, unsigned corners, double width, const Color& c) {
    if (width <= 0 || !setSource(c)) return;
    // Inside the rectangle: the path runs half a line width in.
    const Rect in = r.standardized().insetBy(width / 2, width / 2);
    roundedRectPath(in, std::max(0.0, radius - width / 2), corners);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void CairoGraphics::fillEllipse(const Rect& r, const Color& c) {
    // An empty rectangle has to stop here: scaling by zero puts the Cairo context into an error
    // state, after which it ignores further drawing.
    if (!setSource(c) || r.isEmpty()) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, r.width() / 2, r.height() / 2);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    // The path is not part of the saved state, so the unit circle, already transformed to an
    // ellipse, survives this and is filled under the caller's matrix.
    cairo_restore(cr_);
    cairo_fill(cr_);
}

void CairoGraphics::strokeLine(Point a, Point b, double width, const Color& c, bool roundCaps) {
    if (!setSource(c)) return;
    cairo_new_path(cr_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
    // The cap style stays set in the context, so it goes back to butt for later strokes.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

void CairoGraphics::fillPolygon(const std::vector<Point>& points, const Color& c) {
    if (points.size() < 3 || !setSource(c)) return;
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

namespace {
// Paints the source rectangle `src` (pixels) of a surface into `dst` (points).
void paintPiece(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha, bool tile,
                double scale) {
    // Pieces without area are normal here, for example the middle of a nine-piece image whose caps
    // use up the whole destination. Skipping them also avoids dividing by zero below.
    if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    cairo_clip(cr);
    cairo_pattern_t* p;
    cairo_matrix_t m;
    if (tile) {
        // The piece repeats at its own size.
        cairo_surface_t* sub =
            cairo_surface_create_for_rectangle(surface, src.origin.x, src.origin.y, src.size.width, src.size.height);
        // Repeating a sub-surface makes the tile wrap at the edges of the piece instead of those
        // of the whole image. The pattern keeps the sub-surface alive after the local reference is
        // dropped.
        p = cairo_pattern_create_for_surface(sub);
        cairo_surface_destroy(sub);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_init_scale(&m, scale, scale);
        // The translation acts before the scale, so the top left of the destination lands on the
        // first pixel of the piece.
        cairo_matrix_translate(&m, -dst.origin.x, -dst.origin.y);
    } else {
        p = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        const double sx = src.size.width / dst.size.width;
        const double sy = src.size.height / dst.size.height;
        // Source x is src.x + (x - dst.x) * sx. Stretching pixels 10 to 20 over points 100 to 140
        // gives sx 0.25 and offset -15, so 100 maps to 10 and 140 to 20.
        cairo_matrix_init(&m, sx, 0, 0, sy, src.origin.x - dst.origin.x * sx, src.origin.y - dst.origin.y * sy);
    }
    cairo_pattern_set_matrix(p, &m);
    // Whole-number enlargement without turning (1x art on a 2x screen): each pixel becomes a block,
    // which is what bilinear filtering gives there too, at a fraction of the cost.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Device pixels per source pixel. Ten pixels over ten points on a 2x screen give 2, which
    // counts as whole; 1.5 or any reduction falls back to bilinear.
    const double sx = tile ? ctm.xx / scale : ctm.xx * dst.size.width / src.size.width;
    const double sy = tile ? ctm.yy / scale : ctm.yy * dst.size.height / src.size.height;
    auto whole = [](double v) { return v >= 1 - 1e-9 && std::fabs(v - std::round(v)) < 1e-6; };
    const bool blocky = ctm.xy == 0 && ctm.yx == 0 && whole(sx) && whole(sy);
    cairo_pattern_set_filter(p, blocky ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, p);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}
}  // namespace

namespace {

// Art drawn larger or smaller than its pixels, made once at the size it is shown (device pixels)
// and copied on later frames. Least recently used copies go first beyond the budget.
class ScaledArtCache {
public:
    // The cache keeps ownership of the result, and a later call may evict it, so use it at once or
    // take a reference. Copies are not refreshed, so the bitmap's pixels must not change after the
    // first call.
    cairo_surface_t* get(const std::shared_ptr<const Bitmap>& bitmap, int w, int h) {
        const Key key{bitmap.get(), w, h};
        auto it = index_.find(key);
        if (it != index_.end()) {
            // The key holds a bare address, which a new bitmap can reuse once the old one is
            // freed. The weak pointer tells them apart without keeping the bitmap alive.
            if (it->second->bitmap.lock() == bitmap) {
                entries_.splice(entries_.begin(), entries_, it->second);
                return it->second->surface;
            }
            drop(it->second);  // the same address now holds other pixels
        }
        cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(scaled);
        cairo_scale(cr, static_cast<double>(w) / bitmap->width, static_cast<double>(h) / bitmap->height);
        cairo_set_source_surface(cr, surfaceFor(*bitmap), 0, 0);
        // Extend and filter belong to the source pattern, so they are set after the source.
        // Padding keeps the border pixels from blending with transparency outside the image.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        entries_.push_front({key, bitmap, scaled});
        index_[key] = entries_.begin();
        bytes_ += static_cast<std::size_t>(w) * h * 4;
        // The newest entry stays even when it alone is over budget, because it is about to be
        // returned: a 4096 by 4096 copy takes 64 MiB against a budget of 48.
        while (bytes_ > kBudget && entries_.size() > 1)
            drop(std::prev(entries_.end()));
        return scaled;
    }

private:
    using Key = std::tuple<const Bitmap*, int, int>;
    struct Entry {
        Key key;
        std::weak_ptr<const Bitmap> bitmap;
        cairo_surface_t* surface;
    };
    // The iterator is taken by value because erasing the index entry destroys the stored one. The
    // list entry goes last, as its key and surface are needed until then.
    void drop(std::list<Entry>::iterator e) {
        bytes_ -= static_cast<std::size_t>(cairo_image_surface_get_width(e->surface)) *
                  cairo_image_surface_get_height(e->surface) * 4;
        cairo_surface_destroy(e->surface);
        index_.erase(e->key);
        entries_.erase(e);
    }
    static constexpr std::size_t kBudget = 48u << 20;
    std::list<Entry> entries_;
    std::map<Key, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

ScaledArtCache& scaledArt() {
    // Never destroyed, so the copies are shared by all contexts and last until the process ends or
    // they are evicted.
    static ScaledArtCache* cache = new ScaledArtCache();
    return *cache;
}

}  // namespace

void CairoGraphics::drawImage(const Image& image, const Rect& destination) {
    const Rect dst = destination.standardized();
    if (dst.isEmpty() || alpha_ <= 0) return;
    if (auto solid = image.solidColor()) {
        fillRect(dst, *solid);
        return;
    }
    auto bitmap = image.bitmap();
    if (!bitmap) return;
    cairo_surface_t* surface = surfaceFor(*bitmap);
    const double s = image.scale();
    const double pw = bitmap->width, ph = bitmap->height;
    if (!image.isResizable()) {
        // Unturned art at whole device pixels: copy its pixels, or a copy made at the shown size.
        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0) {
            double x = dst.origin.x, y = dst.origin.y;
            cairo_user_to_device(cr_, &x, &y);
            const double w = dst.size.width * ctm.xx, h = dst.size.height * ctm.yy;
            auto near = [](double v) { return std::fabs(v - std::round(v)) < 0.01; };
            // Position and size must both fall on device pixels, within a hundredth. The area
            // limit bounds the memory one scaled copy can take.
            if (near(x) && near(y) && near(w) && near(h) && w * h <= 4096.0 * 4096.0) {
                const int iw = static_cast<int>(std::round(w)), ih = static_cast<int>(std::round(h));
                cairo_surface_t* src =
                    (iw == bitmap->width && ih == bitmap->height) ? surface : scaledArt().get(bitmap, iw, ih);
                cairo_save(cr_);
                // From here units are device pixels. A 20 point image on a 2x screen covers 40
                // pixels: a 40 pixel bitmap is copied directly, a 20 pixel one through a cached 40
                // pixel copy.
                cairo_identity_matrix(cr_);
                cairo_set_source_surface(cr_, src, std::round(x), std::round(y));
                if (alpha_ < 1)
                    cairo_paint_with_alpha(cr_, alpha_);
                else
                    cairo_paint(cr_);
                cairo_restore(cr_);
                return;
            }
        }
        paintPiece(cr_, surface, {0, 0, pw, ph}, dst, alpha_, false, s);
        return;
    }
    // Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
    const EdgeInsets c = image.capInsets();
    const bool tile = image.resizingMode() == ImageResizingMode::Tile;
    // Caps are in points. When they do not fit, left and top win: caps of 20 and 20 in a width of
    // 30 become 20 and 10, leaving no middle.
    const double l = std::min(c.left, dst.size.width), r = std::min(c.right, std::max(0.0, dst.size.width - l));
    const double t = std::min(c.top, dst.size.height), b = std::min(c.bottom, std::max(0.0, dst.size.height - t));
    // The source cuts are in pixels, hence the scale, and use the full caps, so a shortened cap is
    // squeezed rather than cropped.
    const double sxs[4] = {0, c.left * s, pw - c.right * s, pw};
    const double sys[4] = {0, c.top * s, ph - c.bottom * s, ph};
    const double dxs[4] = {dst.minX(), dst.minX() + l, dst.maxX() - r, dst.maxX()};
    const double dys[4] = {dst.minY(), dst.minY() + t, dst.maxY() - b, dst.maxY()};
    for (int yi = 0; yi < 3; ++yi) {
        for (int xi = 0; xi < 3; ++xi) {
            const Rect src{sxs[xi], sys[yi], sxs[xi + 1] - sxs[xi], sys[yi + 1] - sys[yi]};
            const Rect d{dxs[xi], dys[yi], dxs[xi + 1] - dxs[xi], dys[yi + 1] - dys[yi]};
            // True for the four edges and the centre; corners are never tiled.
            const bool middle = xi == 1 || yi == 1;
            paintPiece(cr_, surface, src, d, alpha_, tile && middle, s);
        }
    }
}

void CairoGraphics::drawText(const TextLayout& layout, Point origin) {
    if (alpha_ <= 0) return;
    // Only Pango layouts can be drawn here; any other kind is passed over without an error.
    if (auto* p = dynamic_cast<const PangoTextLayout*>(&layout)) p->draw(*this, origin);
}

}  // namespace plat::render
