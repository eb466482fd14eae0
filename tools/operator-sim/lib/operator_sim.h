#pragma once
// The operator simulator: a loopback HTTP server that plays the channel, account and props
// servers with in-memory state, for tests and the demo run.
//
// - Server parts: each part ("channel", "account", "props") answers under its own path prefix
//   ("/channel", ...); its base address is `baseURL(part)`. Routes are registered per part with an
//   exact path and method. Handlers run one at a time under the state lock, so they may read and
//   change the state freely.
// - State: one JSON document, seeded by a scenario (see loadScenario).
// - Faults: scripted per endpoint (see operator_sim_faults.h); they apply before the route runs.
// - Request log: every request (but the "/__sim/" control endpoints) with its method, path, query,
//   headers, body and decoded parameters, in order of arrival.
// - Static files: GET requests no route answers are served from a folder, when one is set.
// - Control endpoints for a simulator in another process: GET /__sim/health, GET and DELETE
//   /__sim/requests, POST and DELETE /__sim/faults, GET /__sim/state, POST /__sim/scenario.
// It binds loopback addresses only, on an ephemeral port unless told otherwise. Given a certificate
// and its key, it serves https instead of http (pages that must come over TLS).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "operator_sim_faults.h"
#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace opsim {

using Json = plat::Json;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct SimRequest {
    std::int64_t sequence = 0;  // 1 for the first request since the log was cleared
    std::string part;           // the server part whose prefix the path starts with ("" if none)
    std::string method;
    std::string path;   // as received, decoded, without the query
    std::string route;  // the path after the part's prefix
    std::string query;  // raw query text
    Fields headers;     // names as received (order not kept by the HTTP library)
    std::string body;
    Fields params;  // query parameters, then form-body parameters, decoded, in order

    std::optional<std::string> header(std::string_view name) const;  // case-insensitive
    std::optional<std::string> param(std::string_view name) const;
    Json toJson() const;
    static std::optional<SimRequest> fromJson(const Json& value);
};

struct SimReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    Fields headers;

    static SimReply json(const Json& value, int status = 200);
    static SimReply text(std::string body, std::string contentType = "text/plain; charset=utf-8", int status = 200);
};

class OperatorSim {
public:
    struct Options {
        std::string host = "127.0.0.1";  // loopback only: "127.0.0.1", "::1" or "localhost"
        int port = 0;                    // 0: an ephemeral port
        std::filesystem::path staticRoot;
        // The HTTP library gives every open connection a thread of its own (idle keep-alive
        // connections and held answers included), so this bounds the connections served at once.
        // Threads are made as connections need them.
        std::size_t threads = 256;
        // Off: every answer closes its connection ("Connection: close"), so stop() is immediate.
        // On: connections stay open for more requests (up to 5 s idle); stop() ends idle ones.
        bool keepAlive = false;
        // Both set: TLS with this certificate and private key (PEM files), and https addresses.
        std::filesystem::path tlsCertificate;
        std::filesystem::path tlsKey;
    };
    using Handler = std::function<SimReply(const SimRequest& request, Json& state)>;

    explicit OperatorSim(Options options);
    OperatorSim();
    ~OperatorSim();
    OperatorSim(const OperatorSim&) = delete;
    OperatorSim& operator=(const OperatorSim&) = delete;

    static std::string prefixOf(std::string_view part);
    // Registers (or replaces) the handler of `method` `path` in a part. Safe while running.
    void route(std::string_view part, std::string_view method, std::string_view path, Handler handler);
    // Answers `method` `fullPath` with the same reply every time.
    void fixedReply(std::string_view method, std::string_view fullPath, SimReply reply);

    plat::Status start();
    // Stops serving: held answers are released and the threads joined (with keep-alive, once idle
    // connections have ended).
    void stop();
    bool running() const;
    int port() const;
    std::string baseURL() const;                       // "http://127.0.0.1:<port>" (https with TLS)
    std::string baseURL(std::string_view part) const;  // followed by the part's prefix

