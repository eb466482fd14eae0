// CPU of the signed-in program left alone, against a bare GTK 4 + WebKitGTK program showing the
// same page, side by side over the same window of time.
//
// The operator simulator runs as its own process on a free loopback port (the client's settings
// point at it through a private XDG config folder), so its CPU is nobody's. The client is the
// program in this process as its entry starts it (the shell's window, the client's own launch,
// WebKit), driven as a player drives it: the game page's "login", the consent dialog, the sign-in
// window (phone, code, the notice, the sub-account), then the role report. Once the floating
// helper has docked (the online-time heartbeat is armed with it), two windows are measured:
//   signed_in    the game page with the docked helper, kIdle
//   gift_window  the gift window open on the gold privilege page, whose tier countdowns tick
//                every second, kMeasure
// each after a settle time. The client's CPU is this whole process plus its engine's helper
// processes; the bare program's is its process tree. Nothing of the client's is polled during a
// window: the CPU is read at its start and its end only.
//
// Beside the bare program runs a second one with two GTK labels over its page where the gift
// window's tier countdowns show, their texts counting down once a second: what a countdown over
// the page costs GTK by itself. The goal with the gift window open is the client against 1.2x the
// bare program plus that cost (the ticking program less the bare one).
//
// Run: tests/support/with-keyring tests/support/with-display build/dev/bench/program/signed_in_idle_bench
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account/helper/dwo_helper_btn.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_sub_view.h"
#include "app/game_client.h"
#include "app/page/view_controller.h"
#include "platform/foundation/json.h"
#include "platform/shell/shell_program.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/countdown_button.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_input.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"
#include "props/sdk/props_sdk.h"
#include "props/windows/mall_window.h"
#include "support/child_program.h"
#include "support/process_cpu.h"
#include "support/sim_home.h"
#include "support/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kSettle = 8;
constexpr double kIdle = 15;
constexpr double kMeasure = 30;
constexpr const char* kPhone = "13800138000";
// The gift window's countdown caption on the gold privilege page (landscape, window points), and a
// second of its size below it: the bare program's ticking labels.
constexpr const char* kTickingLabels[] = {"375,82,198,26", "375,108,198,26"};

// The props server offers only the gold privilege (menu 4): two tiers counting down to their
// refresh, well past the measured windows, and nothing the scheduler would show by itself.
bool stageProps(int port) {
    auto state = plat::parseJson(bench::simControl(port, "GET", "/__sim/state"));
    if (!state || !state->is_object()) return false;
    plat::Json& props = (*state)["props"];
    props["boot"] = plat::Json::parse(R"({"menu_list":[{"menu_id":"4","first_times":0,"extend_time":0}],
                                          "level_list":[]})");
    props["online"] = plat::Json::array();
    props["redlist"] = plat::Json::array();
    props["menus"]["4"] = plat::Json::parse(R"({
        "id": "4", "title": "黄金特权", "menu_id": "4", "rule_1": "购买档位立即领取", "rule_2": "档位到期后刷新。",
        "day_gift_get": 1, "menu_info": {"total_money": "30", "list": [
          {"id": "41", "title": "Gold", "total_money": "88", "is_open": 0, "is_buy": 0, "is_get": 0, "refresh_time": 3661,
           "items": [{"name": "体力", "amount": 50, "desc": "恢复体力", "icon": "/images/items/potion.png"}]},
          {"id": "42", "title": "Gold", "total_money": "198", "is_open": 0, "is_buy": 1, "is_get": 0, "refresh_time": 7245,
           "items": [{"name": "铜钱", "amount": 9999, "desc": "通用货币", "icon": "/images/items/coin.png"}]},
          {"id": "43", "title": "Gold", "total_money": "328", "is_open": 1, "is_buy": 1, "is_get": 0, "items": []}]}})");
    const plat::Json scenario = {{"state", *state}};
    return bench::simControl(port, "POST", "/__sim/scenario", plat::writeJsonCompact(scenario)).find("true") !=
           std::string::npos;
}

struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
};

// The measured CPU of both programs over one window.
struct Window {
    double seconds = 0, client = 0, bare = 0, ticking = 0;
    long frames = 0;  // drawn by the client's window
};

// Counts the frames the program's window draws while it lives.
long gFrames = 0;
void countFrames() {
    static bool connected = false;
    if (connected) return;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        if (GdkFrameClock* clock = gtk_widget_get_frame_clock(window)) {
            g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer) { ++gFrames; }), nullptr);
            connected = true;
        }
        g_object_unref(window);
    }
}

class Run {
public:
    Run(int port, pid_t sim, pid_t bare, pid_t ticking)
        : port_(port), simPid_(sim), barePid_(bare), tickingPid_(ticking) {}

    std::vector<Step> steps();
    void start();
    bool finished() const { return done_; }
    std::string pending() const { return next_ < steps_.size() ? steps_[next_].name : "the measurement"; }

    Window signedIn, giftWindow;

private:
    static void post(const std::string& messageLiteral) {
        gameClientRootViewController()->wkWebView()->evaluateJavaScript(
            "window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(" + messageLiteral + ")); 0",
            [](plat::Result<plat::Json>) {});
    }
    static bool pageLoaded() {
        auto controller = gameClientRootViewController();
        return controller && controller->wkWebView() && !controller->activityIndicator()->isAnimating();
    }
    bool tappable(const plat::View& view) {
        if (!test::UiDriver::isVisible(view)) return false;
        for (const plat::View* v = &view; v; v = v->superviewPtr()) {
            if (v->alpha() < 0.99) return false;
        }
        auto hit = ui_.hitTest(test::UiDriver::screenPoint(view));
        for (const plat::View* v = hit.get(); v; v = v->superviewPtr()) {
            if (v == &view || v == view.superviewPtr()) return true;
        }
        return false;
    }
    bool tappable(const std::string& text) {
        auto view = ui_.findByText(text);
        return view && tappable(*view);
    }
    // A tap at its centre reaches the view itself (no toast over it).
    bool landsOn(const plat::View& view) {
        for (auto v = ui_.hitTest(test::UiDriver::screenPoint(view)); v; v = v->superview()) {
            if (v.get() == &view) return true;
        }
        return false;
    }
    std::shared_ptr<TNPhoneLoginView> phonePage() {
        auto page = ui_.findOfClass<TNPhoneLoginView>();
        return page && test::UiDriver::isVisible(*page) ? page : nullptr;
    }
    std::shared_ptr<TNSubView> picker() {
        auto view = ui_.findOfClass<TNSubView>();
        return view && test::UiDriver::isVisible(*view) && !view->dataSource().empty() ? view : nullptr;
    }
    std::string smsCode() {
        auto state = plat::parseJson(bench::simControl(port_, "GET", "/__sim/state"));
        if (!state) return "";
        const std::string code = plat::describeAt(*state, std::string("account.smsCodes.") + kPhone + ".code");
        return code == "(null)" ? "" : code;
    }
    std::shared_ptr<KXJHMallWindow> giftWindowShown() {
        for (const auto& view : KXJHViewsOfClasses({kxjh_views::kGiftsLandscape, kxjh_views::kGiftsPortrait})) {
            if (auto window = std::dynamic_pointer_cast<KXJHMallWindow>(view); window && window->lastMenu()) {
                return window;
            }
        }
        return nullptr;
    }

