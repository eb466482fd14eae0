/*
 * Reads the command line into options and runs the program around one shell window, from GTK's
 * start to its teardown. A Run on runShell's stack holds the window, the timers and the exit code,
 * and the callbacks of GTK, the signals and the timers point at it, so they have to be gone before
 * it is. GTK's "activate" and "open" both lead to Run::activate, which builds the window once and
 * launches the content. Signals, the time limit and the application's exit handler lead to
 * Run::end, which takes the last snapshot before it stops the loop.
 */
#include "platform/shell/shell_program.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/render/render.h"
#include "platform/shell/main_loop_glib.h"
#include "platform/shell/shell_log.h"
#include "platform/shell/test_control.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/ui/application.h"
#include "platform/ui/photo_album.h"

namespace plat::shell {
namespace {

// The desktop entry and the session bus know the program by this id.
constexpr const char* kApplicationId = "io.gameclient.Client";

// Takes a number from 0 to 86400 and nothing after it: "2.5" passes, while "", "12s", "-1" and
// "inf" are refused. The test is written as !(value >= 0) because a NaN fails every comparison and
// would slip past value < 0. The upper bound also keeps the later step to milliseconds within a
// guint: 86400 * 1000 is 86400000.
std::optional<double> seconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0) || value > 86400) return std::nullopt;
    return value;
}

// What one run of the program holds.
struct Run {
    ShellOptions options;
    std::function<void(ShellWindow&)> launch;
    GtkApplication* app = nullptr;
    std::unique_ptr<ShellWindow> window;
    std::unique_ptr<TestControl> testControl;
    // Every callback in here answers G_SOURCE_CONTINUE, so each id is still valid when runShell
    // removes it; GLib complains about removing a source that has already gone.
    std::vector<guint> sources;  // removed when the run ends: they point at it
    int snapshots = 0;
    bool ending = false;
    int exitCode = 0;

    // The count goes up before it is printed, so the first file is window-001.png. Three digits
    // are a minimum: the thousandth snapshot is window-1000.png, which sorts out of order by name
    // but overwrites nothing.
    std::string nextSnapshotPath() {
        char name[32];
        std::snprintf(name, sizeof name, "window-%03d.png", ++snapshots);
        return (std::filesystem::path(options.snapshotDir) / name).string();
    }

    // Calls `then` whether the snapshot was written, failed or was not wanted, since end() waits
    // on it to stop the loop. Without a folder or a window it runs before this returns; otherwise
    // it runs when the window reports the outcome.
    void snapshot(std::function<void()> then = {}) {
        if (options.snapshotDir.empty() || !window) {
            if (then) then();
            return;
        }
        const std::string path = nextSnapshotPath();
        window->writeSnapshot(path, [path, then](Status status) {
            if (status) {
                logInfo(kLog, "snapshot " + path);
            } else {
                logError(kLog, status.error().message);
            }
            if (then) then();
        });
    }

    // Ends the run: a last snapshot, the terminate event, then GTK's loop stops.
    void end() {
        // A second signal, or the time limit passing during the last snapshot, finds the flag set
        // and does nothing. The flag also stops the snapshot timer from starting another one while
        // the last is being written.
        if (ending) return;
        ending = true;
        snapshot([this] {
            Application::shared().terminate();
            g_application_quit(G_APPLICATION(app));
        });
    }

    // The desktop does not say which application opened the address: no source is given.
    static void deliverOpenURL(std::string url) {
        // Queued rather than delivered on the spot, so the address comes behind what the launch
        // has already put on the main queue.
        mainQueue().async([url = std::move(url)] {
            // Only the scheme: a hand-over address may carry a password even in its host.
            const auto colon = url.find(':');
            logInfo(kLog, "opened with a " +
                              (colon == std::string::npos ? std::string("schemeless") : url.substr(0, colon)) +
                              " address");
            Application::shared().receiveOpenURL(url);
        });
    }

