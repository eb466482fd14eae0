#include "platform/shell/layer_order.h"

#include <algorithm>

#include "platform/render/paint.h"
#include "platform/ui/application.h"

namespace plat::shell {
namespace {

bool inside(const WebViewRect& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

bool insideAny(const std::vector<WebViewRect>& rects, double x, double y) {
    return std::any_of(rects.begin(), rects.end(), [&](const WebViewRect& r) { return inside(r, x, y); });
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

bool within(const View* view, const std::vector<const View*>& roots) {
    for (const View* v = view; v; v = v->superview().get()) {
        if (std::find(roots.begin(), roots.end(), v) != roots.end()) return true;
    }
    return false;
}

}  // namespace

bool aboveNormal(const Window& window) { return window.windowLevel() > window_level::Normal; }

std::optional<LayerCut> frontMostNode(const std::vector<std::shared_ptr<Window>>& windows) {
    for (std::size_t i = windows.size(); i-- > 0;) {
        if (windows[i]->isHidden()) continue;
        std::vector<std::shared_ptr<WebViewNode>> nodes;
        WebViewNode::collect(*windows[i], nodes);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (!(*it)->isEffectivelyShown()) continue;
            LayerCut cut{i, *it, {}};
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

void syncNodes(const std::vector<std::shared_ptr<Window>>& windows) {
    std::vector<std::shared_ptr<WebViewNode>> nodes;
    for (const auto& w : windows)
        WebViewNode::collect(*w, nodes);
    for (const auto& n : nodes)
        n->sync();
}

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
