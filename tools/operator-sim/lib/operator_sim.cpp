/*
 * Runs an HTTP or HTTPS server on a loopback address that plays an operator's backend and can
 * spoil its own answers on request. A request becomes a SimRequest; paths under the control prefix
 * steer the simulator, and the rest are logged, let due late runs go first, take at most one fault
 * and are then answered by a route or a static file. Routes, state, faults, log, late runs and
 * holds each have their own mutex, because requests are served on several threads. Stopping first
 * wakes the held requests, since the server thread cannot be joined while they wait.
 */
#include "operator_sim.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <thread>

#include "platform/dispatch/clock.h"
#include "platform/foundation/settings.h"

// ThreadSanitizer: the HTTP library is a shared library built without instrumentation, so the
// sanitizer cannot see its internal synchronisation (thread-safe statics, its own locks) and
// reports the memory calls it makes as races. Its calls are left out; ours are still checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }

namespace opsim {

namespace {

namespace fs = std::filesystem;

// When the log is full the oldest request is dropped, so a wait for more than this many requests
// cannot succeed.
constexpr std::size_t kMaxLoggedRequests = 10000;
// The upper limit for a request held without an answer; stopping the server ends such a hold
// earlier.
constexpr auto kLongestHold = std::chrono::minutes(10);
// Requests under this prefix are neither logged nor given faults, so driving the simulator does
// not disturb what is being observed.
constexpr std::string_view kControlPrefix = "/__sim/";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters of b as a has. The
    // characters are taken as unsigned because std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Tells formDecode that the character is no hex digit, so the '%' before it is kept as plain
    // text.
    return -1;
}

// Decodes one name or value, so "a%20b+c" gives "a b c". A '%' without two hex digits after it
// stays as it is: "100%" comes out unchanged.
std::string formDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%4A" gives 4 * 16 + 10 = 74, the letter J.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Appends to what is there and keeps repeated names. "a=1&&b&c=x=y" adds a="1", b="" and c="x=y":
// the empty pair is skipped, and just the first '=' splits.
void appendFormFields(Fields& fields, std::string_view text) {
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // The pair is split before it is decoded, so an encoded '&' or '=' stays inside its
            // name or value.
            fields.emplace_back(formDecode(pair.substr(0, eq)),
                                eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
}

bool isLoopbackHost(std::string_view host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

// Either half given asks for TLS: a missing other half fails the start rather than serving http.
bool servesTls(const OperatorSim::Options& options) {
    return !options.tlsCertificate.empty() || !options.tlsKey.empty();
}

// Written as an array of pairs, not an object, so that the order and repeated names survive.
Json fieldsToJson(const Fields& fields) {
    Json out = Json::array();
    for (const auto& [k, v] : fields)
        out.push_back(Json::array({k, v}));
    return out;
}

// Reads what fieldsToJson writes. One malformed pair rejects the whole list, while an empty array
// is a valid empty list.
std::optional<Fields> fieldsFromJson(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    Fields out;
    for (const auto& item : value) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string()) return std::nullopt;
        out.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
    }
    return out;
}

std::string mimeTypeFor(const fs::path& file) {
    std::string ext = file.extension().string();
    // Lower-cased so that "ICON.PNG" finds the ".png" entry.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".php", "text/html; charset=utf-8"},  // the game server's pages are generated HTML
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
    };
    for (const auto& [e, type] : kTypes) {
        if (ext == e) return std::string(type);
    }
    return "application/octet-stream";
}

// The HTTP library's task queue, with threads made as connections need them (up to a limit)
// instead of all at start: most simulators serve a handful of connections, and threads are not
// free to make.
class OnDemandPool final : public httplib::TaskQueue {
public:
    explicit OnDemandPool(std::size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> job) override {
        // The mutex guards the jobs, the thread list, the idle count and the stop flag together,
        // so the choice between waking and making a thread rests on one consistent view.
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A thread that was notified but has not woken yet still counts as idle. With one idle
        // thread and two jobs queued, 2 > 1 makes a new thread. At the limit the job stays queued
        // until a thread comes free.
        if (idle_ > 0) wake_.notify_one();
        // Each idle thread takes one job; a job beyond them gets a new thread, since a thread may
        // keep its connection for seconds.
        if (jobs_.size() > idle_ && threads_.size() < limit_) threads_.emplace_back([this] { work(); });
    }

    void shutdown() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // The threads are moved out under the lock and joined without it, because each needs
            // the mutex to leave work().
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (auto& t : threads)
            t.join();
    }

