#include "platform/shell/painted_layer.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/render/paint.h"
#include "platform/ui/application.h"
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

// Paints `view` where it sits on the screen (its window's frame and every transform on the way).
void paintOnScreen(cairo_t* cr, const Window& window, const View& view) {
    const Rect b = view.bounds();
    auto screen = [&](Point p) { return window.layer().convertToSuperlayer(view.convertPointTo(p, nullptr)); };
    const Point o = screen(b.origin);
    const Point ux = screen({b.origin.x + 1, b.origin.y});
    const Point uy = screen({b.origin.x, b.origin.y + 1});
    cairo_matrix_t m;
    cairo_matrix_init(&m, ux.x - o.x, ux.y - o.y, uy.x - o.x, uy.y - o.y, o.x, o.y);
    cairo_save(cr);
    cairo_transform(cr, &m);
    render::paintView(cr, view);
    cairo_restore(cr);
}

void clearHoles(cairo_t* cr, const std::vector<WebViewRect>& holes) {
    if (holes.empty()) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const auto& r : holes) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

bool within(const View* view, const std::vector<const View*>& roots) {
    for (const View* v = view; v; v = v->superview().get()) {
        if (std::find(roots.begin(), roots.end(), v) != roots.end()) return true;
    }
    return false;
}

void syncNodes(const std::vector<std::shared_ptr<Window>>& windows) {
    std::vector<std::shared_ptr<WebViewNode>> nodes;
    for (const auto& w : windows) WebViewNode::collect(*w, nodes);
    for (const auto& n : nodes) n->sync();
}

}  // namespace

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

    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);

    if (const auto cut = frontMostNode(windows)) {
        for (std::size_t i = 0; i <= cut->window; ++i) {
            if (!windows[i]->isHidden()) render::paintWindow(cr, *windows[i]);
        }
        clearHoles(cr, holes);
        for (const View* v : cut->after) paintOnScreen(cr, *windows[cut->window], *v);
        for (std::size_t i = cut->window + 1; i < windows.size(); ++i) {
            if (!windows[i]->isHidden()) render::paintWindow(cr, *windows[i]);
        }
        return;
    }

    for (const auto& window : windows) {
        if (!window->isHidden() && !aboveNormal(*window)) render::paintWindow(cr, *window);
    }
    clearHoles(cr, holes);
    for (const auto& window : windows) {
        if (!window->isHidden() && aboveNormal(*window)) render::paintWindow(cr, *window);
    }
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
    std::function<void()>* beforeRefresh;
    std::uint64_t paintedGeneration;
    guint tick;  // while something animates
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

gboolean refreshLayers(gpointer) {
    gRefreshQueued.store(false);
    const auto layers = liveLayers();
    for (auto* layer : layers) plat::shell::paintedLayerRefresh(GTK_WIDGET(layer));
    return G_SOURCE_REMOVE;
}

// Before GTK's own redraw (GDK_PRIORITY_REDRAW), so web views are placed before the frame's layout.
void queueRefresh() {
    if (!gRefreshQueued.exchange(true)) g_idle_add_full(G_PRIORITY_HIGH_IDLE, refreshLayers, nullptr, nullptr);
}

std::vector<plat::WebViewRect> holesOf(PlatPaintedLayer* self) {
    return (self->frames && *self->frames) ? (*self->frames)() : std::vector<plat::WebViewRect>{};
}

void layerSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = asLayer(widget);
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                           static_cast<float>(gtk_widget_get_height(widget)));
    *self->paintedHoles = holesOf(self);
    if (plat::shell::layerHasContent()) {
        cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
        plat::shell::paintLayer(cr, *self->paintedHoles);
        cairo_destroy(cr);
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
    delete self->beforeRefresh;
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
    self->beforeRefresh = new std::function<void()>();
    self->paintedGeneration = 0;
    self->tick = 0;
    if (liveLayers().empty()) plat::setDisplayChangeObserver(queueRefresh);
    liveLayers().push_back(self);
    // Nothing is shown yet: until the tree shows a window, every click belongs to the page.
    gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
    queueRefresh();
}

namespace plat::shell {

GtkWidget* paintedLayerNew(ShownFramesSource frames) {
    auto* self = asLayer(g_object_new(plat_painted_layer_get_type(), nullptr));
    self->frames = new ShownFramesSource(std::move(frames));
    return GTK_WIDGET(self);
}

void paintedLayerSetBeforeRefresh(GtkWidget* widget, std::function<void()> beforeRefresh) {
    *asLayer(widget)->beforeRefresh = std::move(beforeRefresh);
}

void paintedLayerRefresh(GtkWidget* widget) {
    auto* self = asLayer(widget);
    if (*self->beforeRefresh) (*self->beforeRefresh)();
    syncNodes(Application::shared().windows());
    gtk_widget_set_can_target(widget, layerHasContent());
    const bool animating = needsContinuousRedraw();
    if (self->paintedGeneration != displayGeneration() || animating || holesOf(self) != *self->paintedHoles) {
        gtk_widget_queue_draw(widget);
    }
    if (animating && !self->tick) self->tick = gtk_widget_add_tick_callback(widget, layerTick, nullptr, nullptr);
}

}  // namespace plat::shell
