#include "platform/shell/painted_layer.h"

#include <algorithm>

#include "platform/render/paint.h"
#include "platform/ui/application.h"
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

}  // namespace

void paintLayer(cairo_t* cr, const std::vector<WebViewRect>& holes) {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    const auto windows = app.windows();  // back to front

    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);

    for (const auto& window : windows) {
        if (!window->isHidden() && !aboveNormal(*window)) render::paintWindow(cr, *window);
    }
    if (!holes.empty()) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        for (const auto& r : holes) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    for (const auto& window : windows) {
        if (!window->isHidden() && aboveNormal(*window)) render::paintWindow(cr, *window);
    }
}

bool layerTakesPoint(double x, double y, const std::vector<WebViewRect>& holes) {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    const bool overPage = insideAny(holes, x, y);
    const auto windows = app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& window = *it;
        if (window->isHidden()) continue;
        if (overPage && !aboveNormal(*window)) continue;
        const Point local = window->layer().convertFromSuperlayer(Point{x, y});
        if (window->hitTest(local, nullptr)) return true;
    }
    return false;
}

bool layerHasContent() {
    const auto windows = Application::shared().windows();
    return std::any_of(windows.begin(), windows.end(), [](const auto& w) { return !w->isHidden(); });
}

}  // namespace plat::shell

// ---- The widget ----

struct PlatPaintedLayer {
    GtkWidget parent_instance;
    plat::shell::ShownFramesSource* frames;
    std::vector<plat::WebViewRect>* paintedHoles;
    std::uint64_t paintedGeneration;
    guint tick;
};

struct PlatPaintedLayerClass {
    GtkWidgetClass parent_class;
};

G_DEFINE_TYPE(PlatPaintedLayer, plat_painted_layer, GTK_TYPE_WIDGET)

namespace {

PlatPaintedLayer* asLayer(gpointer p) {
    return G_TYPE_CHECK_INSTANCE_CAST(p, plat_painted_layer_get_type(), PlatPaintedLayer);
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
    self->paintedGeneration = plat::displayGeneration();
    if (!plat::shell::layerHasContent()) return;
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
    plat::shell::paintLayer(cr, *self->paintedHoles);
    cairo_destroy(cr);
}

gboolean layerContains(GtkWidget* widget, double x, double y) {
    return plat::shell::layerTakesPoint(x, y, holesOf(asLayer(widget)));
}

gboolean layerTick(GtkWidget* widget, GdkFrameClock*, gpointer) {
    plat::shell::paintedLayerRefresh(widget);
    return G_SOURCE_CONTINUE;
}

void layerFinalize(GObject* object) {
    auto* self = asLayer(object);
    delete self->frames;
    delete self->paintedHoles;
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
    self->paintedGeneration = 0;
    self->tick = gtk_widget_add_tick_callback(GTK_WIDGET(self), layerTick, nullptr, nullptr);
    // Nothing is shown yet: until the tree shows a window, every click belongs to the page.
    gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
}

namespace plat::shell {

GtkWidget* paintedLayerNew(ShownFramesSource frames) {
    auto* self = asLayer(g_object_new(plat_painted_layer_get_type(), nullptr));
    self->frames = new ShownFramesSource(std::move(frames));
    return GTK_WIDGET(self);
}

void paintedLayerRefresh(GtkWidget* widget) {
    auto* self = asLayer(widget);
    gtk_widget_set_can_target(widget, layerHasContent());
    if (self->paintedGeneration != displayGeneration() || needsContinuousRedraw() ||
        holesOf(self) != *self->paintedHoles) {
        gtk_widget_queue_draw(widget);
    }
}

}  // namespace plat::shell