private:
    // The loop of one thread. It holds the mutex except while it waits and while a job runs.
    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            // Reached with no job just when stopping, so jobs still queued at shutdown are run
            // before the threads end.
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // A job may last as long as its connection; running it under the lock would block
            // enqueue and the other threads.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    // Threads waiting in work(), not those running a job. Read and written under mutex_.
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// A canned answer from a scenario's "replies", with the full path including the part's prefix.
struct FixedReply {
    std::string method;
    std::string path;
    SimReply reply;
};

// Reads one entry strictly, so a misspelt member is reported instead of ignored. A known member of
// the wrong type also lands in the last branch: "status": "200" is an unexpected member. Members
// left out keep the defaults of SimReply.
plat::Result<FixedReply> fixedReplyFromJson(const Json& value) {
    const auto bad = [](const std::string& why) { return plat::Error{1, "reply: " + why}; };
    if (!value.is_object()) return bad("not an object");
    FixedReply out;
    bool hasBody = false;
    for (const auto& [key, member] : value.items()) {
        if (key == "method" && member.is_string()) {
            out.method = member.get<std::string>();
        } else if (key == "path" && member.is_string()) {
            out.path = member.get<std::string>();
        } else if (key == "status" && member.is_number_integer()) {
            out.reply.status = member.get<int>();
        } else if (key == "contentType" && member.is_string()) {
            out.reply.contentType = member.get<std::string>();
        } else if (key == "body" && member.is_string() && !hasBody) {
            out.reply.body = member.get<std::string>();
            // Makes "body" and "json" exclude each other: whichever comes second is reported as
            // unexpected.
            hasBody = true;
        } else if (key == "json" && !hasBody) {
            out.reply.body = plat::writeJsonCompact(member, {.escapeSlashes = false});
            hasBody = true;
        } else {
            return bad("unexpected member \"" + key + "\"");
        }
    }
    if (out.method.empty() || out.path.empty() || out.path.front() != '/')
        return bad("\"method\" and \"path\" are required");
    return out;
}

}  // namespace

// ---- SimRequest / SimReply -------------------------------------------------------------------------

