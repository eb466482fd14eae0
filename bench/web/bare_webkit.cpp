// The baseline program: GTK 4 and WebKitGTK alone, one window with one web view filling it, as a
// program with no platform layer of its own would be. The benchmarks run it beside the client.
//
//   bare-webkit --url URL [--size WxH]            shows the page; prints "loaded" once it has
//                                                  loaded, then idles until SIGTERM or SIGINT
//   bare-webkit --url URL --bridge [--size WxH]   as above, then for each "round" line on stdin
//                                                  runs the bridge page's round trips and prints
//                                                  "median_us p99_us"; "quit" ends it
//   bare-webkit ... --tick-label X,Y,W,H           also a GtkLabel over the page at X,Y (window
//                                                  points), W x H, whose text counts down once a
//                                                  second ("HH:MM:SS"), as a countdown over the
//                                                  page would; may be given more than once
//
// The bridge handler is what a bare program would write: the body's text, the answer built with
// printf and evaluated without asking for its result.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "web/bridge_page.h"

namespace {

// A countdown label over the page and the seconds it shows.
struct Ticking {
    int x = 0, y = 0, width = 0, height = 0;
    long remaining = 0;
    GtkWidget* label = nullptr;
};

struct Bare {
    std::string url;
    int width = 360, height = 640;
    bool bridge = false;
    GtkApplication* app = nullptr;
    WebKitWebView* view = nullptr;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::string input;
    std::vector<Ticking> ticking;
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void onMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    bare->arrivals.push_back(std::chrono::steady_clock::now());
    if (bare->arrivals.size() >= bench::bridge::kWarmUp + bench::bridge::kSamples + 1) {
        const auto stats = bench::bridge::statsOf(bare->arrivals);
        say(std::to_string(stats.median) + " " + std::to_string(stats.p99));
        return;
    }
    char* text = jsc_value_to_string(value);
    // The page's text holds no single quote or backslash, so it can go into the literal as it is.
    char* script = g_strdup_printf("CallbackFromIOS('%s')", text);
    webkit_web_view_evaluate_javascript(bare->view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_free(script);
    g_free(text);
}

std::string countdownText(long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

gboolean onTick(gpointer data) {
    for (auto& t : static_cast<Bare*>(data)->ticking) {
        if (t.remaining > 0) --t.remaining;
        gtk_label_set_text(GTK_LABEL(t.label), countdownText(t.remaining).c_str());
    }
    return G_SOURCE_CONTINUE;
}

// The labels over the page, in the countdown's colour and size, right-aligned as the game's are.
GtkWidget* withTickingLabels(Bare* bare, GtkWidget* page) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), page);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "label.ticking { font-size: 10pt; color: rgb(235, 46, 20); }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    for (auto& t : bare->ticking) {
        t.label = gtk_label_new(countdownText(t.remaining).c_str());
        gtk_widget_add_css_class(t.label, "ticking");
        gtk_label_set_xalign(GTK_LABEL(t.label), 1);
        gtk_widget_set_halign(t.label, GTK_ALIGN_START);
        gtk_widget_set_valign(t.label, GTK_ALIGN_START);
        gtk_widget_set_margin_start(t.label, t.x);
        gtk_widget_set_margin_top(t.label, t.y);
        gtk_widget_set_size_request(t.label, t.width, t.height);
        gtk_widget_set_can_target(t.label, FALSE);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), t.label);
    }
    g_timeout_add(1000, onTick, bare);
    return overlay;
}

gboolean onInput(gint fd, GIOCondition, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        g_application_quit(G_APPLICATION(bare->app));
        return G_SOURCE_REMOVE;
    }
    bare->input.append(buffer, static_cast<std::size_t>(n));
    for (auto end = bare->input.find('\n'); end != std::string::npos; end = bare->input.find('\n')) {
        const std::string line = bare->input.substr(0, end);
        bare->input.erase(0, end + 1);
        if (line == "round") {
            bare->arrivals.clear();
            webkit_web_view_evaluate_javascript(bare->view, "start()", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        } else if (line == "quit") {
            g_application_quit(G_APPLICATION(bare->app));
            return G_SOURCE_REMOVE;
        }
    }
    return G_SOURCE_CONTINUE;
}

void onActivate(GtkApplication* app, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), bare->width, bare->height);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    if (bare->bridge) {
        webkit_user_content_manager_register_script_message_handler(manager, "eventComplete", nullptr);
        g_signal_connect(manager, "script-message-received::eventComplete", G_CALLBACK(onMessage), bare);
    }
    bare->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    GtkWidget* page = GTK_WIDGET(bare->view);
    gtk_window_set_child(GTK_WINDOW(window), bare->ticking.empty() ? page : withTickingLabels(bare, page));
    g_signal_connect(bare->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED) say("loaded");
                     }),
                     nullptr);
    webkit_web_view_load_uri(bare->view, bare->url.c_str());
    gtk_window_present(GTK_WINDOW(window));
    if (bare->bridge) g_unix_fd_add(0, G_IO_IN, onInput, bare);
}

}  // namespace

int main(int argc, char** argv) {
    Bare bare;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--url" && i + 1 < argc) {
            bare.url = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &bare.width, &bare.height) != 2) return 2;
        } else if (arg == "--bridge") {
            bare.bridge = true;
        } else if (arg == "--tick-label" && i + 1 < argc) {
            Ticking t;
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &t.x, &t.y, &t.width, &t.height) != 4) return 2;
            // Two tiers' refresh times, an hour and two from now: none ends in a run.
            t.remaining = bare.ticking.empty() ? 3661 : 7245;
            bare.ticking.push_back(t);
        } else {
            std::fprintf(stderr, "bare-webkit: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (bare.url.empty()) {
        std::fprintf(stderr, "bare-webkit: --url is required\n");
        return 2;
    }
    bare.app = gtk_application_new("io.gameclient.BareBench", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(bare.app, "activate", G_CALLBACK(onActivate), &bare);
    for (int signal : {SIGINT, SIGTERM}) {
        g_unix_signal_add(
            signal,
            +[](gpointer app) -> gboolean {
                g_application_quit(G_APPLICATION(app));
                return G_SOURCE_CONTINUE;
            },
            bare.app);
    }
    const int status = g_application_run(G_APPLICATION(bare.app), 0, nullptr);
    g_object_unref(bare.app);
    return status;
}
