// CPU per second of the program while its views animate, against a bare GTK 4 window animating one
// widget for the same time in the same process and run.
//
// Each scene is built by the screen catalogue's fixtures (the simulator's props and account servers
// in this process), then shown in a GTK window through the shell's painted layer, the way the
// program shows it, and driven as a player drives it for kSeconds of real time:
//   turntable   the welfare turntable (landscape props mall): five draws, the walk, its prize
//               pop-up closed, five draws again
//   tap_game    the tap game (landscape gift window): the start confirmed, the start countdown, the
//               tier tapped eight times a second, the result closed, the next game
//   list        the user centre's voucher list (portrait, 60 rows) dragged up and down by a finger,
//               flung and left to decelerate
// The baseline is a plain GtkWindow of the same size and scale with one GtkSpinner spinning.
// Both run under the same driver: a 16 ms GLib timer that moves the fixtures' clock with real
// time (so timers and animations run at their real pace) and, for the scenes, a player's input
// eight times a second. CPU is the whole process (`support/process_cpu.h`), the simulator's
// threads included; the main thread's CPU and the frames GTK drew are reported beside it.
// The baseline runs before and after the scenes; their mean is the figure the ratios use.
//
// Scale 2 (GDK_SCALE, unless set) and GTK's cairo renderer (GSK_RENDERER, unless set), as the
// frame benchmarks.
//
// Run: tests/support/with-display build/dev/bench/program/anim_cpu_bench
// ANIM_CPU_SCENES=list (a comma-separated list of scene names) runs only those scenes, for profiling.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "account/centre/loopback_fetcher.h"
#include "account/centre/wallet_fixture.h"
#include "platform/shell/main_loop_glib.h"
#include "platform/shell/painted_layer_widget.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "props/activities/tapgame/tap_game_fixture.h"
#include "props/activities/turntable/turntable_fixture.h"
#include "support/process_cpu.h"
#include "support/screen_catalogue.h"