    // The client: this process and its engine's helpers (every child but the bare program and the
    // simulator). Reading the helpers walks /proc, which is the bench's CPU, not the client's: at a
    // window's start this process is read after the walk, at its end before it.
    double clientSeconds(bool atStart) {
        double total = atStart ? 0 : bench::ownCpuSeconds();
        for (pid_t pid : bench::processTree(getpid())) {
            if (pid == getpid() || bench::parentOf(std::to_string(pid)) != getpid() || pid == barePid_ ||
                pid == tickingPid_ || pid == simPid_) {
                continue;
            }
            auto& tree = helpers_.try_emplace(pid, pid).first->second;
            tree.sample();
        }
        for (const auto& [pid, tree] : helpers_)
            total += tree.seconds();
        return atStart ? total + bench::ownCpuSeconds() : total;
    }
    // Measures `seconds` with nothing of ours running meanwhile, then calls `then`.
    void measure(double seconds, Window& into, std::function<void()> then) {
        struct Pending {
            Run* run;
            Window* into;
            std::function<void()> then;
            double wall0, client0;
            long frames0;
            bench::TreeCpu bare, ticking;
        };
        countFrames();
        auto* p = new Pending{this, &into,   std::move(then),          0,
                              0,    gFrames, bench::TreeCpu(barePid_), bench::TreeCpu(tickingPid_)};
        p->bare.reset();
        p->ticking.reset();
        p->client0 = clientSeconds(true);
        p->wall0 = bench::wallSeconds();
        g_timeout_add(
            static_cast<guint>(seconds * 1000),
            +[](gpointer data) -> gboolean {
                auto* q = static_cast<Pending*>(data);
                q->into->seconds = bench::wallSeconds() - q->wall0;
                q->into->frames = gFrames - q->frames0;
                q->into->client = q->run->clientSeconds(false) - q->client0;
                q->bare.sample();
                q->into->bare = q->bare.seconds();
                q->ticking.sample();
                q->into->ticking = q->ticking.seconds();
                auto next = std::move(q->then);
                delete q;
                next();
                return G_SOURCE_REMOVE;
            },
            p);
    }
    static void after(double seconds, std::function<void()> f) {
        auto* held = new std::function<void()>(std::move(f));
        g_timeout_add(
            static_cast<guint>(seconds * 1000),
            +[](gpointer data) -> gboolean {
                auto* g = static_cast<std::function<void()>*>(data);
                (*g)();
                delete g;
                return G_SOURCE_REMOVE;
            },
            held);
    }
    gboolean poll();

    int port_;
    pid_t simPid_, barePid_, tickingPid_;
    test::UiDriver ui_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool done_ = false;
    double deadline_ = 0, started_ = 0;
    std::map<pid_t, bench::TreeCpu> helpers_;
};

std::vector<Step> Run::steps() {
    return {
        {"the start page", pageLoaded, [] { post("{action:'login'}"); }},
        {"the consent dialog", [this] { return tappable("同意"); }, [this] { ui_.tap(*ui_.findByText("同意")); }},
        // Taps land once the panel has sprung in; the player taps again until the field takes focus.
        {"the sign-in window",
         [this] {
             auto page = phonePage();
             if (!page || !tappable(*page->codeButton())) return false;
             ui_.tap(*page->phoneF());
             return plat::TextInput::focused() != nullptr;
         },
         [this] {
             test::UiDriver::type(kPhone);
             ui_.tap(*phonePage()->codeButton());
         }},
        {"the code",
         [this] {
             // The code's reply has come back (the button counts down) and the simulator holds it.
             if (!phonePage()->codeButton()->isCountingDown() || smsCode().empty()) return false;
             ui_.tap(*phonePage()->codeF());
             return plat::TextInput::focused() == phonePage()->codeF().get();
         },
         [this] { test::UiDriver::type(smsCode()); }},
        {"the login button",
         [this] {
             auto page = phonePage();
             return page && page->phoneF()->text() == kPhone && !page->codeF()->text().empty() &&
                    tappable(*page->loginButton()) && landsOn(*page->loginButton());
         },
         [this] { ui_.tap(*phonePage()->loginButton()); }},
        {"the login notice or the picker", [this] { return tappable("我知道了") || picker() != nullptr; },
         [this] {
             if (tappable("我知道了")) ui_.tap(*ui_.findByText("我知道了"));
         }},
        {"the sub-account picker", [this] { return picker() != nullptr; },
         [this] {
             auto table = picker()->tableView();
             table->layoutIfNeeded();
             ui_.tap(*table->cellForRowAtIndexPath({0, 0}));
         }},
        {"the floating helper", [] { return !DWOHelperBtn::isHidden(); },
         [] {
             post(
                 "{action:'uploadGameRoleInfo',data:{role_id:'10001',role_name:'青龙',role_level:'12',"
                 "service_id:'1',service_name:'一区',power_value:'3200'}}");
         }},
        {"the role at the props façade", [] { return KXPropsSDK::sharedInstance()->roleModel() != nullptr; }, [] {}},
        {"the props boot", [] { return KXJHTool::sharedInstance().isopen == "0"; }, [] {}},
    };
}