    // A scenario: {"state": {...}, "faults": [...], "replies": [...], "static": "folder"}, every
    // member optional. "state" replaces the state; "faults" replace the fault script; "replies"
    // add fixed answers ({"method": "POST", "path": "/channel/init", "status": 200, "json": {...}}
    // or "body" with "contentType"), for endpoints no part serves yet; a relative "static" folder
    // is read from `baseDir`. Unknown members are refused, so a misspelt scenario does not go unseen.
    plat::Status loadScenario(const Json& scenario, const std::filesystem::path& baseDir = {});
    plat::Status loadScenarioFile(const std::filesystem::path& file);

    // Runs `f` with the state under the state lock (after the late runs that have fallen due).
    template <class F>
    auto withState(F&& f) {
        runLateWork();
        std::lock_guard lock(stateMutex_);
        return f(state_);
    }
    Json state() const;

    // "Run-late" faults count on the platform clock (plat::Clock::now(), virtual under the tests).
    // How many of their runs wait now.
    std::size_t pendingLateRuns() const;
    // Runs the endpoints of "run-late" faults whose moment has come. Every request and `withState`
    // run them first, so nothing reads the state as it was before a run that is due.
    void runLateWork();

    void addFault(Fault fault);
    void clearFaults();
    std::vector<Fault> faults() const;

    // Answers held by "held-answer" faults: how many wait now, and letting every one of them go.
    std::size_t heldAnswers() const;
    // Waits (real time) until at least `count` answers are held.
    bool waitForHeldAnswers(std::size_t count, std::chrono::milliseconds timeout) const;
    void releaseHeldAnswers();

    std::vector<SimRequest> requests() const;
    std::size_t requestCount() const;
    // Waits (real time) until at least `count` requests are logged.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    void setStaticRoot(std::filesystem::path root);

private:
    struct Server;
    struct Route {
        std::string part;
        std::string method;
        std::string path;  // full path
        std::string route;
        Handler handler;
    };

    SimReply control(const SimRequest& request);
    void logRequest(SimRequest& request);
    SimReply answer(const SimRequest& request);
    std::optional<Fault> takeFault(const SimRequest& request);
    void scheduleLateRun(const SimRequest& request, std::chrono::milliseconds after);
    // Waits until `delay` has passed or the simulator stops; false when it stopped.
    bool hold(std::chrono::milliseconds delay);
    // Waits until the held answers are released or the simulator stops.
    void holdAnswer();
    std::string partOf(std::string_view path) const;

    Options options_;
    std::unique_ptr<Server> server_;
    // Set before the server accepts a connection: handlers on its threads read it (page addresses).
    std::atomic<int> port_{-1};

    mutable std::mutex routesMutex_;
    std::vector<Route> routes_;
    std::vector<std::string> prefixes_;  // known part prefixes, longest first
    std::filesystem::path staticRoot_;

    mutable std::mutex stateMutex_;
    Json state_ = Json::object();

    mutable std::mutex faultsMutex_;
    std::vector<Fault> faults_;

    mutable std::mutex logMutex_;
    mutable std::condition_variable logChanged_;
    std::deque<SimRequest> log_;  // the newest kMaxLoggedRequests
    std::int64_t nextSequence_ = 1;

    mutable std::mutex holdMutex_;
    mutable std::condition_variable holdChanged_;
    bool stopping_ = false;
    std::size_t held_ = 0;
    std::uint64_t releases_ = 0;

    struct LateRun {
        std::chrono::steady_clock::time_point due;
        SimRequest request;
    };
    mutable std::mutex lateMutex_;
    std::vector<LateRun> lateRuns_;
};

// A member of the client's settings document <document> (resources, with the user's override laid
// over it, as the client reads it); null when the document or the member is missing.
Json clientSetting(std::string_view document, std::string_view key);

// Serves a file under `root` for a request path, refusing anything outside it.
std::optional<SimReply> staticFileReply(const std::filesystem::path& root, std::string_view path);

}  // namespace opsim
