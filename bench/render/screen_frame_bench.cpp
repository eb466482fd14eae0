// One frame of the painted layer on the busiest screens the client has today, the whole path GTK
// takes for it: the layer's snapshot (its kept pixels repainted where the tree changed since the
// last frame, given as tiles), then rendered at scale 2 by the renderer GTK picked for the window
// (the upload of the painted pixels to GTK included); "repainted_share" is the mean share of the
// window painted again a frame. The mall windows do not exist yet; the
// busiest screens are the game screen (page node, spinner) under the consent dialog or the pay
// sheet, each on the channel's blurred backdrop. Target: under 4 ms per frame at scale 2.
//
// Also reported: the renderer's cost of an empty frame of the same size (its baseline), and the whole
// tree's paint alone into an image surface at scale 2 (clear included). The renderer is the one GTK picks for a
// window (under Xvfb: GL on the software rasteriser); GSK_RENDERER=cairo runs the path with GTK's
// cairo renderer.
//
// Run: tests/support/with-display build/dev/bench/render/bench_screen_frame
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>

#include "app/page/view_controller.h"
#include "channel/popups/pay_view.h"
#include "channel/popups/user_protocol_alert_view.h"
#include "platform/render/render.h"
#include "platform/shell/layer_canvas.h"
#include "platform/shell/layer_order.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"

namespace {

using namespace plat;

constexpr int kScale = 2;

struct GameScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<::ViewController> controller;
    std::shared_ptr<View> popup;
    std::vector<WebViewRect> holes;
    int views = 0;
};

int countViews(const View& view) {
    int n = 1;
    for (const auto& v : view.subviews())
        n += countViews(*v);
    return n;
}

// The game screen as the program shows it (device profile of the phone, landscape), with `popup`
// presented over it, laid out and at rest.
GameScreen gameScreenWith(const std::function<std::shared_ptr<View>()>& present) {
    render::install();
    Application::shared().resetForTesting();
    InterfaceProfile profile;
    profile.portraitSize = {375, 812};
    profile.scale = kScale;
    profile.orientation = InterfaceOrientation::LandscapeRight;
    Application::shared().setInterfaceProfile(profile);
    GameScreen s;
    s.controller = ::ViewController::make();
    s.window = std::make_shared<Window>(plat::Screen::main().bounds());
    s.window->setRootViewController(s.controller);
    s.window->makeKeyAndVisible();
    performWithoutAnimation([&] { s.popup = present(); });
    Application::shared().layoutIfNeeded();
    const WebViewRect page = s.controller->wkWebView()->frame();
    s.holes = {page};
    s.views = countViews(*s.window);
    return s;
}

GameScreen consentScreen() {
    return gameScreenWith([] {
        auto alert = KXUserProtocolAlerView::create();
        alert->setStrContent(
            "感谢您信任并选择本游戏。\n我们非常重视您的个人信息和隐私保护。为了更好地保障您的个人权益，在使用我们的服务"
            "前，"
            "请务必审慎阅读充分理解《用户服务协议》和《用户隐私政策》的各条款。\n如您已详细阅读并接受全部条款，请点击“"
            "同意”开始使用我们的服务。");
        alert->showAlertSureAction({}, {}, {}, {});
        return alert;
    });
}

GameScreen payScreen() {
    return gameScreenWith([] {
        auto pay = KXJHPayView::create();
        pay->binGoodname("钻石礼包", "648", "2026121400001");
        pay->show();
        return pay;
    });
}

GskRenderer* windowRenderer() {
    static GskRenderer* renderer = [] {
        gtk_init();
        GtkWidget* window = gtk_window_new();
        gtk_widget_realize(window);
        GskRenderer* r = gtk_native_get_renderer(GTK_NATIVE(window));
        std::printf("renderer: %s\n", G_OBJECT_TYPE_NAME(r));
        return r;
    }();
    return renderer;
}

// The renderer draws `node` at the scale into a texture, as for a window's frame.
void renderScaled(GskRenderer* renderer, GskRenderNode* node, float width, float height) {
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, width * kScale, height * kScale);
    GskTransform* scale = gsk_transform_scale(nullptr, kScale, kScale);
    GskRenderNode* scaled = gsk_transform_node_new(node, scale);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, scaled, &viewport);
    benchmark::DoNotOptimize(texture);
    g_object_unref(texture);
    gsk_render_node_unref(scaled);
    gsk_transform_unref(scale);
}

// GTK's frame: the layer's snapshot, then the renderer draws it at the scale.
void BM_LayerFrame(benchmark::State& state, GameScreen (*make)()) {
    GskRenderer* renderer = windowRenderer();
    GameScreen screen = make();
    const Rect bounds = plat::Screen::main().bounds();
    const float w = static_cast<float>(bounds.size.width), h = static_cast<float>(bounds.size.height);
    // Through the layer's kept pixels, as the window paints: what changed since the last frame (the
    // spinner behind the blur) is painted again, and the tiles go to the renderer.
    shell::LayerCanvas canvas;
    double share = 0;
    for (auto _ : state) {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        canvas.snapshot(snapshot, static_cast<int>(w), static_cast<int>(h), kScale, screen.holes);
        share += canvas.lastShare();
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        renderScaled(renderer, node, w, h);
        gsk_render_node_unref(node);
    }
    state.counters["repainted_share"] = share / static_cast<double>(state.iterations());
    state.counters["views"] = screen.views;
}
BENCHMARK_CAPTURE(BM_LayerFrame, consent_over_game, consentScreen)->Unit(benchmark::kMillisecond);

// The renderer's own cost of a frame of the same size with nothing painted (one colour node): what
// any program pays for it, the baseline of the two above.
void BM_BareFrameSameSize(benchmark::State& state) {
    GskRenderer* renderer = windowRenderer();
    const float w = 812, h = 375;
    const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, w, h);
    const GdkRGBA grey{0.2f, 0.2f, 0.2f, 0.5f};
    for (auto _ : state) {
        GskRenderNode* node = gsk_color_node_new(&grey, &area);
        renderScaled(renderer, node, w, h);
        gsk_render_node_unref(node);
    }
}
BENCHMARK(BM_BareFrameSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerFrame, pay_sheet_over_game, payScreen)->Unit(benchmark::kMillisecond);

// The paint alone: clear, tree, holes, into an image surface at the scale.
void BM_LayerPaintOnly(benchmark::State& state, GameScreen (*make)()) {
    GameScreen screen = make();
    const Rect bounds = plat::Screen::main().bounds();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(bounds.size.width) * kScale,
                                   static_cast<int>(bounds.size.height) * kScale);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kScale, kScale);
        shell::paintLayer(cr, screen.holes);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
    state.counters["views"] = screen.views;
}
BENCHMARK_CAPTURE(BM_LayerPaintOnly, consent_over_game, consentScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerPaintOnly, pay_sheet_over_game, payScreen)->Unit(benchmark::kMillisecond);

}  // namespace