gboolean Run::poll() {
    while (next_ < steps_.size() && (!steps_[next_].ready || steps_[next_].ready())) {
        std::printf("%6.1f s  %s\n", bench::wallSeconds() - started_, steps_[next_].name.c_str());
        if (steps_[next_].act) steps_[next_].act();
        ++next_;
    }
    if (next_ < steps_.size()) {
        if (bench::wallSeconds() < deadline_) return G_SOURCE_CONTINUE;
        plat::Application::shared().exit(1);
        return G_SOURCE_REMOVE;
    }
    // Signed in: the helper docks, the first heartbeat goes; then nothing of ours runs.
    after(kSettle, [this] {
        measure(kIdle, signedIn, [this] {
            post("{action:'openStore'}");
            const double asked = bench::wallSeconds();
            auto* wait = new std::function<void()>();
            *wait = [this, asked, wait] {
                if (!giftWindowShown() && bench::wallSeconds() - asked < 30) return after(0.1, *wait);
                const bool shown = giftWindowShown() != nullptr;
                delete wait;
                if (!shown) {
                    plat::Application::shared().exit(1);
                    return;
                }
                after(kSettle, [this] {
                    // Where the countdowns show, for the bare program's ticking labels.
                    for (const auto& caption : ui_.findAll([](const plat::View& v) {
                             return test::UiDriver::isVisible(v) && test::UiDriver::textOf(v).starts_with("倒计时");
                         })) {
                        const plat::Rect f = test::UiDriver::screenFrame(*caption);
                        std::printf("countdown \"%s\" at %.0f,%.0f,%.0f,%.0f\n",
                                    test::UiDriver::textOf(*caption).c_str(), f.origin.x, f.origin.y, f.size.width,
                                    f.size.height);
                    }
                    measure(kMeasure, giftWindow, [this] {
                        done_ = true;
                        plat::Application::shared().exit(0);
                    });
                });
            };
            after(0.1, *wait);
        });
    });
    return G_SOURCE_REMOVE;
}

void Run::start() {
    steps_ = steps();
    started_ = bench::wallSeconds();
    deadline_ = started_ + 60;
    g_timeout_add(
        20, +[](gpointer p) -> gboolean { return static_cast<Run*>(p)->poll(); }, this);
}