namespace {

using windows_test::Form;

constexpr double kSeconds = 8;
constexpr double kWarmUp = 1;

const bool environmentSet = [] {
    setenv("GDK_SCALE", "2", 0);
    setenv("GSK_RENDERER", "cairo", 0);
    setenv("GTK_A11Y", "none", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    return true;
}();

// Whether the scene runs in this run (ANIM_CPU_SCENES, all when unset).
bool runs(const char* name) {
    const char* only = std::getenv("ANIM_CPU_SCENES");
    if (!only) return true;
    const std::string list = std::string(",") + only + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A scene held on screen: `drive` runs eight times a second, `frame` on every step of the clock
// (the player's finger on a drag).
struct Scene {
    virtual ~Scene() = default;
    virtual void drive(double /*seconds*/) {}
    virtual void frame(double /*seconds*/) {}
    virtual void end() = 0;
};

template <class Fixture>
struct Held : Fixture, Scene {
    void TestBody() override {}
    void end() override { this->TearDown(); }
};

struct TurntableScene : Held<turntable_test::TurntableTest> {
    std::shared_ptr<KXWelfareTurnTableCell> page_;
    double popSeen_ = -1;
    int draws = 0;

    TurntableScene() {
        catalogue_ = true;
        SetUp();
        setDraws("12", 100000);
        openOn(Form::Mall, "12");
        page_ = page<KXWelfareTurnTableCell>();
    }
    void drive(double t) override {
        const auto pops = prizePops();
        if (!pops.empty()) {
            // The player looks at the prizes for half a second, then closes them.
            if (popSeen_ < 0) popSeen_ = t;
            if (t - popSeen_ >= 0.5) {
                for (const auto& pop : pops)
                    pop->dissmiss();
                popSeen_ = -1;
            }
            return;
        }
        if (page_->drawsLive()) {
            ui.tap(*page_->lotteryBtnfive);
            ++draws;
        }
    }
};

struct TapGameScene : Held<tap_game_test::TapGameTest> {
    double resultSeen_ = -1;
    int taps = 0;

    TapGameScene() {
        catalogue_ = true;
        SetUp();
        editTap([](opsim::Json& tap) { tap["chances"] = 100000; });
        openGame(Form::Gifts);
    }
    void drive(double t) override {
        if (auto shown = result()) {
            if (resultSeen_ < 0) resultSeen_ = t;
            if (t - resultSeen_ >= 0.5) {
                shown->dissmiss();
                resultSeen_ = -1;
            }
            return;
        }
        if (auto tip = ui.findOfClass<KXJHPopTipsView>(); tip && tip->superview()) {
            ui.tap(*tip->sureBtn());
            return;
        }
        // A tap before the game runs asks to start one; during the game it counts.
        if (auto target = page().tapTarget()) {
            ui.tap(*target);
            ++taps;
        }
    }
};

struct ListScene : Held<centre_test::WalletTest> {
    std::shared_ptr<plat::TableView> table_;
    int finger_ = -1;
    double dragStart_ = 0;
    plat::Point from_{}, at_{};
    bool down_ = true;  // the finger moves up: the list scrolls down

    ListScene() {
        test::ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation::Portrait);
        SetUp();
        centre_test::useLoopbackPictures();
        plat::Json rows = plat::Json::array();
        for (int i = 1; i <= 60; ++i) {
            rows.push_back({{"cid", i},
                            {"gamename", "抵扣券游戏" + std::to_string(i)},
                            {"coupon_money", std::to_string(5 + i % 20)},
                            {"pay_money", std::to_string(50 + 10 * (i % 10))}});
        }
        answerPlain("Sdkdetail/couponlists", {{"a", 1}, {"b", ""}, {"c", {{"data", rows}}}});
        pushScene<TNSuCouponVC>("TNSuCouponVC");
        settle();
        env.runUntilIdle();
        ui.layout();
        table_ = ui.findOfClass<plat::TableView>();
        from_ = test::UiDriver::screenPoint(*table_);
    }
    // A drag of 240 points over 0.4 s, released moving (a fling), then 1.1 s to decelerate; the
    // next one goes the other way once the list ran out.
    void frame(double t) override {
        if (!table_) return;
        const double phase = t - dragStart_;
        if (finger_ < 0 && phase >= 1.5) {
            dragStart_ = t;
            const double maxY = table_->contentSize().height - table_->bounds().size.height;
            if (table_->contentOffset().y >= maxY - 1) down_ = false;
            if (table_->contentOffset().y <= 1) down_ = true;
            at_ = {from_.x, from_.y + (down_ ? 120 : -120)};
            finger_ = ui.touchDown(at_);
            return;
        }
        if (finger_ < 0) return;
        at_.y = from_.y + (down_ ? 120 : -120) - (down_ ? 1 : -1) * 240 * std::min(1.0, phase / 0.4);
        if (phase >= 0.4) {
            ui.touchUp(finger_, at_);
            finger_ = -1;
        } else {
            ui.touchMove(finger_, at_);
        }
    }
    void end() override {
        if (finger_ >= 0) ui.touchUp(finger_, at_);
        table_.reset();
        centre_test::resetPictures();
        TearDown();
    }
};

struct Figures {
    double cpuPct = 0, mainPct = 0, fps = 0, seconds = 0;
};

// Shows `child` in a window of the screen's size, lets it run kWarmUp, then measures kSeconds with
// the driver running.
Figures runWindow(GtkWidget* child, plat::Size size, Scene* scene) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(size.width), static_cast<int>(size.height));
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_child(GTK_WINDOW(window), child);
    gtk_window_present(GTK_WINDOW(window));

    struct Driver {
        Scene* scene;
        double start;
        plat::TimePoint clockStart;
        double lastDrive = -1;
        long frames = 0;
    } driver{scene, bench::wallSeconds(), plat::Clock::now()};
    // The clock follows real time; the player acts every 125 ms of it (a step may come late while
    // a frame is drawn; the player does not wait for one).
    const guint timer = g_timeout_add(
        16,
        +[](gpointer p) -> gboolean {
            auto* d = static_cast<Driver*>(p);
            const double t = bench::wallSeconds() - d->start;
            if (plat::Clock::isVirtual()) plat::Clock::setVirtualNow(d->clockStart + plat::seconds(t));
            if (d->scene) {
                d->scene->frame(t);
                if (t - d->lastDrive >= 0.125) {
                    d->lastDrive = t;
                    d->scene->drive(t);
                }
            }
            return G_SOURCE_CONTINUE;
        },
        &driver);
    const auto runFor = [](double seconds) {
        const double until = bench::wallSeconds() + seconds;
        while (bench::wallSeconds() < until)
            g_main_context_iteration(nullptr, TRUE);
    };
    runFor(kWarmUp);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    const gulong painted =
        clock ? g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](Driver* d) { ++d->frames; }), &driver)
              : 0;
    const double cpu0 = bench::ownCpuSeconds(), main0 = threadCpuSeconds(), wall0 = bench::wallSeconds();
    runFor(kSeconds);
    Figures f;
    f.seconds = bench::wallSeconds() - wall0;
    f.cpuPct = 100 * (bench::ownCpuSeconds() - cpu0) / f.seconds;
    f.mainPct = 100 * (threadCpuSeconds() - main0) / f.seconds;
    f.fps = static_cast<double>(driver.frames) / f.seconds;
    if (painted) g_signal_handler_disconnect(clock, painted);
    g_source_remove(timer);
    gtk_window_destroy(GTK_WINDOW(window));
    // Let the window go before the next one comes.
    for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return f;
}