std::optional<std::string> SimRequest::header(std::string_view name) const {
    // The first match wins when a header is repeated.
    for (const auto& [k, v] : headers) {
        if (equalsIgnoringCase(k, name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> SimRequest::param(std::string_view name) const {
    // Names are compared exactly, unlike headers. The first match wins, and toSimRequest adds the
    // query's fields before the body's, so a name in both gives the query's value.
    for (const auto& [k, v] : params) {
        if (k == name) return v;
    }
    return std::nullopt;
}

Json SimRequest::toJson() const {
    return Json{{"sequence", sequence},
                {"part", part},
                {"method", method},
                {"path", path},
                {"route", route},
                {"query", query},
                {"headers", fieldsToJson(headers)},
                {"body", body},
                {"params", fieldsToJson(params)}};
}

// Absent members take empty defaults, so a partial object is accepted. Nothing is returned for a
// value that is no object or when "headers" or "params" is malformed.
std::optional<SimRequest> SimRequest::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    SimRequest r;
    r.sequence = value.value("sequence", std::int64_t{0});
    r.part = value.value("part", std::string());
    r.method = value.value("method", std::string());
    r.path = value.value("path", std::string());
    r.route = value.value("route", std::string());
    r.query = value.value("query", std::string());
    r.body = value.value("body", std::string());
    auto headers = fieldsFromJson(value.value("headers", Json::array()));
    auto params = fieldsFromJson(value.value("params", Json::array()));
    if (!headers || !params) return std::nullopt;
    r.headers = std::move(*headers);
    r.params = std::move(*params);
    return r;
}

SimReply SimReply::json(const Json& value, int status) {
    SimReply reply;
    reply.status = status;
    // Slashes stay unescaped; withIconAddresses searches the body for "/images/" in just this
    // form.
    reply.body = plat::writeJsonCompact(value, {.escapeSlashes = false});
    return reply;
}

SimReply SimReply::text(std::string body, std::string contentType, int status) {
    SimReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

// Maps a request path to a file below the root and returns nothing when there is none, which the
// caller answers with 404. The path is rebuilt piece by piece, so "/a//./b" becomes "a/b", and a
// ".." piece is refused outright.
std::optional<SimReply> staticFileReply(const fs::path& root, std::string_view path) {
    if (root.empty() || path.empty() || path.front() != '/') return std::nullopt;
    fs::path relative;
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") return std::nullopt;
        // A piece holds no slash, so appending it cannot replace the relative path with an
        // absolute one.
        if (!segment.empty() && segment != ".") relative /= std::string(segment);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code ec;
    fs::path file = root / relative;
    // A folder is answered with its index page, so "/" gives the root's "index.html".
    if (fs::is_directory(file, ec)) file /= "index.html";
    // Symbolic links may not lead out of the folder either.
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    const fs::path canonicalFile = fs::weakly_canonical(file, ec);
    if (ec) return std::nullopt;
    // The paths are compared by component, not by character, so a root "/srv/www" does not take in
    // "/srv/www2/a". The file is inside when the whole root was matched.
    const auto [rootEnd, fileIt] =
        std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFile.begin(), canonicalFile.end());
    if (rootEnd != canonicalRoot.end() || !fs::is_regular_file(canonicalFile, ec)) return std::nullopt;
    std::ifstream in(canonicalFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SimReply::text(std::move(body), mimeTypeFor(canonicalFile));
}

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // A socket of another family, such as a Unix socket, gets -1, which equals no real port.
    return -1;
}

// Shuts both ways the server's connections on `localPort` (with `remotePort`, only that client's):
// their clients read the end at once. The HTTP library does not hand its sockets out; these are
// the process's connected sockets with those ports.
void shutDownConnections(int localPort, int remotePort = -1) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return;
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        // "." and ".." turn into 0 and are skipped here together with the standard streams. The
        // descriptor of the listing itself is skipped too.
        if (fd <= 2 || fd == ::dirfd(fds)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // The first call fails for descriptors that are not sockets, the second for sockets
        // without a peer, so the listening socket is left alone.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        // The descriptor is shut down but not closed, since the library still owns it and a closed
        // number could be reused. A client in this same process has the server's port as its peer
        // port, so its own socket does not match.
        if (portOf(local) == localPort && (remotePort < 0 || portOf(peer) == remotePort)) ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(fds);
}

// Item icons (and the coin mall's game icons, the cabinet's item pictures) kept in the state as
// paths on the simulator ("/images/...") go out as its full addresses: the client fetches only web
// addresses, and the port is known only once it serves.
void addressIcons(Json& value, const std::string& base) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool icon = it.key() == "icon" || it.key() == "game_bigico" || it.key() == "prop_img";
            if (icon && it->is_string() && it->get<std::string>().starts_with("/images/")) {
                *it = base + it->get<std::string>();
            } else {
                addressIcons(*it, base);
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value)
            addressIcons(element, base);
    }
}

SimReply withIconAddresses(SimReply reply, const std::string& base) {
    // A cheap text search spares most bodies the parsing. It relies on compact JSON, with no space
    // after the colon.
    if (reply.body.find("\":\"/images/") == std::string::npos) return reply;
    auto parsed = plat::parseJson(reply.body);
    // A body that is not JSON goes out as it was.
    if (!parsed.ok()) return reply;
    addressIcons(*parsed, base);
    reply.body = plat::writeJsonCompact(*parsed, {.escapeSlashes = false});
    return reply;
}

}  // namespace

// ---- The server ------------------------------------------------------------------------------------

struct OperatorSim::Server {
    // The Server is owned by this simulator through server_ and is destroyed in stop(), so the
    // reference stays valid for its whole life.
    OperatorSim& sim;
    std::unique_ptr<httplib::Server> http;  // an SSLServer when serving TLS
    std::thread thread;
    int port = -1;

    Server(OperatorSim& owner, std::unique_ptr<httplib::Server> server) : sim(owner), http(std::move(server)) {}