void BM_SignedInIdle(benchmark::State& state) {
    const fs::path home = bench::privateHome("signed-in-idle");
    const int port = bench::freeLoopbackPort();
    bench::writeClientSettings(GAME_SOURCE_ROOT, home / "config", port, true);

    bench::ChildProgram sim(
        {OPERATOR_SIM, "--port", std::to_string(port), "--scenario",
         std::string(GAME_SOURCE_ROOT) + "/tools/operator-sim/scenarios/default.json", "--exit-with-parent"},
        (home / "operator-sim.log").string());
    if (!sim.waitForLine("listening on", 10s) || !stageProps(port)) {
        state.SkipWithError("the operator simulator did not start");
        return;
    }
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/zone/kexo.php";
    // The bare program first, at the size of the client's window to come (the device profile's
    // screen, turned to its orientation); it loads while the client starts.
    std::string size = "375x812";
    {
        std::ifstream in(fs::path(GAME_SOURCE_ROOT) / "resources" / "device-profile.json");
        std::stringstream text;
        text << in.rdbuf();
        if (auto profile = plat::parseJson(text.str())) {
            const int w = std::atoi(plat::describeAt(*profile, "screen.width").c_str());
            const int h = std::atoi(plat::describeAt(*profile, "screen.height").c_str());
            const bool landscape = plat::describeAt(*profile, "screen.orientation").starts_with("landscape");
            size = std::to_string(landscape ? h : w) + "x" + std::to_string(landscape ? w : h);
        }
    }
    bench::ChildProgram bare({BARE_WEBKIT, "--url", page + "?by=bare", "--size", size}, (home / "bare.log").string());
    std::vector<std::string> tickingArgs{BARE_WEBKIT, "--url", page + "?by=bare-ticking", "--size", size};
    for (const char* label : kTickingLabels)
        tickingArgs.insert(tickingArgs.end(), {"--tick-label", label});
    bench::ChildProgram ticking(tickingArgs, (home / "bare-ticking.log").string());

    if (!bare.waitForLine("loaded", 60s)) {
        state.SkipWithError("the bare program did not load the page");
        return;
    }
    if (!ticking.waitForLine("loaded", 60s)) {
        state.SkipWithError("the bare program with ticking labels did not load the page");
        return;
    }
    for (auto _ : state) {
        Run run(port, sim.pid(), bare.pid(), ticking.pid());
        plat::shell::ShellOptions options;
        options.exitAfter = 115;  // a last guard
        plat::shell::runShell(options, [&](plat::shell::ShellWindow&) {
            gameClientLaunch();
            run.start();
        });
        if (!run.finished()) {
            // What the simulator was last asked, for the log.
            if (auto log = plat::parseJson(bench::simControl(port, "GET", "/__sim/requests")); log && log->is_array()) {
                for (std::size_t i = log->size() > 10 ? log->size() - 10 : 0; i < log->size(); ++i)
                    std::printf("request: %s\n", plat::describeAt((*log)[i], "path").c_str());
            }
            state.SkipWithError(("stopped waiting for " + run.pending()).c_str());
            break;
        }
        const auto report = [&](const char* name, const Window& w) {
            const double client = 100 * w.client / w.seconds, barePct = 100 * w.bare / w.seconds;
            const double tickingPct = 100 * w.ticking / w.seconds;
            state.counters[std::string(name) + "_client_pct"] = client;
            state.counters[std::string(name) + "_bare_pct"] = barePct;
            state.counters[std::string(name) + "_ticking_pct"] = tickingPct;
            state.counters[std::string(name) + "_ratio"] = client / barePct;
            state.counters[std::string(name) + "_client_fps"] = static_cast<double>(w.frames) / w.seconds;
            std::printf(
                "%-12s over %.1f s: client %.3f %% of a core (%.1f ms, %ld frames), bare %.3f %% (%.1f ms), "
                "bare with ticking labels %.3f %% (%.1f ms); client/bare %.2fx\n",
                name, w.seconds, client, w.client * 1e3, w.frames, barePct, w.bare * 1e3, tickingPct, w.ticking * 1e3,
                client / barePct);
        };
        report("signed_in", run.signedIn);
        report("gift_window", run.giftWindow);
        // The goal: 1.2x the bare program plus the countdowns' own cost, as the ticking labels cost it.
        const Window& g = run.giftWindow;
        const double goal = 1.2 * g.bare + (g.ticking - g.bare);
        state.counters["gift_window_goal_ratio"] = g.client / goal;
        std::printf(
            "gift_window  countdowns' own cost %.1f ms; client / (1.2 x bare + that) = %.1f / %.1f ms = %.2fx\n",
            (g.ticking - g.bare) * 1e3, g.client * 1e3, goal * 1e3, g.client / goal);
        state.SetIterationTime(run.signedIn.seconds + run.giftWindow.seconds);
    }
    std::printf("logs in %s\n", home.c_str());
}

}  // namespace

BENCHMARK(BM_SignedInIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
