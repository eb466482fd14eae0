// One frame of the painted layer on the heaviest screen of each kind a player spends time in: the
// gift window on its privilege page (landscape and portrait), the welfare turntable half way
// through its walk, the tap game while tapping, the lucky-card flop while the cards turn, the coin
// mall with its animated tiles, and the user centre's voucher list. Each screen is built as the
// screen catalogue builds it (the same fixtures, the simulator's props and account servers in this
// process, the virtual clock held at the moment pictured), then drawn as GTK draws a window's frame:
// the layer's snapshot (its kept pixels as tiles) rendered at scale 2 by the renderer GTK picked for
// the window, over the damage (the tiles that are new nodes since the last frame) into a fresh
// texture, the upload included. Goal: 4 ms a frame with GTK's cairo renderer (GSK_RENDERER=cairo);
// the GL figure is reported beside it.
//
// Each screen's frames are its animation frames as the layer paints them now: the virtual clock
// moves a frame (16 ms) between frames, the layer's kept surface is repainted only where the tree
// changed and copied into the node. Over the "changed_frames" in which anything changed:
// "repainted_share" (the mean share of the window repainted), "changed_frame_ms" and
// "changed_frame_cpu_ms", and the same frames painted whole as before ("whole_frame_ms",
// "whole_frame_cpu_ms"; "blurs" and "whole_blurs": backdrops blurred anew in them). Frames after the animation a
// screen was built for (the turntable's prize pop-up opening when the walk ends) are counted apart: "after_frames",
// the first one's CPU ("after_first_frame_cpu_ms", an opening) and the worst of the rest. Also reported per screen, in
// the same run: the still tree's frame painted whole ("full_frame_ms"), the paint alone into an image surface
// ("paint_ms") and the renderer's empty frame of the same size ("bare_frame_ms", what any program pays).
//
// Open/*: opening the gift window on the privilege page as the props façade opens it, each open a
// fresh world (artwork decoded anew): the main thread's CPU while it builds the window
// ("build_cpu_ms"), while it takes in the two opening replies (decode, models, the page built and
// laid out: "replies_cpu_ms"), then any layout left, the first paint and the renderer's first
// frame; "text_ms" is the part of all of them spent measuring and shaping text. The first open of
// the run also loads the fonts and lays out every text anew ("cold_*"); the timed opens after it
// are the window opened again in a running program. The goal (50 ms from the last reply to the
// first full frame) is met when replies_cpu_ms + layout_ms + paint_ms + render_ms is under it.
//
// Run: tests/support/with-display build/dev/bench/render/bench_mall_frame
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "account/centre/loopback_fetcher.h"
#include "account/centre/wallet_fixture.h"
#include "platform/render/paint.h"
#include "platform/render/render.h"
#include "platform/render/text_pango.h"
#include "platform/shell/layer_canvas.h"
#include "platform/shell/layer_order.h"
#include "platform/ui/screen.h"
#include "props/activities/coinmall/coin_mall_fixture.h"
#include "props/activities/luckycard/lucky_card_fixture.h"
#include "props/activities/privilege/privilege_fixture.h"
#include "props/activities/tapgame/tap_game_fixture.h"
#include "props/activities/turntable/turntable_fixture.h"
#include "support/screen_catalogue.h"