    void activate() {
        // Both "activate" and "open" come here, and "open" comes again for each address a later
        // start hands over; from the second call on the window stands and only the address is new.
        if (window) return;
        window = std::make_unique<ShellWindow>(app);
        // The factory has to be in place before launch, whose content may ask for web views.
        installWebKitWebViewFactory(window->stage());
        window->present();
        if (launch) launch(*window);
        if (options.testControlFd >= 0) testControl = std::make_unique<TestControl>(*window, options.testControlFd);
        g_signal_connect_swapped(window->window(), "destroy", G_CALLBACK(+[](gpointer p) {
                                     auto* run = static_cast<Run*>(p);
                                     // The window went away without end(), for instance by its
                                     // close button: the terminate event is raised here instead.
                                     // When end() is already under way it raises the event itself.
                                     if (!run->ending) Application::shared().terminate();
                                     run->ending = true;
                                 }),
                                 this);

        if (!options.snapshotDir.empty()) {
            // An interval below a tenth of a second is raised to it: 0.05 gives 50 and so 100 ms,
            // while the default of 2 gives 2000 ms.
            const auto every = static_cast<guint>(std::max(100.0, options.snapshotInterval * 1000));
            sources.push_back(g_timeout_add(
                every,
                +[](gpointer p) -> gboolean {
                    auto* run = static_cast<Run*>(p);
                    if (!run->ending) run->snapshot();
                    return G_SOURCE_CONTINUE;
                },
                this));
        }
        if (options.exitAfter > 0) {
            sources.push_back(g_timeout_add(
                static_cast<guint>(options.exitAfter * 1000),
                +[](gpointer p) -> gboolean {
                    static_cast<Run*>(p)->end();
                    return G_SOURCE_CONTINUE;  // removed with the run
                },
                this));
        }
    }
};

}  // namespace

// Goes through the arguments once, a later option overriding an earlier one. An option that needs
// a value but stands last fails its hasValue test and is reported as unknown. The value is taken
// as it stands, so "--start-page --portrait" makes "--portrait" the page.
Result<ShellOptions> parseShellOptions(int argc, char** argv) {
    ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--start-page" && hasValue) {
            options.startPage = argv[++i];
        } else if (arg == "--snapshots" && hasValue) {
            options.snapshotDir = argv[++i];
        } else if ((arg == "--snapshot-every" || arg == "--exit-after") && hasValue) {
            const auto value = seconds(argv[++i]);
            if (!value) return Error{1, "bad number of seconds for " + arg};
            (arg == "--exit-after" ? options.exitAfter : options.snapshotInterval) = *value;
        } else if (arg == "--test-control-fd" && hasValue) {
            const auto fd = seconds(argv[++i]);
            // Borrows the parser for seconds, then narrows it to whole numbers from 3 up, as 0 to
            // 2 are the standard streams: "3" passes, "3.5" differs from its integer part and is
            // refused.
            if (!fd || *fd < 3 || *fd != static_cast<int>(*fd)) return Error{1, "bad descriptor for " + arg};
            options.testControlFd = static_cast<int>(*fd);
        } else if (arg == "--portrait") {
            options.orientation = InterfaceOrientation::Portrait;
        } else if (arg == "--landscape") {
            // Only one address is taken; a second finds openURL filled and ends as an unknown
            // option. The test for "://" comes first, so front() is not asked of an empty
            // argument.
            options.orientation = InterfaceOrientation::LandscapeRight;
        } else if (arg.find("://") != std::string::npos && arg.front() != '-' && options.openURL.empty()) {
            options.openURL = arg;
        } else {
            return Error{1, "unknown option " + arg};
        }
    }
    if (options.snapshotInterval <= 0) return Error{1, "--snapshot-every must be above 0"};
    return options;
}

void registerSystemURLHandlers(std::function<void()> handedOff) {
    for (const char* scheme : {"http", "https"}) {
        Application::shared().registerURLHandler(
            scheme, URLHandler{[handedOff](const std::string& url) {
                                   GError* error = nullptr;
                                   if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
                                       // Runs only after the desktop accepted the address; a
                                       // failed start is logged and answered with false, and the
                                       // callback stays silent.
                                       if (handedOff) handedOff();
                                       return true;
                                   }
                                   // GLib's message may quote the whole address: only its domain and code are logged.
                                   logWarning(kLog, "no application opened " + addressForLog(url) + " (" +
                                                        (error ? std::string(g_quark_to_string(error->domain)) + " " +
                                                                     std::to_string(error->code)
                                                               : std::string("unknown")) +
                                                        ")");
                                   if (error) g_error_free(error);
                                   return false;
                               },
                               true});
    }
}