    SimRequest toSimRequest(const httplib::Request& req) const {
        SimRequest r;
        r.method = req.method;
        r.path = req.path;
        // The query is cut from the raw target, still encoded, and appendFormFields decodes it
        // below.
        const std::size_t q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.headers) {
            // The library puts these connection details among the headers itself; the client did
            // not send them.
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
            r.headers.emplace_back(k, v);
        }
        r.body = req.body;
        appendFormFields(r.params, r.query);
        const auto type = r.header("Content-Type");
        // Tested as a prefix, so a charset after the type is accepted. The fields of other bodies
        // stay out of the parameters.
        if (type && type->rfind("application/x-www-form-urlencoded", 0) == 0) appendFormFields(r.params, r.body);
        r.part = sim.partOf(r.path);
        // "/channel/login/index" gives part "channel" and route "/login/index". A path of no part
        // keeps its full path as the route.
        r.route = r.path.substr(prefixOf(r.part).size());
        return r;
    }

    static void write(const SimReply& reply, httplib::Response& res) {
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers)
            res.set_header(k, v);
        res.set_content(reply.body, reply.contentType);
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        SimRequest request = toSimRequest(req);
        if (request.path.rfind(kControlPrefix, 0) == 0) {
            write(sim.control(request), res);
            return;
        }
        // Logged before any fault acts, so a request that gets no answer still shows in the log.
        // This also gives it its sequence number.
        sim.logRequest(request);
        // Late runs that are due go before this request's own endpoint, so its answer shows their
        // changes.
        sim.runLateWork();
        const std::optional<Fault> fault = sim.takeFault(request);
        // The delay applies to any kind of fault and comes before the kind itself acts. A false
        // return means that the server is stopping.
        if (fault && fault->delay.count() > 0 && !sim.hold(fault->delay)) {
            res.status = 503;
            return;
        }
        if (fault && fault->kind == FaultKind::RunLate) {
            // The endpoint runs later, through runLateWork, while this connection is held without
            // an answer. The client may give up and still find its request carried out.
            sim.scheduleLateRun(request, fault->runAfter);
            sim.hold(kLongestHold);
            res.status = 503;  // nobody is listening by now
            return;
        }
        if (fault && fault->kind == FaultKind::NoAnswer) {
            sim.hold(kLongestHold);
            res.status = 503;  // nobody is listening by now
            return;
        }
        // A failing status replaces the answer: the endpoint does not run. The other faults spoil
        // the answer of an endpoint that did run (its state changes, its reply is lost).
        const bool replaced = fault && (fault->kind == FaultKind::Status || fault->kind == FaultKind::MalformedStatus);
        SimReply reply = replaced ? SimReply::json({{"code", 500}, {"msg", "simulated failure"}}) : sim.answer(request);
        if (!fault) {
            write(reply, res);
            return;
        }
        switch (fault->kind) {
            // The delay was already waited out above, and the other two kinds have returned by
            // now, so a plain reply is all that is left.
            case FaultKind::Delay:
            case FaultKind::NoAnswer:
            case FaultKind::RunLate:
                write(reply, res);
                break;
            case FaultKind::HeldAnswer:
                // The endpoint has run by now, so its state changes can be seen while the answer
                // is held.
                sim.holdAnswer();
                write(reply, res);
                break;
            case FaultKind::ContentType:
                reply.contentType = fault->contentType;
                write(reply, res);
                break;
            case FaultKind::Status:
                reply.status = fault->status;
                reply.contentType = "text/html; charset=utf-8";
                reply.body = fault->body.value_or("<html><body><h1>" + std::to_string(fault->status) +
                                                  "</h1><p>simulated failure</p></body></html>");
                write(reply, res);
                break;
            case FaultKind::MalformedBody:
                reply.status = 200;
                // The default is JSON cut off inside a list, sent with status 200, so the failure
                // shows in the parser and not in the status.
                reply.body = fault->body.value_or(R"({"code":200,"msg":"ok","data":{"list":[1,2)");
                write(reply, res);
                break;
            case FaultKind::MalformedStatus:
                // A status that is not three digits: no HTTP client reads past the status line.
                reply.status = 42;
                write(reply, res);
                break;
            case FaultKind::DropConnection:
                // The pair of ports picks out this client's connection and leaves the others open.
                shutDownConnections(req.local_port, req.remote_port);
                res.status = 503;  // nobody reads it: the connection is gone
                break;
            case FaultKind::CloseMidBody:
            case FaultKind::StallMidBody: {
                std::string body = fault->body.value_or(reply.body);
                // At least two bytes are needed so that the half is neither empty nor the whole
                // body.
                if (body.size() < 2) body = R"({"code":200,"msg":"ok","data":{}})";
                res.status = reply.status;
                for (const auto& [k, v] : reply.headers)
                    res.set_header(k, v);
                const std::size_t half = body.size() / 2;
                const bool stall = fault->kind == FaultKind::StallMidBody;
                OperatorSim* owner = &sim;
                // The full length is announced but half is sent: a body of 10 bytes ends after 5.
                // The provider runs after this method has returned, so it holds copies and a
                // pointer to the simulator, not references to locals.
                res.set_content_provider(body.size(), reply.contentType,
                                         [body, half, stall, owner](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             sink.write(body.data(), half);
                                             if (stall) owner->hold(kLongestHold);
                                             return false;  // ends the connection short of the length
                                         });
                break;
            }
        }
    }
};

OperatorSim::OperatorSim(Options options) : options_(std::move(options)), staticRoot_(options_.staticRoot) {
    // Known from the start, so requests for these parts are logged with their part even before a
    // route is installed.
    for (const char* part : {"channel", "account", "props"})
        prefixes_.push_back(prefixOf(part));
}

OperatorSim::OperatorSim() : OperatorSim(Options{}) {}

OperatorSim::~OperatorSim() { stop(); }

// The empty part has an empty prefix, so its routes are given as full paths.
std::string OperatorSim::prefixOf(std::string_view part) {
    return part.empty() ? std::string() : "/" + std::string(part);
}