namespace {

using windows_test::Form;

constexpr int kScale = 2;

// A screen held at one moment; `end` tears its world down.
struct Screen {
    virtual ~Screen() = default;
    virtual void end() = 0;
    // One frame's time on the virtual clock.
    virtual void step() = 0;
    // Whether the screen still shows the animation it was built for; later frames (a pop-up that
    // opens when it ends) are counted apart.
    virtual bool animating() { return true; }
    int views = 0;
};

int countViews(const plat::View& view) {
    int n = 1;
    for (const auto& v : view.subviews())
        n += countViews(*v);
    return n;
}

int countAll() {
    int n = 0;
    for (const auto& w : plat::Application::shared().windows())
        n += countViews(*w);
    return n;
}

// Each screen derives from its test fixture, which GoogleTest would otherwise run.
template <class Fixture>
struct Held : Fixture, Screen {
    void TestBody() override {}
    void end() override { this->TearDown(); }
    void step() override { this->env.advance(std::chrono::milliseconds(16)); }
};

struct PrivilegeScreen : Held<privilege_test::PrivilegeTest> {
    explicit PrivilegeScreen(Form form) {
        catalogue_ = true;
        SetUp();
        open(form, {"3", "4", "5"});
        show(0, 1);  // the reached tier with five rewards
        ui.layout();
    }
};

struct TurntableScreen : Held<turntable_test::TurntableTest> {
    TurntableScreen() {
        catalogue_ = true;
        SetUp();
        openOn(Form::Mall, "12");
        auto p = page<KXWelfareTurnTableCell>();
        const std::string path = p->kind().drawPath;
        const std::size_t before = count(path);
        ui.tap(*p->lotteryBtnOne);
        settleRequest(path, before);
        env.advance(std::chrono::milliseconds(60 * 11));  // half way round
        ui.layout();
    }
    // The walk ends with the prize pop-up opening over the page.
    bool animating() override { return prizePops().empty(); }
};

struct TapGameScreen : Held<tap_game_test::TapGameTest> {
    TapGameScreen() {
        catalogue_ = true;
        SetUp();
        openGame(Form::Gifts);
        startGame();
        env.advance(plat::seconds(6));
        for (int i = 0; i < 12; ++i)
            tapTier();
        ui.layout();
    }
};

struct LuckyCardScreen : Held<lucky_card_test::LuckyCardTest> {
    LuckyCardScreen() {
        catalogue_ = true;
        openFresh(Form::Gifts);
        onPage([&](auto& p) { ui.tap(*p.startBtn); });
        env.advance(plat::seconds(0.6));  // the cards half turned
        ui.layout();
    }
};

struct CoinMallScreen : Held<coin_mall_test::CoinMallTest> {
    CoinMallScreen() {
        catalogue_ = true;
        SetUp();
        setShop(1);
        openMall(Form::Gifts);
        ui.layout();
    }
};

struct VoucherListScreen : Held<centre_test::WalletTest> {
    VoucherListScreen() {
        test::ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation::Portrait);
        SetUp();
        centre_test::useLoopbackPictures();
        pushScene<TNSuCouponVC>("TNSuCouponVC");
        settle();
        env.runUntilIdle();
        ui.layout();
    }
    void end() override {
        centre_test::resetPictures();
        TearDown();
    }
};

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

void renderScaled(GskRenderer* renderer, GskRenderNode* node, float width, float height,
                  const graphene_rect_t* damage = nullptr) {
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, width * kScale, height * kScale);
    if (damage) graphene_rect_scale(damage, kScale, kScale, &viewport);
    GskTransform* scale = gsk_transform_scale(nullptr, kScale, kScale);
    GskRenderNode* scaled = gsk_transform_node_new(node, scale);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, scaled, &viewport);
    benchmark::DoNotOptimize(texture);
    g_object_unref(texture);
    gsk_render_node_unref(scaled);
    gsk_transform_unref(scale);
}

double threadCpuMs();

