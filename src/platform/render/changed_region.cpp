#include "platform/render/render_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/text_pango.h"
#include "platform/ui/display_stamps.h"
#include "platform/ui/web_view_node.h"

namespace plat::render {

std::uint64_t mixed(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }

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

std::uint64_t mixedColour(std::uint64_t h, const Color& c) {
    h = mixed(h, reinterpret_cast<std::uintptr_t>(c.pattern().get()));
    for (double d : {c.r(), c.g(), c.b(), c.a()})
        h = mixed(h, bits(d));
    return h;
}

std::uint64_t subtreeStamps(const View& v, std::uint64_t h) {
    h = mixed(h, displayStamp(v));
    for (const auto& sub : v.subviews())
        h = subtreeStamps(*sub, h);
    return h;
}

}  // namespace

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

}  // namespace plat::render
