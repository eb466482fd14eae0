// Bridge round trip in the real engine: the page posts a bridge message, the native side answers
// through the page function, the page posts again on receipt. Each interval between two arrivals
// at the native side is one round trip native -> page -> native, so it holds one page -> native
// and one native -> page leg. Timed natively, 1,000 sequential messages after a warm-up.
//
// "client": the path the product takes: plat::WebView (WebKitGTK), the body's "%@" text parsed as
//           JSON, the reply written as compact JSON, escaped as a single-quoted literal and
//           evaluated from a main-queue task (the product queues callJS on the main queue).
// "bare":   WebKitGTK alone: a script-message signal handler that evaluates the reply script
//           built with printf, no JSON work, no queue hop.
//
// Run: tests/support/with-display build/dev/bench/web/web_bridge_bench
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/shell/main_loop_glib.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/web/script_literal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 100;
constexpr int kSamples = 1000;
constexpr auto kWatchdog = std::chrono::seconds(60);

// The page: every answer makes it post the next message at once.
constexpr const char* kPage = R"(<!doctype html><meta charset="utf-8"><script>
function CallbackFromIOS(text) {
    const message = JSON.parse(text);
    window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(
        {action: "uploadGameRoleInfo", data: {n: message.data.n + 1, role_name: "选择小号"}}));
}
function start() {
    window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(
        {action: "uploadGameRoleInfo", data: {n: 0, role_name: "选择小号"}}));
}
</script>)";

struct Samples {
    std::vector<Clock::time_point> arrivals;
    bool full() const { return arrivals.size() >= kWarmUp + kSamples + 1; }
};

struct Stats {
    double median = 0, p99 = 0, mean = 0;
};

Stats statsOf(const Samples& samples) {
    std::vector<double> rounds;
    for (std::size_t i = kWarmUp + 1; i < samples.arrivals.size(); ++i) {
        rounds.push_back(std::chrono::duration<double, std::micro>(samples.arrivals[i] - samples.arrivals[i - 1]).count());
    }
    std::sort(rounds.begin(), rounds.end());
    Stats stats;
    if (rounds.empty()) return stats;
    stats.median = rounds[rounds.size() / 2];
    stats.p99 = rounds[std::min(rounds.size() - 1, rounds.size() * 99 / 100)];
    for (double r : rounds) stats.mean += r;
    stats.mean /= static_cast<double>(rounds.size());
    return stats;
}

GtkWidget* window = nullptr;
std::shared_ptr<plat::shell::WebViewStage> stage;

void ensureEngine() {
    if (window) return;
    setenv("GTK_A11Y", "none", 0);
    gtk_init();
    plat::shell::attachMainQueueToGLib();
    stage = std::make_shared<plat::shell::WebViewStage>();
    window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 400);
    gtk_window_set_child(GTK_WINDOW(window), stage->widget());
    gtk_window_present(GTK_WINDOW(window));
    plat::shell::installWebKitWebViewFactory(stage, {.ephemeral = true});
}

// ---- client ----

class Bridge : public plat::ScriptMessageHandler {
public:
    Samples samples;
    // Arrival of each message to the call that sends the answer: the client's own share.
    std::vector<double> ownTimes;
    bool hop = true;
    void didReceiveScriptMessage(plat::WebView& view, const plat::ScriptMessage& message) override {
        const auto arrived = Clock::now();
        samples.arrivals.push_back(arrived);
        if (samples.full()) return;
        plat::Result<plat::Json> body = plat::parseJson(plat::describe(message.body));
        const std::int64_t n = body ? plat::int64At(*body, "data.n").value_or(0) : 0;
        const plat::Json reply = {{"action", "uploadGameRoleInfo"}, {"data", {{"n", n}}}};
        std::string script = "CallbackFromIOS('" + plat::escapeJavaScriptSingleQuoted(plat::writeJsonCompact(reply)) + "')";
        const auto send = [this, &view, arrived](const std::string& script) {
            ownTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - arrived).count());
            view.evaluateJavaScript(script);
        };
        if (!hop) {
            send(script);
            return;
        }
        plat::DispatchQueue::main().async([send, script = std::move(script)] { send(script); });
    }
};

struct Loaded : plat::WebNavigationDelegate {
    bool loaded = false;
    void didFinishNavigation(plat::WebView&) override { loaded = true; }
};

struct ClientRig {
    std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>();
    std::shared_ptr<Loaded> delegate = std::make_shared<Loaded>();
    std::shared_ptr<plat::WebView> view;

    bool start() {
        if (!view) {
            plat::WebViewConfiguration configuration;
            configuration.scriptMessageHandlers.emplace_back("eventComplete", bridge);
            view = plat::makeWebView(configuration);
            view->setFrame({0, 0, 400, 400});
            view->setNavigationDelegate(delegate);
            view->loadHTMLString(kPage, "http://127.0.0.1/");
            if (!plat::shell::runGLibUntil([&] { return delegate->loaded; }, kWatchdog)) return false;
        }
        bridge->samples = {};
        bridge->ownTimes.clear();
        view->evaluateJavaScript("start()");
        return plat::shell::runGLibUntil([&] { return bridge->samples.full(); }, kWatchdog);
    }
};