void OperatorSim::route(std::string_view part, std::string_view method, std::string_view path, Handler handler) {
    std::lock_guard lock(routesMutex_);
    const std::string prefix = prefixOf(part);
    const std::string full = prefix + std::string(path);
    if (!prefix.empty() && std::find(prefixes_.begin(), prefixes_.end(), prefix) == prefixes_.end()) {
        prefixes_.push_back(prefix);
        // Longest first, so that partOf finds "/a/b" before "/a".
        std::sort(prefixes_.begin(), prefixes_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    }
    // The same method and path replace the earlier handler, which lets a scenario's fixed reply
    // take over an installed endpoint.
    for (auto& r : routes_) {
        if (r.method == method && r.path == full) {
            r.handler = std::move(handler);
            return;
        }
    }
    routes_.push_back({std::string(part), std::string(method), full, std::string(path), std::move(handler)});
}

void OperatorSim::fixedReply(std::string_view method, std::string_view fullPath, SimReply reply) {
    // Splits the full path into the part and route that route() joins again. Each call takes the
    // routes lock by itself, one after the other.
    const std::string part = partOf(fullPath);
    route(part, method, fullPath.substr(prefixOf(part).size()),
          [reply = std::move(reply)](const SimRequest&, Json&) { return reply; });
}

std::string OperatorSim::partOf(std::string_view path) const {
    std::lock_guard lock(routesMutex_);
    for (const auto& prefix : prefixes_) {
        // The prefix must end at a path boundary: "/channel" and "/channel/init" belong to
        // "channel", "/channels" does not.
        if (path.rfind(prefix, 0) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/')) {
            return prefix.substr(1);
        }
    }
    return {};
}

// Checks the address, binds, starts the serving thread and waits until it runs. server_ is set
// last, so a failed start leaves running() false and another attempt possible. Starting a running
// server succeeds and does nothing.
plat::Status OperatorSim::start() {
    if (server_) return plat::Status::success();
    if (!isLoopbackHost(options_.host)) {
        return plat::Error{1, "operator-sim binds loopback addresses only, not \"" + options_.host + "\""};
    }
    {
        std::lock_guard lock(holdMutex_);
        // Cleared for a start after a stop; otherwise every hold would end at once.
        stopping_ = false;
    }
    std::unique_ptr<httplib::Server> listener;
    if (servesTls(options_)) {
        listener = std::make_unique<httplib::SSLServer>(options_.tlsCertificate.c_str(), options_.tlsKey.c_str());
        if (!listener->is_valid()) {
            return plat::Error{4, "operator-sim cannot use the TLS certificate " + options_.tlsCertificate.string() +
                                      " with the key " + options_.tlsKey.string()};
        }
    } else {
        listener = std::make_unique<httplib::Server>();
    }
    auto server = std::make_unique<Server>(*this, std::move(listener));
    httplib::Server& http = *server->http;
    const std::size_t threads = std::max<std::size_t>(options_.threads, 4);
    // The library takes ownership of the pool and shuts it down when it stops listening.
    http.new_task_queue = [threads] { return new OnDemandPool(threads); };
    http.set_tcp_nodelay(true);
    // Without keep-alive every answer closes its connection, so no thread waits on an idle one.
    http.set_keep_alive_max_count(options_.keepAlive ? 1000 : 1);
    http.set_keep_alive_timeout(5);
    // The raw pointer stays valid when server moves into server_ below, since the Server itself
    // does not move.
    const auto handler = [s = server.get()](const httplib::Request& req, httplib::Response& res) {
        s->handle(req, res);
    };
    // One handler takes all paths, and the choice of endpoint is made in answer(). Routes can
    // therefore be added or replaced while the server runs.
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Put(".*", handler);
    http.Patch(".*", handler);
    http.Delete(".*", handler);
    http.Options(".*", handler);

    // The library listens with a backlog of 5, which drops connections when many open at once;
    // keep the listening socket to widen it after binding.
    int listeningSocket = -1;
    http.set_socket_options([&listeningSocket](socket_t sock) {
        httplib::default_socket_options(sock);
        listeningSocket = sock;
    });
    // Bound as the IPv4 address that baseURL() also writes, so the two agree however the name
    // resolves.
    const std::string host = options_.host == "localhost" ? "127.0.0.1" : options_.host;
    // Port 0 lets the system pick a free port, and the one it picked is kept.
    if (options_.port == 0) {
        server->port = http.bind_to_any_port(host);
    } else if (http.bind_to_port(host, options_.port)) {
        server->port = options_.port;
    }
    if (server->port <= 0) {
        return plat::Error{2, "operator-sim cannot bind " + host + ":" + std::to_string(options_.port)};
    }
    // Calling listen again on the same socket just raises its backlog.
    if (listeningSocket >= 0) ::listen(listeningSocket, SOMAXCONN);
    // Set before the thread starts, because answers use baseURL() for icon addresses.
    port_ = server->port;
    server->thread = std::thread([&http] { http.listen_after_bind(); });
    // stop() only works once the server runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!http.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!http.is_running()) {
        http.stop();
        server->thread.join();
        port_ = -1;
        return plat::Error{3, "operator-sim did not start"};
    }
    server_ = std::move(server);
    return plat::Status::success();
}

