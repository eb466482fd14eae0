#include "platform/shell/painted_layer_widget.h"

#include <algorithm>
#include <atomic>

#include "platform/shell/layer_canvas.h"
#include "platform/shell/layer_order.h"
#include "platform/shell/page_blur.h"
#include "platform/shell/shared_memory_hold.h"
#include "platform/ui/application.h"

// Nothing runs per frame while the tree is still: a change of the tree (or of a web view's place)
// queues one refresh before the next frame, and only a running animation keeps a frame tick.
struct PlatPaintedLayer {
    GtkWidget parent_instance;
    plat::shell::ShownFramesSource* frames;
    std::vector<plat::WebViewRect>* paintedHoles;
    plat::shell::PageBlurs* pageBlurs;  // null without pages
    std::function<void()>* beforeRefresh;
    std::uint64_t paintedGeneration;
    bool framePending;                 // a frame was asked for and not drawn yet
    guint tick;                        // while something animates
    plat::shell::LayerCanvas* canvas;  // the pixels kept between frames
    plat::shell::SharedMemoryHold* shmHold;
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
std::atomic<std::uint64_t> gLayerFrames{0};

gboolean refreshLayers(gpointer) {
    gRefreshQueued.store(false);
    const auto layers = liveLayers();
    for (auto* layer : layers)
        plat::shell::paintedLayerRefresh(GTK_WIDGET(layer));
    return G_SOURCE_REMOVE;
}

// Before GTK's own redraw (GDK_PRIORITY_REDRAW), so web views are placed before the frame's layout.
void queueRefresh() {
    if (!gRefreshQueued.exchange(true)) g_idle_add_full(G_PRIORITY_HIGH_IDLE, refreshLayers, nullptr, nullptr);
}

std::vector<plat::WebViewRect> holesOf(PlatPaintedLayer* self) {
    return (self->frames && *self->frames) ? (*self->frames)() : std::vector<plat::WebViewRect>{};
}

bool drawsWithCairo(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    return renderer && GSK_IS_CAIRO_RENDERER(renderer);
}

GdkSurface* surfaceOf(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    return native ? gtk_native_get_surface(native) : nullptr;
}

int scaleOf(GtkWidget* widget) { return std::max(1, gtk_widget_get_scale_factor(widget)); }

void layerSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = asLayer(widget);
    gLayerFrames.fetch_add(1, std::memory_order_relaxed);
    self->framePending = false;
    *self->paintedHoles = holesOf(self);
    const int scale = scaleOf(widget);
    const bool cairoDrawn = drawsWithCairo(widget);
    if (self->pageBlurs) {
        // Under the layer's own painting (which blurs the tree and leaves the pages' holes open):
        // the pages themselves, blurred where a blur view lies over them.
        if (plat::shell::layerHasContent()) {
            self->pageBlurs->snapshot(snapshot, *self->paintedHoles, scale, cairoDrawn);
        } else {
            self->pageBlurs->drop();
        }
    }
    if (plat::shell::layerHasContent()) {
        if (cairoDrawn) self->shmHold->hold(surfaceOf(widget));
        self->canvas->snapshot(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget), scale,
                               *self->paintedHoles);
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
    delete self->pageBlurs;
    delete self->beforeRefresh;
    delete self->canvas;
    delete self->shmHold;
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
    self->pageBlurs = nullptr;
    self->beforeRefresh = new std::function<void()>();
    self->paintedGeneration = 0;
    self->framePending = false;
    self->tick = 0;
    self->canvas = new plat::shell::LayerCanvas();
    self->shmHold = new plat::shell::SharedMemoryHold();
    if (liveLayers().empty()) plat::setDisplayChangeObserver(queueRefresh);
    liveLayers().push_back(self);
    // Nothing is shown yet: until the tree shows a window, every click belongs to the page.
    gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
    queueRefresh();
}

namespace plat::shell {

GtkWidget* paintedLayerNew(ShownFramesSource frames, GtkWidget* pages) {
    auto* self = asLayer(g_object_new(plat_painted_layer_get_type(), nullptr));
    self->frames = new ShownFramesSource(std::move(frames));
    if (pages) {
        self->pageBlurs = new PageBlurs(pages);
        g_signal_connect_object(self->pageBlurs->pages(), "invalidate-contents",
                                G_CALLBACK(+[](GdkPaintable*, gpointer p) {
                                    if (asLayer(p)->pageBlurs->pagesDrewAnew()) gtk_widget_queue_draw(GTK_WIDGET(p));
                                }),
                                self, GConnectFlags(0));
    }
    return GTK_WIDGET(self);
}

std::uint64_t layerFramesPainted() { return gLayerFrames.load(std::memory_order_relaxed); }

void paintedLayerSetBeforeRefresh(GtkWidget* widget, std::function<void()> beforeRefresh) {
    *asLayer(widget)->beforeRefresh = std::move(beforeRefresh);
}

namespace {

// A change of the tree painted before GTK is asked for a frame: whether the window shows anything
// new (the layer's pixels, or the pages' blurs).
bool paintedAheadChanges(PlatPaintedLayer* self, const std::vector<WebViewRect>& holes) {
    GtkWidget* widget = GTK_WIDGET(self);
    if (!gtk_widget_get_mapped(widget) || !layerHasContent()) return true;
    const bool changed =
        self->canvas->paintAhead(gtk_widget_get_width(widget), gtk_widget_get_height(widget), scaleOf(widget), holes);
    // After painting: what the paint's own layout changed is in this frame.
    self->paintedGeneration = displayGeneration();
    if (changed || !self->pageBlurs) return changed;
    return self->pageBlurs->changedFor(holes);
}

}  // namespace

void paintedLayerRefresh(GtkWidget* widget) {
    auto* self = asLayer(widget);
    if (*self->beforeRefresh) (*self->beforeRefresh)();
    syncNodes(Application::shared().windows());
    gtk_widget_set_can_target(widget, layerHasContent());
    const bool animating = needsContinuousRedraw();
    const auto holes = holesOf(self);
    // A change while a frame is on its way waits for that frame: at most one paint a frame.
    if (animating || holes != *self->paintedHoles ||
        (self->paintedGeneration != displayGeneration() && (self->framePending || paintedAheadChanges(self, holes)))) {
        self->framePending = true;
        gtk_widget_queue_draw(widget);
    }
    if (animating && !self->tick) self->tick = gtk_widget_add_tick_callback(widget, layerTick, nullptr, nullptr);
}

}  // namespace plat::shell