Figures runBaseline(plat::Size size) {
    GtkWidget* spinner = gtk_spinner_new();
    gtk_widget_set_size_request(spinner, 48, 48);
    gtk_widget_set_halign(spinner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(spinner, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(spinner));
    return runWindow(spinner, size, nullptr);
}

Figures runScene(Scene& scene) {
    plat::shell::attachMainQueueToGLib();
    const plat::Size size = plat::Screen::main().bounds().size;
    Figures f = runWindow(plat::shell::paintedLayerNew({}), size, &scene);
    plat::shell::detachMainQueueFromGLib();
    return f;
}

void report(benchmark::State& state, const char* name, const Figures& f, const Figures& bare) {
    const std::string n(name);
    state.counters[n + "_cpu_pct"] = f.cpuPct;
    state.counters[n + "_main_pct"] = f.mainPct;
    state.counters[n + "_fps"] = f.fps;
    state.counters[n + "_ratio"] = f.cpuPct / bare.cpuPct;
    std::printf(
        "%-10s CPU %6.2f %% of a core (main thread %6.2f %%), %5.1f frames/s over %.1f s: %.2fx the bare window\n",
        name, f.cpuPct, f.mainPct, f.fps, f.seconds, f.cpuPct / bare.cpuPct);
}

void BM_AnimationCpu(benchmark::State& state) {
    gtk_init();
    {
        // Kept, unshown: destroying a realized window that never showed upsets its frame clock.
        static GtkWidget* probe = gtk_window_new();
        gtk_widget_realize(probe);
        std::printf("renderer: %s, scale %d\n", G_OBJECT_TYPE_NAME(gtk_native_get_renderer(GTK_NATIVE(probe))),
                    gtk_widget_get_scale_factor(probe));
    }
    test::ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation::LandscapeRight);
    const plat::Size landscape = plat::Screen::main().bounds().size;
    for (auto _ : state) {
        const Figures bareBefore = runBaseline(landscape);
        Figures turntable, tapGame, list;
        int draws = 0, taps = 0;
        if (runs("turntable")) {
            TurntableScene scene;
            turntable = runScene(scene);
            draws = scene.draws;
            scene.end();
        }
        if (runs("tap_game")) {
            TapGameScene scene;
            tapGame = runScene(scene);
            taps = scene.taps;
            scene.end();
        }
        if (runs("list")) {
            ListScene scene;
            list = runScene(scene);
            scene.end();
        }
        const Figures bareAfter = runBaseline(landscape);
        Figures bare;
        bare.cpuPct = (bareBefore.cpuPct + bareAfter.cpuPct) / 2;
        bare.mainPct = (bareBefore.mainPct + bareAfter.mainPct) / 2;
        bare.fps = (bareBefore.fps + bareAfter.fps) / 2;
        bare.seconds = bareBefore.seconds + bareAfter.seconds;
        std::printf("bare      CPU %6.2f %% of a core (before %.2f %%, after %.2f %%), %5.1f frames/s\n", bare.cpuPct,
                    bareBefore.cpuPct, bareAfter.cpuPct, bare.fps);
        if (runs("turntable")) report(state, "turntable", turntable, bare);
        if (runs("tap_game")) report(state, "tap_game", tapGame, bare);
        if (runs("list")) report(state, "list", list, bare);
        std::printf("turntable: %d five-draws; tap game: %d taps\n", draws, taps);
        state.counters["bare_cpu_pct"] = bare.cpuPct;
        state.counters["bare_fps"] = bare.fps;
        state.SetIterationTime(bare.seconds + turntable.seconds + tapGame.seconds + list.seconds);
    }
}

}  // namespace

BENCHMARK(BM_AnimationCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
