#include "platform/net/network_engine.h"

#include <curl/curl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/net/transfer_errors.h"

namespace plat::net_detail {

namespace {

// A redirect chain stays short and never comes back to an address it has been to (see
// redirectLimit and allowSend): a loop would otherwise send a POST's body again on every turn.
constexpr long kMaxGetRedirects = 5;
constexpr long kMaxOtherRedirects = 2;
constexpr int kIdlePollMs = 24 * 60 * 60 * 1000;  // a day: in effect until woken

URLError makeError(URLErrorCode code, const std::string& url, std::string_view detail = {}) {
    URLError error;
    error.code = code;
    error.url = url;
    error.message = std::string(describeURLErrorCode(code));
    if (!detail.empty()) {
        error.message += ": ";
        error.message += detail;
    }
    return error;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Only http and https are loaded; anything else is refused before curl sees it.
std::optional<URLError> checkAddress(const std::string& url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string::npos) return makeError(URLErrorCode::UnsupportedURL, url, "no http or https scheme");
    const std::string scheme = lower(std::string_view(url).substr(0, sep));
    if (scheme != "http" && scheme != "https") {
        return makeError(URLErrorCode::UnsupportedURL, url, "scheme \"" + scheme + "\" is not loaded");
    }
    if (url.size() == sep + 3) return makeError(URLErrorCode::BadURL, url, "no host");
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return makeError(URLErrorCode::BadURL, url, "space or control character in the address");
    }
    return std::nullopt;
}

bool isSafeHeaderText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Checks a transport asked for (status range, content types).
std::optional<URLError> checkReply(const URLRequest& request, const URLResponse& response) {
    if (request.requireSuccessStatus && (response.statusCode < 200 || response.statusCode > 299)) {
        return makeError(URLErrorCode::BadServerResponse, response.url,
                         "status " + std::to_string(response.statusCode));
    }
    if (!request.acceptableContentTypes.empty()) {
        const std::string type = response.mimeType();
        const bool accepted = std::any_of(request.acceptableContentTypes.begin(), request.acceptableContentTypes.end(),
                                          [&](const std::string& t) { return mediaTypeOf(t) == type; });
        if (!accepted) {
            return makeError(URLErrorCode::CannotDecodeContentData, response.url,
                             "unacceptable content type \"" + (type.empty() ? std::string("none") : type) + "\"");
        }
    }
    return std::nullopt;
}

URLResult resultWith(URLResponse response, const URLRequest& request) {
    URLResult result;
    if (auto error = checkReply(request, response)) {
        error->answered = true;
        result.error = std::move(error);
    }
    result.response = std::move(response);
    return result;
}

URLResult failure(URLError error) {
    URLResult result;
    result.error = std::move(error);
    return result;
}

std::string noProxyList() {
    const char* env = std::getenv("no_proxy");
    if (env == nullptr || *env == '\0') env = std::getenv("NO_PROXY");
    std::string list = env != nullptr ? env : "";
    if (list == "*") return list;
    // Loopback never goes through a proxy.
    if (!list.empty()) list += ',';
    list += "localhost,127.0.0.1,::1";
    return list;
}

struct Transfer {
    TransferJob job;
    std::optional<URLRequest> revalidation;  // the request with the cache's validators added
    bool revalidating = false;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    int hopStatus = 0;              // status of the reply whose header fields are arriving
    bool statusLineSeen = false;    // the last request on the wire got a status line back
    bool refusedDowngrade = false;  // a redirect from https to http was not followed
    // Sending again (see allowSend): whether this request may be repeated, how often it went out,
    // and whether the last reply was a redirect curl is about to follow.
    bool repeatable = true;
    int sends = 0;
    bool redirecting = false;
    bool refusedResend = false;        // curl wanted to send a request that must not repeat again
    std::vector<std::string> visited;  // every address of the redirect chain
    std::string loopedTo;              // a redirect led back to this one of them; not followed
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    // The request on the wire; a copy only when revalidating.
    const URLRequest& sent() const { return revalidation ? *revalidation : job.request; }
    // Hands the handle back (to be reset and used again) instead of cleaning it up.
    CURL* releaseEasy() { return std::exchange(easy, nullptr); }
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (transfer->body.size() + length > transfer->cap) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->body.append(data, length);
    return length;
}

// The address as curl writes it when it builds one (lower-case scheme and host, no fragment), so
// the caller's spelling of the first address compares equal to a redirect back to it.
std::string normalizedAddress(const char* url) {
    CURLU* handle = curl_url();
    std::string out = url;
    char* text = nullptr;
    if (handle != nullptr && curl_url_set(handle, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        out = text;
    }
    curl_free(text);
    curl_url_cleanup(handle);
    return out;
}

// A few for GET and HEAD; fewer for a method whose body or effect goes along with each hop.
long redirectLimit(std::string_view method) {
    return method == "GET" || method == "HEAD" ? kMaxGetRedirects : kMaxOtherRedirects;
}

// Stops a transfer (by answering 0) at a redirect from https to http, before curl follows it.
size_t readHeaderField(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        transfer->statusLineSeen = true;
        const std::size_t space = line.find(' ');
        transfer->hopStatus =
            space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return length;
    }
    constexpr std::string_view kLocation = "location:";
    const int status = transfer->hopStatus;
    const bool followed = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!followed || line.size() < kLocation.size() ||
        !equalsIgnoringCase(line.substr(0, kLocation.size()), kLocation)) {
        return length;
    }
    char* hop = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &hop);
    if (hop != nullptr && isDowngradeRedirect(hop, line.substr(kLocation.size()))) {
        transfer->refusedDowngrade = true;
        return 0;
    }
    transfer->redirecting = true;
    // curl turns a POST into a GET on these, which may then be repeated like any GET.
    if (status != 307 && status != 308 && transfer->sent().method == "POST") transfer->repeatable = true;
    return length;
}