// Monotonic seconds, to match a profile's samples (perf record -k mono).
double monotonic(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Mean milliseconds of `n` runs of `f`.
double meanMs(int n, const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}

// The screen is built once per run (a fixed number of frames, so the benchmark library does not
// rebuild it while it sizes the loop); its paint alone and the bare frame of its size are timed
// in the same run and reported beside the frame.
void BM_Screen(benchmark::State& state, const std::function<std::unique_ptr<Screen>()>& make) {
    GskRenderer* renderer = windowRenderer();
    std::unique_ptr<Screen> screen = make();
    screen->views = countAll();
    const plat::Rect bounds = plat::Screen::main().bounds();
    const float w = static_cast<float>(bounds.size.width), h = static_cast<float>(bounds.size.height);
    const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, w, h);
    const auto frame = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &area);
        plat::shell::paintLayer(cr, {});
        cairo_destroy(cr);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        renderScaled(renderer, node, w, h);
        gsk_render_node_unref(node);
    };
    plat::shell::LayerCanvas canvas;
    // A window's frame draws only GTK's damage: the tiles that are new nodes since the last frame.
    std::vector<GskRenderNode*> lastTiles;
    const auto changed = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        canvas.snapshot(snapshot, static_cast<int>(w), static_cast<int>(h), kScale, {});
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        std::vector<GskRenderNode*> tiles;
        if (node && gsk_render_node_get_node_type(node) == GSK_CONTAINER_NODE) {
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i)
                tiles.push_back(gsk_render_node_ref(gsk_container_node_get_child(node, i)));
        }
        std::optional<graphene_rect_t> damage;
        if (!tiles.empty() && tiles.size() == lastTiles.size()) {
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                if (tiles[i] == lastTiles[i]) continue;
                graphene_rect_t b;
                gsk_render_node_get_bounds(tiles[i], &b);
                if (damage)
                    graphene_rect_union(&*damage, &b, &*damage);
                else
                    damage = b;
            }
            if (damage) renderScaled(renderer, node, w, h, &*damage);
        } else if (node) {
            renderScaled(renderer, node, w, h);
        }
        for (GskRenderNode* t : lastTiles)
            gsk_render_node_unref(t);
        lastTiles = std::move(tiles);
        if (node) gsk_render_node_unref(node);
    };
    // The first frames are painted whole (and settle the texts).
    changed();
    changed();
    double share = 0, changedMs = 0, changedCpuMs = 0, wholeMs = 0, wholeCpuMs = 0, blurs = 0, wholeBlurs = 0;
    int changedFrames = 0, index = 0;
    std::vector<double> changedCpu;  // per changed frame
    std::vector<double> afterCpu;    // per changed frame once the animation ended
    // MALL_FRAME_EACH=1 lists each changed frame: its CPU, share of the window and fresh blurs.
    const bool each = std::getenv("MALL_FRAME_EACH") != nullptr;
    for (auto _ : state) {
        ++index;
        state.PauseTiming();
        screen->step();
        plat::Application::shared().layoutIfNeeded();
        state.ResumeTiming();
        const double cpu0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const std::uint64_t blurred = plat::render::backdropsBlurred();
        changed();
        blurs += static_cast<double>(plat::render::backdropsBlurred() - blurred);
        if (canvas.lastShare() > 0 && !screen->animating()) {
            afterCpu.push_back(threadCpuMs() - cpu0);
            if (each)
                std::printf("  frame %d (after): %.2f ms CPU, %.1f %% of the window (%.6f to %.6f s)\n", index,
                            afterCpu.back(), 100 * canvas.lastShare(), monotonic(t0),
                            monotonic(std::chrono::steady_clock::now()));
        } else if (canvas.lastShare() > 0) {
            changedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            changedCpu.push_back(threadCpuMs() - cpu0);
            changedCpuMs += changedCpu.back();
            share += canvas.lastShare();
            ++changedFrames;
            if (each) {
                std::printf("  frame %d: %.2f ms CPU, %.1f %% of the window, %d fresh blurs (%.6f to %.6f s)\n", index,
                            changedCpu.back(), 100 * canvas.lastShare(),
                            static_cast<int>(plat::render::backdropsBlurred() - blurred), monotonic(t0),
                            monotonic(std::chrono::steady_clock::now()));
            }
            // The same frame painted whole, as before.
            state.PauseTiming();
            const double cpu1 = threadCpuMs();
            const auto t1 = std::chrono::steady_clock::now();
            const std::uint64_t blurred1 = plat::render::backdropsBlurred();
            frame();
            wholeBlurs += static_cast<double>(plat::render::backdropsBlurred() - blurred1);
            wholeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
            wholeCpuMs += threadCpuMs() - cpu1;
            state.ResumeTiming();
        }
    }
    state.counters["blurs"] = blurs;
    state.counters["whole_blurs"] = wholeBlurs;
    state.counters["whole_frame_ms"] = changedFrames ? wholeMs / changedFrames : 0;
    state.counters["whole_frame_cpu_ms"] = changedFrames ? wholeCpuMs / changedFrames : 0;
    // Over the frames in which anything changed.
    state.counters["changed_frames"] = changedFrames;
    state.counters["repainted_share"] = changedFrames ? share / changedFrames : 0;
    state.counters["changed_frame_ms"] = changedFrames ? changedMs / changedFrames : 0;
    state.counters["changed_frame_cpu_ms"] = changedFrames ? changedCpuMs / changedFrames : 0;
    // The typical changed frame and the worst (a few whole frames can carry the mean).
    std::sort(changedCpu.begin(), changedCpu.end());
    state.counters["changed_frame_cpu_median_ms"] = changedCpu.empty() ? 0 : changedCpu[changedCpu.size() / 2];
    state.counters["changed_frame_cpu_worst_ms"] = changedCpu.empty() ? 0 : changedCpu.back();
    // After the animation: the first frame (a pop-up's opening) and the worst of the rest.
    if (!afterCpu.empty()) {
        state.counters["after_frames"] = static_cast<double>(afterCpu.size());
        state.counters["after_first_frame_cpu_ms"] = afterCpu.front();
        state.counters["after_rest_worst_cpu_ms"] =
            afterCpu.size() > 1 ? *std::max_element(afterCpu.begin() + 1, afterCpu.end()) : 0;
    }
    state.counters["full_frame_ms"] = meanMs(static_cast<int>(state.iterations()), frame);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w) * kScale, static_cast<int>(h) * kScale);
    state.counters["paint_ms"] = meanMs(static_cast<int>(state.iterations()), [&] {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kScale, kScale);
        plat::shell::paintLayer(cr, {});
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    });
    cairo_surface_destroy(surface);
    const GdkRGBA grey{0.2f, 0.2f, 0.2f, 0.5f};
    state.counters["bare_frame_ms"] = meanMs(static_cast<int>(state.iterations()), [&] {
        GskRenderNode* node = gsk_color_node_new(&grey, &area);
        renderScaled(renderer, node, w, h);
        gsk_render_node_unref(node);
    });
    state.counters["views"] = screen->views;
    for (GskRenderNode* t : lastTiles)
        gsk_render_node_unref(t);
    screen->end();
}