int runShell(const ShellOptions& options, const std::function<void(ShellWindow&)>& launch) {
    if (!options.snapshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.snapshotDir, ec);
        if (ec) {
            logError(kLog, "cannot make the snapshot folder " + options.snapshotDir + ": " + ec.message());
            return 1;
        }
    }
    if (const auto path = Bundle::mainBundle().pathForResource("device-profile", "json")) {
        auto profile = InterfaceProfile::load(path->string());
        if (profile) {
            // The command line wins over the profile's own orientation, and has to be put in
            // before the profile is handed to the application.
            if (options.orientation) profile->orientation = *options.orientation;
            Application::shared().setInterfaceProfile(*profile);
        } else {
            logError(kLog, "device profile unusable, using the default screen: " + profile.error().message);
        }
    }
    render::install();
    Run run;
    registerSystemURLHandlers([&run] {
        if (run.window) run.window->lifeCycle().handedOff();
    });
    // The photo album is the desktop's pictures folder.
    picturesFolderSlot().install([]() -> std::optional<std::filesystem::path> {
        const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
        if (!dir) return std::nullopt;
        return std::filesystem::path(dir);
    });
    // What the product copies reaches the desktop's clipboard.
    Pasteboard::general().setObserver([](const std::string& text) {
        if (GdkDisplay* display = gdk_display_get_default())
            gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
    });

    run.options = options;
    run.launch = launch;
    // A single instance needs the session bus; without one the run stays on its own.
    bool unique = options.singleInstance;
    if (unique) {
        // Only a probe: the connection is let go at once, and its failure decides whether GTK is
        // asked for a single instance below.
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) g_object_unref(bus);
        if (error) {
            logWarning(kLog, std::string("no session bus, running as a separate instance: ") + error->message);
            g_error_free(error);
            unique = false;
        }
    }
    run.app = gtk_application_new(
        kApplicationId,
        static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (unique ? 0 : G_APPLICATION_NON_UNIQUE)));
    // An address on the command line reaches the running instance as "open" (this one, after its
    // launch, when none runs); the remote side hands it over and ends.
    g_signal_connect_swapped(run.app, "open", G_CALLBACK(+[](Run* self, GFile** files, gint count, const gchar*) {
                                 // The main queue is tied to GLib's loop before activate, whose
                                 // launch and address delivery put work on that queue.
                                 attachMainQueueToGLib();
                                 self->activate();
                                 for (gint i = 0; i < count; ++i) {
                                     gchar* uri = g_file_get_uri(files[i]);
                                     if (uri) Run::deliverOpenURL(uri);
                                     g_free(uri);
                                 }
                             }),
                             &run);
    Application::shared().setExitHandler([&run](int code) {
        // The code is kept until the loop has stopped, as end() may still be waiting for the last
        // snapshot.
        run.exitCode = code;
        run.end();
    });
    g_signal_connect_swapped(run.app, "activate", G_CALLBACK(+[](gpointer p) {
                                 attachMainQueueToGLib();
                                 static_cast<Run*>(p)->activate();
                             }),
                             &run);
    for (int signal : {SIGINT, SIGTERM}) {
        // GLib calls these from its loop and not inside the signal handler itself, so end() may
        // allocate, draw and write files.
        run.sources.push_back(g_unix_signal_add(
            signal,
            +[](gpointer p) -> gboolean {
                static_cast<Run*>(p)->end();
                return G_SOURCE_CONTINUE;
            },
            &run));
    }
    // GTK gets a command line of its own with the program's name and at most the address, as it
    // would not know the options already read above. The closing null is not counted: with an
    // address the size is 3 and the count 2.
    std::vector<char*> arguments{const_cast<char*>("gameclient")};
    if (!options.openURL.empty()) arguments.push_back(const_cast<char*>(options.openURL.c_str()));
    arguments.push_back(nullptr);
    const int status =
        g_application_run(G_APPLICATION(run.app), static_cast<int>(arguments.size() - 1), arguments.data());
    // From here on the run is taken apart, callbacks first. The test control goes before the
    // window it was given a reference to, and the queue is detached after both.
    for (const guint source : run.sources)
        g_source_remove(source);
    Application::shared().setExitHandler({});
    Pasteboard::general().setObserver({});
    run.testControl.reset();
    run.window.reset();
    detachMainQueueFromGLib();
    g_object_unref(run.app);
    // A failure of GTK's own run outranks the code the application asked to exit with.
    return status != 0 ? status : run.exitCode;
}

}  // namespace plat::shell