// The order matters: the holds end first, then listening, then the open connections, and the join
// comes last because it waits for the threads serving them. Does nothing when the server is not
// running, so the destructor may call it after an explicit stop.
void OperatorSim::stop() {
    if (!server_) return;
    {
        std::lock_guard lock(holdMutex_);
        stopping_ = true;
    }
    holdChanged_.notify_all();
    server_->http->stop();
    // Idle keep-alive connections would hold their threads until they time out.
    shutDownConnections(server_->port);
    server_->thread.join();
    server_.reset();
    port_ = -1;
}

bool OperatorSim::running() const { return server_ != nullptr; }

int OperatorSim::port() const { return port_; }

std::string OperatorSim::baseURL() const {
    // An IPv6 address needs brackets in a URL, or its colons would run into the port.
    const std::string host = options_.host == "::1" ? "[::1]" : "127.0.0.1";
    return (servesTls(options_) ? "https://" : "http://") + host + ":" + std::to_string(port());
}

std::string OperatorSim::baseURL(std::string_view part) const { return baseURL() + prefixOf(part); }

// Waits out the delay and returns true, or returns false as soon as the server stops. Other
// wake-ups just check the flag again.
bool OperatorSim::hold(std::chrono::milliseconds delay) {
    std::unique_lock lock(holdMutex_);
    return !holdChanged_.wait_for(lock, delay, [this] { return stopping_; });
}

void OperatorSim::holdAnswer() {
    std::unique_lock lock(holdMutex_);
    // The counter as it stood on arrival tells a later release from an earlier one: an answer that
    // arrives at 3 goes when the counter reaches 4, so an old release does not let it through.
    const std::uint64_t release = releases_;
    ++held_;
    // Wakes waitForHeldAnswers, which watches the same condition for held_ to rise.
    holdChanged_.notify_all();
    holdChanged_.wait_for(lock, kLongestHold, [&] { return stopping_ || releases_ != release; });
    --held_;
}

std::size_t OperatorSim::heldAnswers() const {
    std::lock_guard lock(holdMutex_);
    return held_;
}

bool OperatorSim::waitForHeldAnswers(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(holdMutex_);
    // True at once when enough answers are already held, false when the time runs out first.
    return holdChanged_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void OperatorSim::releaseHeldAnswers() {
    {
        std::lock_guard lock(holdMutex_);
        // Counting up frees all answers held at this moment and leaves no flag to reset for the
        // next ones.
        ++releases_;
    }
    holdChanged_.notify_all();
}

std::optional<Fault> OperatorSim::takeFault(const SimRequest& request) {
    std::lock_guard lock(faultsMutex_);
    // The first fault that matches wins, so the order of adding counts. The caller gets a copy,
    // and the stored fault remains in the list even when its count has reached 0.
    for (auto& fault : faults_) {
        if (!fault.matches(request.method, request.path)) continue;
        if (fault.times > 0) --fault.times;
        return fault;
    }
    return std::nullopt;
}

SimReply OperatorSim::answer(const SimRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(routesMutex_);
        for (const auto& r : routes_) {
            if (r.method == request.method && r.path == request.path) {
                // The handler is copied so that it runs without the routes lock; replacing a route
                // meanwhile does not affect this call.
                handler = r.handler;
                break;
            }
        }
    }
    if (handler) {
        // Handlers run one at a time under this lock, so they may change the state freely, but a
        // slow one holds up the others.
        std::lock_guard lock(stateMutex_);
        try {
            return withIconAddresses(handler(request, state_), baseURL());
        } catch (const std::exception& e) {
            // Changes the handler made before it threw stay in the state; nothing is rolled back.
            return SimReply::json({{"code", 500}, {"msg", std::string("handler failed: ") + e.what()}}, 500);
        }
    }
    // Files are tried when no route matched, so a route hides a file of the same path.
    if (request.method == "GET") {
        fs::path root;
        {
            std::lock_guard lock(routesMutex_);
            root = staticRoot_;
        }
        if (auto file = staticFileReply(root, request.path)) return *file;
    }
    return SimReply::json({{"code", 404}, {"msg", "no such endpoint: " + request.method + " " + request.path}}, 404);
}