template <class S, class... Args>
std::function<std::unique_ptr<Screen>()> maker(Args... args) {
    return [=] { return std::unique_ptr<Screen>(new S(args...)); };
}

// The text engine as installed, timed.
class TimedText final : public plat::TextEngine {
public:
    std::shared_ptr<const plat::TextLayout> layout(const plat::AttributedString& text,
                                                   const plat::TextContainer& container) override {
        const auto t0 = std::chrono::steady_clock::now();
        auto laid = inner_.layout(text, container);
        spent_ += std::chrono::steady_clock::now() - t0;
        return laid;
    }
    plat::FontMetrics metrics(const plat::Font& font) override {
        const auto t0 = std::chrono::steady_clock::now();
        auto m = inner_.metrics(font);
        spent_ += std::chrono::steady_clock::now() - t0;
        return m;
    }
    double takeMs() {
        const double ms = std::chrono::duration<double, std::milli>(spent_).count();
        spent_ = {};
        return ms;
    }

private:
    plat::render::PangoTextEngine inner_;
    std::chrono::steady_clock::duration spent_{};
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs(const std::function<void()>& f) { return meanMs(1, f); }

struct OpenedGifts : Held<privilege_test::PrivilegeTest> {
    // Phase times of one open, in ms.
    double build = 0, replies = 0, layout = 0, paint = 0, render = 0, text = 0, textLayout = 0;