// Runs before every request curl puts on the wire: the first, one per redirect it follows, and
// one per silent retry after a reused connection closed before any answer. The server may have
// acted on the copy that was lost, so a request that must not run twice is never sent a second
// time to the same address; the transfer fails with a lost connection instead.
// A new hop of the chain is refused, before it is written, when its address was visited already.
int allowSend(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    const bool first = transfer->sends++ == 0 || transfer->redirecting;
    transfer->redirecting = false;
    if (first) {
        transfer->statusLineSeen = false;
        char* hop = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &hop);
        std::string address = normalizedAddress(hop != nullptr ? hop : "");
        if (std::find(transfer->visited.begin(), transfer->visited.end(), address) != transfer->visited.end()) {
            transfer->loopedTo = std::move(address);
            return CURL_PREREQFUNC_ABORT;
        }
        transfer->visited.push_back(std::move(address));
        return CURL_PREREQFUNC_OK;
    }
    if (transfer->repeatable) return CURL_PREREQFUNC_OK;
    transfer->refusedResend = true;
    return CURL_PREREQFUNC_ABORT;
}

}  // namespace

bool isDowngradeRedirect(std::string_view from, std::string_view location) {
    while (!location.empty() && (location.front() == ' ' || location.front() == '\t'))
        location.remove_prefix(1);
    constexpr std::string_view kHttps = "https:", kHttp = "http:";
    return from.size() >= kHttps.size() && equalsIgnoringCase(from.substr(0, kHttps.size()), kHttps) &&
           location.size() >= kHttp.size() && equalsIgnoringCase(location.substr(0, kHttp.size()), kHttp);
}