void OperatorSim::logRequest(SimRequest& request) {
    {
        std::lock_guard lock(logMutex_);
        // Numbered before it is copied into the log, so the copy and the caller's request carry
        // the same number.
        request.sequence = nextSequence_++;
        if (log_.size() >= kMaxLoggedRequests) log_.pop_front();
        log_.push_back(request);
    }
    logChanged_.notify_all();
}

SimReply OperatorSim::control(const SimRequest& request) {
    // "/__sim/faults" leaves "faults". A known name with a method not handled below ends in the
    // 404 at the bottom.
    const std::string_view what = std::string_view(request.path).substr(kControlPrefix.size());
    const auto ok = [] { return SimReply::json({{"ok", true}}); };
    const auto fail = [](const std::string& message) {
        return SimReply::json({{"ok", false}, {"error", message}}, 400);
    };
    if (what == "health" && request.method == "GET") return ok();
    if (what == "requests" && request.method == "GET") {
        Json list = Json::array();
        for (const auto& r : requests())
            list.push_back(r.toJson());
        return SimReply::json(list);
    }
    if (what == "requests" && request.method == "DELETE") {
        clearRequests();
        return ok();
    }
    if (what == "faults" && request.method == "DELETE") {
        clearFaults();
        return ok();
    }
    if (what == "faults" && request.method == "GET") {
        Json list = Json::array();
        for (const auto& f : faults())
            list.push_back(faultToJson(f));
        return SimReply::json(list);
    }
    if (what == "faults" && request.method == "POST") {
        auto parsed = plat::parseJson(request.body);
        if (!parsed) return fail(parsed.error().message);
        // A single fault object is treated as a list of one.
        const Json items = parsed->is_array() ? *parsed : Json::array({*parsed});
        std::vector<Fault> added;
        for (const auto& item : items) {
            auto fault = faultFromJson(item);
            if (!fault) return fail(fault.error().message);
            // Collected first and added after the loop, so one bad item means that none of them is
            // added.
            added.push_back(std::move(*fault));
        }
        for (auto& f : added)
            addFault(std::move(f));
        return ok();
    }
    if (what == "state" && request.method == "GET") return SimReply::json(state());
    if (what == "scenario" && request.method == "POST") {
        auto parsed = plat::parseJson(request.body);
        if (!parsed) return fail(parsed.error().message);
        if (auto status = loadScenario(*parsed); !status) return fail(status.error().message);
        return ok();
    }
    return SimReply::json({{"ok", false}, {"error", "no such control endpoint"}}, 404);
}

// Reads everything into local values before it changes the simulator, so a scenario with an error
// changes nothing. A member left out keeps what is there, while an empty one replaces it:
// "faults": [] clears the faults, no "faults" keeps them.
plat::Status OperatorSim::loadScenario(const Json& scenario, const fs::path& baseDir) {
    if (!scenario.is_object()) return plat::Error{1, "scenario: not a JSON object"};
    std::optional<Json> state;
    std::optional<std::vector<Fault>> faults;
    std::optional<fs::path> staticRoot;
    std::optional<std::vector<FixedReply>> replies;
    for (const auto& [key, value] : scenario.items()) {
        if (key == "state") {
            if (!value.is_object()) return plat::Error{1, "scenario: \"state\" must be an object"};
            state = value;
        } else if (key == "faults") {
            if (!value.is_array()) return plat::Error{1, "scenario: \"faults\" must be an array"};
            faults.emplace();
            for (const auto& item : value) {
                auto fault = faultFromJson(item);
                if (!fault) return plat::Error{1, "scenario: " + fault.error().message};
                faults->push_back(std::move(*fault));
            }
        } else if (key == "replies") {
            if (!value.is_array()) return plat::Error{1, "scenario: \"replies\" must be an array"};
            replies.emplace();
            for (const auto& item : value) {
                auto reply = fixedReplyFromJson(item);
                if (!reply) return plat::Error{1, "scenario: " + reply.error().message};
                replies->push_back(std::move(*reply));
            }
        } else if (key == "static") {
            if (!value.is_string()) return plat::Error{1, "scenario: \"static\" must be a folder"};
            fs::path folder(value.get<std::string>());
            // With the scenario in "/tmp/s", a folder "www" becomes "/tmp/s/www"; an absolute
            // folder is taken as it is.
            staticRoot = folder.is_absolute() || baseDir.empty() ? folder : baseDir / folder;
        } else if (key != "comment") {
            return plat::Error{1, "scenario: unknown member \"" + key + "\""};
        }
    }
    if (state) {
        std::lock_guard lock(stateMutex_);
        // The state is replaced as a whole, not merged with the old one.
        state_ = std::move(*state);
    }
    if (faults) {
        std::lock_guard lock(faultsMutex_);
        faults_ = std::move(*faults);
    }
    if (staticRoot) setStaticRoot(std::move(*staticRoot));
    // Unlike faults, replies are added to the routes or replace single ones. Those of an earlier
    // scenario stay installed.
    if (replies) {
        for (auto& r : *replies)
            fixedReply(r.method, r.path, std::move(r.reply));
    }
    return plat::Status::success();
}

