#include "platform/render/render.h"
#include "platform/render/paint.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "platform/foundation/log.h"
#include "platform/render/cairo_graphics.h"
#include "platform/render/image_codec.h"
#include "platform/render/text_pango.h"
#include "platform/ui/application.h"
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
        g.fillRoundedRect(b.insetBy(-grow, -grow), L.cornerRadius() + grow, corner::All, c.withAlpha(c.a() / (steps + 1)));
    }
}

bool outsideClip(cairo_t* cr, const Rect& box) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return box.maxX() <= x0 || box.minX() >= x1 || box.maxY() <= y0 || box.minY() >= y1;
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
    const Layer& L = v.layer();
    if (L.isHidden() || L.opacity() <= 0) return;
    cairo_t* cr = g.cairo();
    const AffineTransform placement = L.transformToSuperlayer();
    // A layer scaled to nothing shows nothing, and its singular matrix would put the whole cairo
    // context into an error state, so nothing after it would be painted either.
    if (placed && !(std::abs(placement.a * placement.d - placement.b * placement.c) > 1e-12)) return;
    g.save();
    if (placed) g.concat(placement);
    else g.concat(AffineTransform::translation(-L.bounds().origin.x, -L.bounds().origin.y));
    const Rect bounds = L.bounds();
    const double alpha = L.opacity();
    if (alpha < 1 && !v.subviews().empty()) {
        if (const auto flat = flatColour(v)) {
            g.setAlpha(alpha);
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
        if (radius > 0) g.fillRoundedRect(bounds, radius, L.maskedCorners(), *bg);
        else g.fillRect(bounds, *bg);
    }
    if (L.masksToBounds()) {
        if (radius > 0) g.clipToRoundedRect(bounds, radius, L.maskedCorners());
        else g.clipToRect(bounds);
    }
    if (v.drawsContent()) v.draw(g, bounds);
    for (const auto& sub : v.subviews()) {
        const Layer& SL = sub->layer();
        if (SL.isHidden() || SL.opacity() <= 0) continue;
        // Skip what lies wholly outside the clip (only when nothing of it can stick out).
        if ((sub->subviews().empty() || SL.masksToBounds()) && SL.shadowOpacity() <= 0 && outsideClip(cr, SL.frame())) continue;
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
    CairoGraphics g(cr);
    paintTree(g, view, false);
}

void paintWindow(cairo_t* cr, const Window& window) {
    install();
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
                         back->backgroundColor() && !back->backgroundColor()->isPattern() && back->backgroundColor()->a() >= 1;
    if (!covered) g.fillRect(screen, background);
    for (const auto& w : windows) {
        if (!w->isHidden()) paintTree(g, *w, true);
    }
}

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