bool isIdempotentMethod(std::string_view method) {
    for (const char* m : {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"}) {
        if (method == m) return true;
    }
    return false;
}

namespace {
thread_local bool t_deliveryTurn = false;
}  // namespace

struct NetworkEngine::Impl {
    struct Command {
        bool cancel = false;
        std::uint64_t id = 0;
        TransferJob job;
    };

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::string noProxy = noProxyList();
    std::thread thread;
    int wakeFd = -1;  // an eventfd the thread's poll also waits on

    std::mutex mutex;
    std::vector<Command> inbox;
    bool stopped = false;
    // The thread is in (or about to enter) its poll and a post must wake it; once one post has
    // written the wake-up, the next ones need not.
    bool sleeping = false;
    bool wakeWritten = false;

    // Network thread only.
    std::vector<Command> taken;  // swapped with the inbox, so neither allocates again
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active;
    // Finished handles kept for the next transfers: setting one up anew costs more than resetting
    // it, and one request at a time is the common case.
    static constexpr std::size_t kSpareHandles = 8;
    std::vector<CURL*> spare;

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // Cookies, resolved names and TLS sessions are common to every session, as the platform's
        // shared stores are. Only the network thread touches them, so no locks are needed.
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) logError("net", "eventfd failed: the network thread falls back to curl's wake-up");
        thread = std::thread([this] { run(); });
    }

    ~Impl() {
        stop();
        curl_multi_cleanup(multi);
        curl_share_cleanup(share);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wake();
        // A completion run on the network thread may end networking; the thread cannot join itself.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }

    void wake() {
        if (wakeFd < 0) {
            curl_multi_wakeup(multi);
            return;
        }
        const std::uint64_t one = 1;
        ssize_t n;
        do {
            n = ::write(wakeFd, &one, sizeof one);
        } while (n < 0 && errno == EINTR);
    }

    // Queues the command (moving it) unless the thread has stopped. Only a thread asleep in its
    // poll is woken: one that is awake reads the inbox before it sleeps again.
    bool post(Command& command) {
        bool needsWake = false;
        {
            std::lock_guard lock(mutex);
            if (stopped) return false;
            inbox.push_back(std::move(command));
            needsWake = sleeping && !wakeWritten;
            if (needsWake) wakeWritten = true;
        }
        if (needsWake) wake();
        return true;
    }

    void run() {
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopped) break;
                taken.swap(inbox);
            }
            for (auto& command : taken) {
                if (command.cancel) {
                    cancelTransfer(command.id);
                } else {
                    startTransfer(std::move(command.job));
                }
            }
            taken.clear();
            int running = 0;
            curl_multi_perform(multi, &running);
            collectDone();
            {
                std::lock_guard lock(mutex);
                if (stopped) break;
                // Posted while this thread was awake (a completion run here sends the next
                // request): take it without sleeping.
                if (!inbox.empty()) continue;
                sleeping = true;
            }
            // With nothing in flight no timer of curl's is due: sleep until a request, a cancel or
            // the end wakes the thread, instead of waking an idle program once a second.
            const int timeoutMs = active.empty() ? kIdlePollMs : 1000;
            curl_waitfd extra{wakeFd, CURL_WAIT_POLLIN, 0};
            curl_multi_poll(multi, wakeFd >= 0 ? &extra : nullptr, wakeFd >= 0 ? 1 : 0, timeoutMs, nullptr);
            {
                std::lock_guard lock(mutex);
                sleeping = false;
                wakeWritten = false;
            }
            if (wakeFd >= 0 && (extra.revents & CURL_WAIT_POLLIN) != 0) {
                std::uint64_t count;
                (void)!::read(wakeFd, &count, sizeof count);
            }
        }
        // Dropped without completions: the program is ending.
        for (auto& [id, transfer] : active)
            curl_multi_remove_handle(multi, transfer->easy);
        active.clear();
        for (CURL* easy : spare)
            curl_easy_cleanup(easy);
        spare.clear();
    }

    // Hands an outcome to its job, with the delivery turn (see NetworkEngine::takeDeliveryTurn)
    // only while no other transfer is in flight or waiting to start: a completion run here holds
    // this thread, and a long one must not hold up the others' replies and time-outs.
    void deliver(TransferJob& job, URLResult result) {
        t_deliveryTurn = active.empty() && nothingWaiting();
        job.finish(std::move(result));
        t_deliveryTurn = false;
    }

    bool nothingWaiting() {
        std::lock_guard lock(mutex);
        return inbox.empty();
    }

    CURL* takeHandle() {
        if (spare.empty()) return curl_easy_init();
        CURL* easy = spare.back();
        spare.pop_back();
        // A reset drops the cookie file list without freeing it; clearing it first frees it. The
        // cookies themselves stay in the share.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
        curl_easy_reset(easy);
        return easy;
    }

    // Detaches a finished transfer's handle and keeps it for reuse.
    void retire(Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        if (spare.size() < kSpareHandles) spare.push_back(transfer.releaseEasy());
    }

    void startTransfer(TransferJob job) {
        const URLRequest& request = job.request;
        if (auto error = checkAddress(request.url)) {
            deliver(job, failure(std::move(*error)));
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        const bool isGet = request.method == "GET";
        if (isGet && !job.cache && request.cachePolicy == URLCachePolicy::ReturnCacheDataDontLoad) {
            deliver(job, failure(makeError(URLErrorCode::ResourceUnavailable, request.url, "no cache")));
            return;
        }
        if (isGet && job.cache) {
            URLCache::Lookup lookup = job.cache->lookup(request);
            if (lookup.freshness == URLCache::Freshness::Fresh) {
                deliver(job, resultWith(std::move(lookup.response), request));
                return;
            }
            if (request.cachePolicy == URLCachePolicy::ReturnCacheDataDontLoad) {
                deliver(job, failure(makeError(URLErrorCode::ResourceUnavailable, request.url, "not in the cache")));
                return;
            }
            if (lookup.freshness == URLCache::Freshness::Stale &&
                (!lookup.etag.empty() || !lookup.lastModified.empty())) {
                transfer->revalidation = request;
                URLCache::addValidators(*transfer->revalidation, lookup);
                transfer->revalidating = true;
            }
        }
        transfer->job = std::move(job);
        transfer->cap = transfer->job.maxBodyBytes;
        if (!configure(*transfer)) {
            deliver(transfer->job,
                    failure(makeError(URLErrorCode::Unknown, transfer->sent().url, "cannot set up the transfer")));
            return;
        }
        if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            deliver(transfer->job,
                    failure(makeError(URLErrorCode::Unknown, transfer->sent().url, "cannot start the transfer")));
            return;
        }
        const std::uint64_t id = transfer->job.id;
        active.emplace(id, std::move(transfer));
    }

    bool configure(Transfer& t) {
        t.easy = takeHandle();
        if (t.easy == nullptr) return false;
        CURL* e = t.easy;
        const URLRequest& r = t.sent();
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, redirectLimit(r.method));
        // Certificates and host names are always verified; there is no switch to turn it off.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // turns cookies on, kept in the share
        curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
        curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(r.timeout).count();
        const long timeoutMs =
            ms > 0 ? static_cast<long>(ms)
                   : static_cast<long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(kDefaultRequestTimeout).count());
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &readHeaderField);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        t.repeatable = isIdempotentMethod(r.method);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &allowSend);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));

        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (r.method == "POST" || !r.body.empty()) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            }
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }

        bool hasExpect = false;
        for (const auto& [name, value] : r.headers) {
            if (name.empty() || name.find(':') != std::string::npos || !isSafeHeaderText(name) ||
                !isSafeHeaderText(value)) {
                logWarning("net", "dropped a request header with a line break or a bad name: " +
                                      std::string(isSafeHeaderText(name) ? name : "(unprintable)"));
                continue;
            }
            // curl writes the length of the body it sends; a caller's value could disagree with it.
            if (equalsIgnoringCase(name, "Content-Length")) continue;
            if (equalsIgnoringCase(name, "Expect")) hasExpect = true;
            // "Name;" is curl's way to send a field with an empty value ("Name:" would remove it).
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.headers = curl_slist_append(t.headers, line.c_str());
        }
        // Bodies go out at once; a "100 Continue" round trip would only add latency.
        if (!hasExpect) t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        return true;
    }

    void cancelTransfer(std::uint64_t id) {
        const auto it = active.find(id);
        if (it == active.end()) return;  // finished already
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, transfer->easy);
        deliver(transfer->job, failure(makeError(URLErrorCode::Cancelled, transfer->sent().url)));
    }

    void collectDone() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            const CURLcode code = message->data.result;
            const auto it = raw != nullptr ? active.find(raw->job.id) : active.end();
            if (it == active.end()) {
                curl_multi_remove_handle(multi, message->easy_handle);
                continue;
            }
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            active.erase(it);
            URLResult result = outcome(*transfer, code);
            retire(*transfer);
            deliver(transfer->job, std::move(result));
        }
    }

    URLResult outcome(Transfer& t, CURLcode code) {
        const URLRequest& request = t.job.request;
        if (code != CURLE_OK) {
            if (t.refusedDowngrade) {
                return failure(makeError(URLErrorCode::SecureConnectionFailed, request.url,
                                         "a redirect from https to http is not followed"));
            }
            if (!t.loopedTo.empty()) {
                return failure(makeError(URLErrorCode::TooManyRedirects, request.url,
                                         "a redirect leads back to " + t.loopedTo + ", visited already"));
            }
            if (t.refusedResend) {
                return failure(makeError(URLErrorCode::NetworkConnectionLost, request.url,
                                         "the connection closed before an answer; the request is not sent again"));
            }
            if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                URLError error = makeError(URLErrorCode::DataLengthExceedsMaximum, request.url,
                                           "the reply is longer than " + std::to_string(t.cap) + " bytes");
                error.answered = true;
                return failure(std::move(error));
            }
            long osErrno = 0;
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErrno);
            const bool needsOnlineCheck = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                                          code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_RECV_ERROR ||
                                          code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING ||
                                          code == CURLE_PARTIAL_FILE;
            const bool online = !needsOnlineCheck || isLoopback(t) || hasNetworkInterface();
            const URLErrorCode mapped = urlErrorCodeForTransfer(code, osErrno, online);
            const std::string detail = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : curl_easy_strerror(code);
            URLError error = makeError(mapped, request.url, detail);
            long requestBytes = 0;
            curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &requestBytes);
            error.nothingSent = requestBytes == 0;
            // curl reports these two only for a reply whose status line it could not read.
            error.answered = t.statusLineSeen || code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL;
            return failure(std::move(error));
        }
        URLResponse response;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
        char* effective = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective != nullptr ? effective : request.url;
        for (curl_header* h = curl_easy_nextheader(t.easy, CURLH_HEADER, -1, nullptr); h != nullptr;
             h = curl_easy_nextheader(t.easy, CURLH_HEADER, -1, h)) {
            response.headers.emplace_back(h->name, h->value);
        }
        response.body = std::move(t.body);

        if (t.job.cache) {
            if (t.revalidating && response.statusCode == 304) {
                if (auto refreshed = t.job.cache->revalidated(request, response)) response = std::move(*refreshed);
            } else {
                t.job.cache->didReceive(request, response);
            }
        }
        return resultWith(std::move(response), request);
    }

    // A loopback peer answers (or refuses) whatever the machine's network does.
    static bool isLoopback(const Transfer& t) {
        char* ip = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_PRIMARY_IP, &ip);
        if (ip == nullptr) return false;
        const std::string_view address(ip);
        return address.starts_with("127.") || address == "::1";
    }
};

NetworkEngine::NetworkEngine() : impl_(std::make_unique<Impl>()) {}

NetworkEngine::~NetworkEngine() = default;

NetworkEngine& NetworkEngine::instance() {
    static NetworkEngine engine;
    return engine;
}

void NetworkEngine::start(TransferJob job) {
    Impl::Command command;
    command.id = job.id;
    command.job = std::move(job);
    if (!impl_->post(command)) {
        // The network has been shut down: fail at once.
        URLResult result = failure(makeError(URLErrorCode::Cancelled, command.job.request.url, "networking has ended"));
        if (command.job.finish) command.job.finish(std::move(result));
    }
}

void NetworkEngine::cancel(std::uint64_t id) {
    Impl::Command command;
    command.cancel = true;
    command.id = id;
    (void)impl_->post(command);
}

void NetworkEngine::shutdown() { impl_->stop(); }

bool NetworkEngine::takeDeliveryTurn() { return std::exchange(t_deliveryTurn, false); }

}  // namespace plat::net_detail
