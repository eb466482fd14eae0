#include "platform/render/render_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render/text_pango.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace plat::render {

thread_local cairo_t* tTreeClip = nullptr;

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
        g.fillRoundedRect(b.insetBy(-grow, -grow), L.cornerRadius() + grow, corner::All,
                          c.withAlpha(c.a() / (steps + 1)));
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

}  // namespace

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

namespace {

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

}  // namespace plat::render