// ---- bare WebKitGTK ----

void onBareMessage(WebKitUserContentManager*, JSCValue* value, gpointer data);

struct BareRig {
    Samples samples;
    WebKitWebView* view = nullptr;
    bool loaded = false;

    bool start() {
        if (!view) {
            WebKitUserContentManager* manager = webkit_user_content_manager_new();
            webkit_user_content_manager_register_script_message_handler(manager, "eventComplete", nullptr);
            g_signal_connect(manager, "script-message-received::eventComplete", G_CALLBACK(onBareMessage), this);
            WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
            view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                                "network-session", session, nullptr));
            g_object_ref_sink(view);
            g_object_unref(manager);
            g_object_unref(session);
            stage->place(GTK_WIDGET(view), {0, 0, 400, 400}, false);
            g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                 if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                             }),
                             &loaded);
            webkit_web_view_load_html(view, kPage, "http://127.0.0.1/");
            if (!plat::shell::runGLibUntil([&] { return loaded; }, kWatchdog)) return false;
        }
        samples = {};
        webkit_web_view_evaluate_javascript(view, "start()", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return plat::shell::runGLibUntil([&] { return samples.full(); }, kWatchdog);
    }
};

void onBareMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* bare = static_cast<BareRig*>(data);
    bare->samples.arrivals.push_back(Clock::now());
    if (bare->samples.full()) return;
    char* text = jsc_value_to_string(value);
    // The page's text holds no single quote or backslash, so it can go into the literal as it is.
    char* script = g_strdup_printf("CallbackFromIOS('%s')", text);
    webkit_web_view_evaluate_javascript(bare->view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_free(script);
    g_free(text);
}

// The two paths run in alternating rounds of 1,000 messages on one web view each, so that load
// elsewhere on the machine falls on both alike. Reported: the median and p99 of each round, and
// the median over rounds of each.
constexpr int kRounds = 11;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    ensureEngine();
    const bool withHop = state.range(0) != 0;
    for (auto _ : state) {
        BareRig bare;
        ClientRig client;
        client.bridge->hop = withHop;
        std::vector<double> bareMedians, bareP99s, clientMedians, clientP99s, ownTimes;
        for (int round = 0; round < kRounds; ++round) {
            if (!bare.start() || !client.start()) {
                state.SkipWithError("round trips did not complete in time");
                return;
            }
            const Stats b = statsOf(bare.samples), c = statsOf(client.bridge->samples);
            bareMedians.push_back(b.median);
            bareP99s.push_back(b.p99);
            clientMedians.push_back(c.median);
            clientP99s.push_back(c.p99);
            ownTimes.insert(ownTimes.end(), client.bridge->ownTimes.begin() + kWarmUp, client.bridge->ownTimes.end());
        }
        if (bare.view) {
            stage->remove(GTK_WIDGET(bare.view));
            g_object_unref(bare.view);
        }
        const double bareMedian = medianOf(bareMedians), clientMedian = medianOf(clientMedians);
        const double overhead = (clientMedian / bareMedian - 1) * 100;
        state.counters["bare_median_us"] = bareMedian;
        state.counters["bare_p99_us"] = medianOf(bareP99s);
        state.counters["client_median_us"] = clientMedian;
        state.counters["client_p99_us"] = medianOf(clientP99s);
        state.counters["overhead_pct"] = overhead;
        std::sort(ownTimes.begin(), ownTimes.end());
        const double ownMedian = ownTimes.empty() ? 0 : ownTimes[ownTimes.size() / 2];
        const double ownP99 = ownTimes.empty() ? 0 : ownTimes[ownTimes.size() * 99 / 100];
        state.counters["client_own_median_us"] = ownMedian;
        state.counters["client_own_p99_us"] = ownP99;
        state.SetIterationTime(clientMedian / 1e6);
        std::printf("%s: per round (median/p99 us)\n", withHop ? "client with main-queue hop" : "client, no hop");
        for (int round = 0; round < kRounds; ++round) {
            std::printf("  round %d  bare %7.1f / %8.1f   client %7.1f / %8.1f\n", round + 1, bareMedians[round],
                        bareP99s[round], clientMedians[round], clientP99s[round]);
        }
        std::printf("  median of rounds: bare %.1f us, client %.1f us, overhead %+.1f %%\n", bareMedian, clientMedian,
                    overhead);
        std::printf("  client's own time from message to answer sent: median %.1f us, p99 %.1f us\n", ownMedian,
                    ownP99);
    }
}

}  // namespace

// Argument 1: the product's path (callJS queued on the main queue); 0: evaluated inside the
// handler, to tell the queue hop's share from the rest.
BENCHMARK(BM_BridgeRoundTrip)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeRoundTrip)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
