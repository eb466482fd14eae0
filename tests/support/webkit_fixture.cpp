/*
 * Gives tests a real WebKit engine and a local HTTP server to point it at. The engine is built
 * once, on first use, and sets up GTK, the main queue, the stage window, the view factory and the
 * server in that order. Web work completes only while the main thread turns GLib's loop, which
 * runUntil, evaluate and drain do; a detached thread watches that the loop keeps turning. The
 * server answers on other threads, so its pages, held paths and request log share one mutex.
 */
#include "support/webkit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/shell/main_loop_glib.h"
#include "platform/shell/webkit_web_view.h"

namespace plat::shell::testing {
namespace {

using namespace std::chrono_literals;

// "/a?x=1" gives "/a". With no '?', find returns npos and substr keeps the whole target.
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// Aborts the process when the main thread has not turned GLib's loop for a long time.
std::atomic<std::int64_t> lastTurn{0};

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void startStallWatchdog() {
    // Stamped before the thread starts: left at 0, the first check would measure from the steady
    // clock's epoch and could abort at once.
    lastTurn = nowSeconds();
    // The timer fires only when the main thread iterates the default context, which is what makes
    // its stamp proof of a turning loop. Long work on the main thread that never turns the loop
    // counts as a stall too.
    g_timeout_add(
        200,
        [](gpointer) -> gboolean {
            lastTurn = nowSeconds();
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    std::thread([] {
        constexpr std::int64_t kStall = 60;
        for (;;) {
            std::this_thread::sleep_for(1s);
            // Both values are whole seconds and the comparison is strict, so a difference of 60
            // passes and 61 aborts.
            if (nowSeconds() - lastTurn.load() > kStall) {
                std::fprintf(stderr, "watchdog: the main thread has not run GLib's loop for %lld s; aborting\n",
                             static_cast<long long>(kStall));
                std::abort();
            }
        }
    }).detach();
}

}  // namespace

int unusedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // The port in `address` is still 0, which asks the system to pick a free one; getsockname then
    // reads back its choice. If either call fails the function returns 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);  // never listened on: connections to it are refused
    return port;
}

// ---- LoopbackServer ----

LoopbackServer::LoopbackServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string path = pathOf(request.target);
        std::unique_lock lock(mutex_);
        Request seen{request.target, {}};
        for (const auto& [name, value] : request.headers)
            seen.headers.emplace(name, value);
        // Logged before any answer is chosen, so held and unknown paths appear in requestsTo as
        // well.
        seen_.emplace_back(path, std::move(seen));
        if (std::find(held_.begin(), held_.end(), path) != held_.end()) {
            // The wait gives up `mutex_` while it sleeps, so other requests and the test's own
            // calls go on. It ends when the destructor sets `stopping_`, or after 120 s.
            released_.wait_for(lock, 120s, [this] { return stopping_; });
            return;
        }
        const auto page = pages_.find(path);
        if (page == pages_.end()) {
            response.status = 404;
            response.set_content("<p>not found</p>", "text/html; charset=utf-8");
            return;
        }
        response.set_content(page->second.first, page->second.second.c_str());
    });
    // Binding here rather than in the thread means `port_` is known before the constructor
    // returns, so url() can be used straight away.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // Held handlers must be woken before the join: the listening thread waits for its workers,
        // and one still asleep would delay the end by up to 120 s. The flag is set under the mutex
        // so that a handler about to sleep cannot miss it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::setPage(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    pages_[path] = {std::move(body), std::move(contentType)};
}

void LoopbackServer::holdPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.push_back(path);
}

std::vector<LoopbackServer::Request> LoopbackServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Request> out;
    for (const auto& [seenPath, request] : seen_) {
        if (seenPath == path) out.push_back(request);
    }
    return out;
}

// ---- Engine ----

Engine& Engine::shared() {
    static Engine* engine = new Engine();  // lives until exit: WebKit's processes end with ours
    return *engine;
}

Engine::Engine() {
    // No accessibility bus in a test session; without this GTK warns on every window.
    setenv("GTK_A11Y", "none", 0);
    gtk_init();
    attachMainQueueToGLib();
    startStallWatchdog();

    stage_ = std::make_shared<WebViewStage>();
    window_ = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 480, 640);
    gtk_window_set_child(GTK_WINDOW(window_), stage_->widget());
    gtk_window_present(GTK_WINDOW(window_));

    installWebKitWebViewFactory(stage_, WebEngineOptions{.ephemeral = true});
    server_ = std::make_unique<LoopbackServer>();
}

Result<Json> Engine::evaluate(WebView& view, const std::string& script) {
    // The optional tells "no answer yet" from an answer that is itself an error; both kinds of
    // answer end the wait.
    std::optional<Result<Json>> result;
    view.evaluateJavaScript(script, [&](Result<Json> r) { result = std::move(r); });
    if (!runUntil([&] { return result.has_value(); }, "evaluation of " + script)) return Error{-1, "no answer"};
    return std::move(*result);
}

bool Engine::trustCertificate(const std::filesystem::path& certificate, const std::string& host) {
    GError* error = nullptr;
    GTlsCertificate* tls = g_tls_certificate_new_from_file(certificate.c_str(), &error);
    if (tls == nullptr) {
        ADD_FAILURE() << "unreadable certificate " << certificate << ": " << (error ? error->message : "");
        if (error) g_error_free(error);
        return false;
    }
    // Every view the factory makes shares one session; a view made for the purpose reaches it.
    const auto view = std::dynamic_pointer_cast<WebKitWebViewImpl>(makeWebView());
    if (!view) {
        g_object_unref(tls);
        ADD_FAILURE() << "the web view factory does not make WebKit views";
        return false;
    }
    webkit_network_session_allow_tls_certificate_for_host(webkit_web_view_get_network_session(view->webKitView()), tls,
                                                          host.c_str());
    g_object_unref(tls);
    return true;
}

bool Engine::runUntil(const std::function<bool()>& done, const std::string& what, std::chrono::milliseconds limit) {
    if (runGLibUntil(done, limit)) return true;
    ADD_FAILURE() << "timed out after " << limit.count() << " ms waiting for: " << what;
    return false;
}

void Engine::drain() {
    // FALSE makes each turn non-blocking, so the loop ends once nothing is ready. The cap of 1000
    // turns stops a source that is always ready from keeping it here forever.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace plat::shell::testing