plat::Status OperatorSim::loadScenarioFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return plat::Error{1, "scenario: cannot read " + file.string()};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = plat::parseJson(text);
    if (!parsed) return plat::Error{1, "scenario " + file.string() + ": " + parsed.error().message};
    // The file's own folder is the base for a relative "static" folder.
    return loadScenario(*parsed, file.parent_path());
}

Json OperatorSim::state() const {
    // Due late runs belong to the state a reader sees; they change it, not what the reader holds.
    const_cast<OperatorSim*>(this)->runLateWork();
    std::lock_guard lock(stateMutex_);
    // Returned as a copy, so the reader needs no lock and does not see later changes.
    return state_;
}

std::size_t OperatorSim::pendingLateRuns() const {
    std::lock_guard lock(lateMutex_);
    // A run that is already due is still counted until the next request or state() call takes it
    // out.
    return lateRuns_.size();
}

void OperatorSim::scheduleLateRun(const SimRequest& request, std::chrono::milliseconds after) {
    std::lock_guard lock(lateMutex_);
    const auto now = plat::Clock::now();
    // The due time comes from the platform's clock, the same one that runLateWork reads.
    lateRuns_.push_back({now + after, request});
}

// Nothing runs by a timer: due requests are carried out when the next request arrives or the state
// is read. They go straight to answer(), so they are not logged again and take no fault.
void OperatorSim::runLateWork() {
    std::vector<SimRequest> due;
    {
        std::lock_guard lock(lateMutex_);
        if (lateRuns_.empty()) return;
        const auto now = plat::Clock::now();
        // In the order the requests came, each once.
        std::stable_sort(lateRuns_.begin(), lateRuns_.end(),
                         [](const LateRun& a, const LateRun& b) { return a.due < b.due; });
        // The first run still in the future. With due times 5, 10 and 20 at time 10, the first two
        // are taken and the last one stays.
        auto firstLater =
            std::find_if(lateRuns_.begin(), lateRuns_.end(), [&](const LateRun& r) { return r.due > now; });
        for (auto it = lateRuns_.begin(); it != firstLater; ++it)
            due.push_back(std::move(it->request));
        lateRuns_.erase(lateRuns_.begin(), firstLater);
    }
    // Run after the lock is released, so requests can be scheduled meanwhile. The replies are
    // dropped, since just the state changes matter.
    for (const auto& request : due)
        (void)answer(request);
}

void OperatorSim::addFault(Fault fault) {
    std::lock_guard lock(faultsMutex_);
    faults_.push_back(std::move(fault));
}

void OperatorSim::clearFaults() {
    std::lock_guard lock(faultsMutex_);
    faults_.clear();
}

std::vector<Fault> OperatorSim::faults() const {
    std::lock_guard lock(faultsMutex_);
    // The copies show how many times each fault has left.
    return faults_;
}

std::vector<SimRequest> OperatorSim::requests() const {
    std::lock_guard lock(logMutex_);
    return {log_.begin(), log_.end()};
}

std::size_t OperatorSim::requestCount() const {
    std::lock_guard lock(logMutex_);
    return log_.size();
}

bool OperatorSim::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(logMutex_);
    // Counts what is in the log now, so requests from before the last clearRequests() do not help
    // to reach the count.
    return logChanged_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

void OperatorSim::clearRequests() {
    std::lock_guard lock(logMutex_);
    log_.clear();
    // Numbering starts again with the empty log, so the next request is number 1.
    nextSequence_ = 1;
}

void OperatorSim::setStaticRoot(fs::path root) {
    // The folder is guarded by the routes lock, under which answer() copies it.
    std::lock_guard lock(routesMutex_);
    staticRoot_ = std::move(root);
}

// Gives null both when the document cannot be loaded and when the key is absent, so a caller
// cannot tell these from a setting that is null itself.
Json clientSetting(std::string_view document, std::string_view key) {
    auto doc = plat::loadSettingsDocument(document);
    if (!doc) return nullptr;
    const Json* member = plat::findKey(*doc, key);
    return member != nullptr ? *member : Json();
}

}  // namespace opsim