    OpenedGifts(Form form, GskRenderer* renderer, const std::shared_ptr<TimedText>& timed) {
        catalogue_ = true;
        SetUp();
        plat::installTextEngine(timed);
        stageCatalogue(windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                       : plat::InterfaceOrientation::Portrait);
        env.runUntilIdle();
        timed->takeMs();
        const std::size_t loads = count("/newmenu/index");
        double t0 = threadCpuMs();
        auto w = KXJHPropsViewFactory::sharedInstance()->makeGiftsView(windows_test::isLandscape(form));
        w->setUserInfo(std::make_shared<KXJSuperRoleModel>(windows_test::role()));
        w->setMenuGiftsInfo(windows_test::items({"3", "4", "5"}));
        w->setPropsCloseBlock([](int) {});
        w->show();
        build = threadCpuMs() - t0;
        t0 = threadCpuMs();
        env.runUntil([&] { return count("/newmenu/index") >= loads + 2; }, std::chrono::seconds(30), "both loads");
        env.runUntilIdle();
        replies = threadCpuMs() - t0;
        text = timed->takeMs();
        layout = wallMs([&] { plat::Application::shared().layoutIfNeeded(); });
        textLayout = timed->takeMs();
        const plat::Rect bounds = plat::Screen::main().bounds();
        const float width = static_cast<float>(bounds.size.width), height = static_cast<float>(bounds.size.height);
        const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, width, height);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        paint = wallMs([&] {
            cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &area);
            plat::shell::paintLayer(cr, {});
            cairo_destroy(cr);
        });
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        render = wallMs([&] { renderScaled(renderer, node, width, height); });
        gsk_render_node_unref(node);
        text += textLayout + timed->takeMs();
        TearDown();
    }
    double replyToFrame() const { return replies + layout + paint + render; }
};

void BM_Open(benchmark::State& state, Form form) {
    GskRenderer* renderer = windowRenderer();
    plat::render::install();
    auto timed = std::make_shared<TimedText>();
    {
        const OpenedGifts cold(form, renderer, timed);
        state.counters["cold_reply_to_frame_ms"] = cold.replyToFrame();
        state.counters["cold_text_ms"] = cold.text;
    }
    double build = 0, replies = 0, layout = 0, paint = 0, render = 0, text = 0, worst = 0;
    for (auto _ : state) {
        OpenedGifts open(form, renderer, timed);
        build += open.build, replies += open.replies, layout += open.layout, paint += open.paint;
        render += open.render, text += open.text;
        worst = std::max(worst, open.replyToFrame());
    }
    plat::installTextEngine(std::make_shared<plat::render::PangoTextEngine>());
    const double n = static_cast<double>(state.iterations());
    state.counters["build_cpu_ms"] = build / n;
    state.counters["replies_cpu_ms"] = replies / n;
    state.counters["layout_ms"] = layout / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["render_ms"] = render / n;
    state.counters["text_ms"] = text / n;
    state.counters["reply_to_frame_ms"] = (replies + layout + paint + render) / n;
    state.counters["worst_reply_to_frame_ms"] = worst;
}

void registerAll() {
    benchmark::RegisterBenchmark("Open/gifts_privilege_landscape", BM_Open, Form::Gifts)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Open/gifts_privilege_portrait", BM_Open, Form::PorGifts)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    const std::pair<const char*, std::function<std::unique_ptr<Screen>()>> screens[] = {
        {"privilege_landscape", maker<PrivilegeScreen>(Form::Gifts)},
        {"privilege_portrait", maker<PrivilegeScreen>(Form::PorGifts)},
        {"turntable_walking", maker<TurntableScreen>()},
        {"tap_game_tapping", maker<TapGameScreen>()},
        {"lucky_card_flop", maker<LuckyCardScreen>()},
        {"coin_mall", maker<CoinMallScreen>()},
        {"centre_vouchers", maker<VoucherListScreen>()},
    };
    for (const auto& [name, make] : screens) {
        benchmark::RegisterBenchmark((std::string("Frame/") + name).c_str(), BM_Screen, make)
            ->Iterations(100)
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = (registerAll(), true);

}  // namespace
