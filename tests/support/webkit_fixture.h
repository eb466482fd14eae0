#pragma once
// What the real-engine tests share, made once per test binary: GTK on the display (Xvfb under
// tests/support/with-display), the main queue running in GLib's loop, a window holding the web
// view stage, WebKit installed as the web view factory with an in-memory session, and a loopback
// HTTP server whose pages the tests set and whose requests they read back.
//
// Nothing waits without a limit: runUntil() fails the test when its condition does not hold in
// time, and a watchdog thread aborts the process with a message if the main thread stops turning
// GLib's loop (a hung engine call) instead of letting the test hang until the runner kills it.
#include <gtk/gtk.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/result.h"
#include "platform/shell/web_view_stage.h"
#include "platform/web/web_view.h"

namespace plat::shell::testing {

// A loopback TCP port that nothing listens on (bound, then released).
int unusedLoopbackPort();

class LoopbackServer {
public:
    struct Request {
        std::string target;  // path and query as sent
        std::multimap<std::string, std::string, httplib::detail::ci> headers;
    };

    LoopbackServer();
    ~LoopbackServer();

    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // Serves `body` at `path` (the path without query).
    void setPage(const std::string& path, std::string body, std::string contentType = "text/html; charset=utf-8");
    // Requests to `path` (without query) never get an answer while the server runs.
    void holdPath(const std::string& path);
    // Every request seen so far to `path` (without query), in order.
    std::vector<Request> requestsTo(const std::string& path) const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, std::pair<std::string, std::string>> pages_;  // body, content type
    std::vector<std::string> held_;
    std::vector<std::pair<std::string, Request>> seen_;
};

// The longest an engine wait may take before the test calls it a hang: a crowded machine can take
// minutes to start a web process and load a page, and a wait that ends early proves nothing.
inline constexpr std::chrono::seconds kEngineWatchdog{240};

class Engine {
public:
    static Engine& shared();

    LoopbackServer& server() { return *server_; }
    const std::shared_ptr<WebViewStage>& stage() const { return stage_; }

    // Turns GLib's loop until `done()` holds; fails the test (naming `what`) after `limit`.
    bool runUntil(const std::function<bool()>& done, const std::string& what,
                  std::chrono::milliseconds limit = kEngineWatchdog);
    // Runs what is ready now without waiting.
    void drain();
    // Evaluates a script in the view's page and waits for its result.
    Result<Json> evaluate(WebView& view, const std::string& script);
    // Has the engine's session accept `certificate` (a PEM file) from `host`: a test's own
    // self-signed server. Only tests do this; the program trusts what the system verifies.
    bool trustCertificate(const std::filesystem::path& certificate, const std::string& host);

private:
    Engine();
    std::unique_ptr<LoopbackServer> server_;
    std::shared_ptr<WebViewStage> stage_;
    GtkWidget* window_ = nullptr;
};

// Holds the process's clock still for the life of the object: the pages' load time-outs and the
// product's delays fall due only when the test moves time on, never because a loaded machine took
// longer than they allow. The engine's own work and the waits above stay on real time.
class VirtualClock {
public:
    VirtualClock() { Clock::installVirtual(Clock::now(), Clock::wallNow()); }
    ~VirtualClock() { Clock::uninstallVirtual(); }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    // Moves time on by `d` and runs what fell due.
    void advance(Duration d) {
        Clock::advanceVirtual(d);
        Engine::shared().drain();
    }
};

}  // namespace plat::shell::testing
