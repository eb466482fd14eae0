/*
 * Keeps HTTP GET responses in two least-recently-used tiers, whole entries in memory and one file
 * each on disk, and judges whether a stored answer may still be used. Both tiers are keyed by the
 * request address, and the stored Vary fields are compared only after an entry is found. A mutex
 * guards the lists, indexes and byte counts, while a serial queue writes and deletes the files, so
 * the disk index can run ahead of the folder. A typical request goes through lookup, then
 * addValidators if the answer is stale, then revalidated for a 304 or didReceive for a full
 * answer.
 */
#include "platform/net/url_cache.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <list>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"

namespace plat {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// First bytes of an entry file. A file that starts differently is rejected by deserialize and then
// dropped, so changing this text discards entries already on disk.
constexpr std::string_view kFileMagic = "GCACHE1\n";
constexpr std::int64_t kMaxHeuristicLifetime = 24 * 60 * 60;

// Guards both gShared and gFolderName. It is not recursive, so code that holds it must not call
// cacheRoot(), which locks it too.
std::mutex gSharedMutex;
std::shared_ptr<URLCache> gShared;
std::string gFolderName = "gameclient";

// Calendar time rather than a monotonic clock, because the value is saved in entry files and
// compared with Date headers after a restart.
std::int64_t nowSeconds() { return Clock::unixMilliseconds() / 1000; }

// A missing and an unparsable date both give nullopt, which lets agesOf fall back to another
// source with value_or or the next branch.
std::optional<std::int64_t> httpDate(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const time_t t = curl_getdate(text->c_str(), nullptr);
    if (t == -1) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// Calls `item` with each comma-separated item (trimmed, non-empty) of every header `field`.
template <class Item>
void forEachListItem(const HTTPHeaders& headers, std::string_view field, Item item) {
    for (const auto& [name, value] : headers) {
        if (!equalsIgnoringCase(name, field)) continue;
        std::string_view rest(value);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string_view piece = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            while (!piece.empty() && piece.front() == ' ')
                piece.remove_prefix(1);
            while (!piece.empty() && piece.back() == ' ')
                piece.remove_suffix(1);
            if (!piece.empty()) item(piece);
        }
    }
}

// Cache-Control directives, names lower case, values unquoted ("" when a directive has none).
std::unordered_map<std::string, std::string> cacheControl(const HTTPHeaders& headers) {
    // emplace keeps the first of two directives with the same name. The item Max-Age="60" becomes
    // the key max-age with the value 60.
    std::unordered_map<std::string, std::string> out;
    forEachListItem(headers, "Cache-Control", [&out](std::string_view item) {
        const std::size_t eq = item.find('=');
        std::string name(item.substr(0, eq));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string_view arg = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
        out.emplace(std::move(name), std::string(arg));
    });
    return out;
}

// An absent directive gives nullopt, so the caller can try another rule, while a present one gives
// at least 0: "max-age=-5" yields 0.
std::optional<std::int64_t> seconds(const std::unordered_map<std::string, std::string>& cc, const char* name) {
    const auto it = cc.find(name);
    if (it == cc.end()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return std::int64_t{0};  // unreadable: treat as already stale
    return std::max<std::int64_t>(0, v);
}

std::vector<std::string> varyNames(const HTTPHeaders& headers) {
    std::vector<std::string> names;
    forEachListItem(headers, "Vary", [&names](std::string_view item) { names.emplace_back(item); });
    return names;
}

// Only these statuses are stored. A 206 is left out because its partial body would later be served
// as the whole resource.
bool isCacheableStatus(int status) {
    switch (status) {
        case 200:
        case 203:
        case 300:
        case 301:
        case 308:
        case 404:
        case 410:
            return true;
        default:
            return false;
    }
}

bool isUnsafeMethod(std::string_view method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// A Range request bypasses the cache both ways, since entries are keyed by address alone and a
// stored full body is never cut down to a range.
bool requestForbidsCache(const URLRequest& request) {
    return cacheControl(request.headers).count("no-store") > 0 || request.value("Range").has_value();
}

// The result names files on disk, so changing either constant makes existing entry files
// unreachable by address, though openDisk would still count them towards the capacity.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Fills the digits from the right, lowest four bits first, so a hash of 0x2A gives
// 000000000000002a.entry. The suffix is what openDisk looks for when it rebuilds the index.
std::string fileNameFor(const std::string& url) {
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t h = fnv1a(url);
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        name[static_cast<std::size_t>(i)] = hex[h & 0xF];
    return name + ".entry";
}

struct Entry {
    std::string url;
    int status = 0;
    HTTPHeaders headers;
    std::string body;
    HTTPHeaders varyFields;         // the request fields named by "Vary", as stored
    std::int64_t responseTime = 0;  // calendar seconds when received or last revalidated

    // Approximate bytes held, with a flat 64 per entry and 4 per header field. A 20-byte address,
    // a 1000-byte body and one field ETag with a 6-byte value cost 20 + 1000 + 64 + 4 + 6 + 4 =
    // 1098. Removal computes this again to lower memoryUsage, so an entry must not be modified
    // while it sits in memoryLRU.
    std::size_t cost() const {
        std::size_t n = url.size() + body.size() + 64;
        for (const auto& [k, v] : headers)
            n += k.size() + v.size() + 4;
        for (const auto& [k, v] : varyFields)
            n += k.size() + v.size() + 4;
        return n;
    }
};

// Pairs in an array, not an object, so that field order and repeated fields survive the round
// trip.
ordered_json headersToJson(const HTTPHeaders& headers) {
    ordered_json out = ordered_json::array();
    for (const auto& [k, v] : headers)
        out.push_back(ordered_json::array({k, v}));
    return out;
}

std::optional<HTTPHeaders> headersFromJson(const ordered_json& value) {
    if (!value.is_array()) return std::nullopt;
    HTTPHeaders out;
    for (const auto& item : value) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string()) return std::nullopt;
        out.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
    }
    return out;
}

// File layout: the magic, one line of JSON, then the raw body. JSON escapes line breaks inside
// strings, so the first newline after the magic always ends the metadata, whatever the body holds.
std::string serialize(const Entry& e) {
    ordered_json meta = {{"url", e.url},
                         {"status", e.status},
                         {"headers", headersToJson(e.headers)},
                         {"vary", headersToJson(e.varyFields)},
                         {"responseTime", e.responseTime},
                         {"bodySize", e.body.size()}};
    std::string out(kFileMagic);
    // With the replace handler, header bytes that are not valid UTF-8 are substituted; the default
    // handler would throw.
    out += meta.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    out += '\n';
    out += e.body;
    return out;
}

// Rebuilds an entry only if every check passes; any doubt gives nullopt and readDisk drops the
// file. The stored address must equal the wanted one, because two addresses can share a file name.
std::optional<Entry> deserialize(const std::string& data, const std::string& url) {
    if (data.compare(0, kFileMagic.size(), kFileMagic) != 0) return std::nullopt;
    const std::size_t lineEnd = data.find('\n', kFileMagic.size());
    if (lineEnd == std::string::npos) return std::nullopt;
    // The final false turns off exceptions: bad JSON comes back as a discarded value, which the
    // is_object check then refuses.
    const ordered_json meta = ordered_json::parse(data.begin() + static_cast<std::ptrdiff_t>(kFileMagic.size()),
                                                  data.begin() + static_cast<std::ptrdiff_t>(lineEnd), nullptr, false);
    if (!meta.is_object()) return std::nullopt;
    const auto u = meta.find("url");
    const auto status = meta.find("status");
    const auto size = meta.find("bodySize");
    const auto time = meta.find("responseTime");
    if (u == meta.end() || !u->is_string() || u->get<std::string>() != url) return std::nullopt;
    if (status == meta.end() || !status->is_number_integer()) return std::nullopt;
    if (size == meta.end() || !size->is_number_unsigned()) return std::nullopt;
    if (time == meta.end() || !time->is_number_integer()) return std::nullopt;
    // A missing list defaults to JSON null, which headersFromJson refuses, so an entry without its
    // Vary data is never taken for one that has no Vary.
    auto headers = headersFromJson(meta.value("headers", ordered_json()));
    auto vary = headersFromJson(meta.value("vary", ordered_json()));
    if (!headers || !vary) return std::nullopt;
    const std::size_t bodyStart = lineEnd + 1;
    // Catches a truncated or overlong file. The subtraction cannot wrap, as lineEnd is inside the
    // data and bodyStart is therefore at most its size.
    if (data.size() - bodyStart != size->get<std::size_t>()) return std::nullopt;
    Entry e;
    e.url = url;
    e.status = status->get<int>();
    e.headers = std::move(*headers);
    e.varyFields = std::move(*vary);
    e.responseTime = time->get<std::int64_t>();
    e.body = data.substr(bodyStart);
    return e;
}

}  // namespace

// Shared ownership lets blocks on diskQueue hold the Impl, so writes still queued when the
// URLCache is destroyed have a valid object to work on.
struct URLCache::Impl : std::enable_shared_from_this<URLCache::Impl> {
    std::size_t memoryCapacity = 0;
    std::size_t diskCapacity = 0;
    fs::path diskPath;
    DispatchQueue diskQueue;

    std::mutex mutex;
    // Memory tier: most recently used first.
    std::list<Entry> memoryLRU;
    // Holds iterators into memoryLRU. They stay valid when an entry is spliced to the front, so a
    // hit needs no index update.
    std::unordered_map<std::string, std::list<Entry>::iterator> memoryIndex;
    std::size_t memoryUsage = 0;
    // Disk tier: file name to size, most recently used first.
    struct DiskItem {
        std::string file;
        std::size_t size;
    };
    std::list<DiskItem> diskLRU;
    std::unordered_map<std::string, std::list<DiskItem>::iterator> diskIndex;
    std::size_t diskUsage = 0;

    bool diskEnabled() const { return diskCapacity > 0 && !diskPath.empty(); }

    // Rebuilds the disk index from the folder. It takes no lock, so it may run only during
    // construction, and it needs diskQueue to be set already because trimming queues deletions. If
    // the folder can't be created, the capacity becomes 0, which turns the disk tier off for this
    // object.
    void openDisk() {
        std::error_code ec;
        fs::create_directories(diskPath, ec);
        if (ec) {
            logWarning("net", "URL cache: cannot create " + diskPath.string() + ": " + ec.message());
            diskCapacity = 0;
            return;
        }
        struct Found {
            std::string file;
            std::size_t size;
            fs::file_time_type time;
        };
        std::vector<Found> found;
        for (const auto& item : fs::directory_iterator(diskPath, ec)) {
            const std::string name = item.path().filename().string();
            std::error_code e2;
            if (name.size() > 6 && name.ends_with(".entry") && item.is_regular_file(e2)) {
                found.push_back({name, static_cast<std::size_t>(item.file_size(e2)), item.last_write_time(e2)});
            } else if (name.ends_with(".tmp")) {
                fs::remove(item.path(), e2);  // left by a write that never finished
            }
        }
        // Newest write first stands in for recency of use, as reads don't touch the files and the
        // order of use is not saved.
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.time > b.time; });
        for (const auto& f : found) {
            diskLRU.push_back({f.file, f.size});
            diskIndex[f.file] = std::prev(diskLRU.end());
            diskUsage += f.size;
        }
        // The folder may hold more than the capacity given this time, so the oldest files go at
        // once.
        trimDiskLocked();
    }

    // ---- memory tier (mutex held) ----
    void putMemoryLocked(Entry entry) {
        // The old entry goes before the size check, so a replacement too big to keep does not
        // leave the outdated one behind.
        removeMemoryLocked(entry.url);
        const std::size_t cost = entry.cost();
        // One entry may take at most a twentieth of the tier. With 512 KiB that is 524288 / 20 =
        // 26214 bytes. This also means the eviction loop below never reaches the entry just added.
        if (memoryCapacity == 0 || cost > memoryCapacity / 20) return;
        memoryLRU.push_front(std::move(entry));
        // The key is read from the list node because the parameter has been moved from.
        memoryIndex[memoryLRU.front().url] = memoryLRU.begin();
        memoryUsage += cost;
        while (memoryUsage > memoryCapacity && !memoryLRU.empty()) {
            memoryUsage -= memoryLRU.back().cost();
            memoryIndex.erase(memoryLRU.back().url);
            memoryLRU.pop_back();
        }
    }

    void removeMemoryLocked(const std::string& url) {
        const auto it = memoryIndex.find(url);
        if (it == memoryIndex.end()) return;
        memoryUsage -= it->second->cost();
        memoryLRU.erase(it->second);
        memoryIndex.erase(it);
    }

    // ---- disk tier (mutex held; files are written and removed on diskQueue) ----
    void putDiskLocked(const Entry& entry) {
        if (!diskEnabled()) return;
        std::string data = serialize(entry);
        const std::string file = fileNameFor(entry.url);
        // Takes the old size out of diskUsage first, otherwise replacing an entry would count it
        // twice.
        forgetDiskLocked(file);
        if (data.size() > diskCapacity / 20) {
            // The earlier version of this address may still be on disk, and a restart would index
            // it again.
            removeFileLater(file);
            return;
        }
        diskLRU.push_front({file, data.size()});
        diskIndex[file] = diskLRU.begin();
        diskUsage += data.size();
        // Writes and deletions of a file run in the order they were queued, so a write followed by
        // trimming of the same entry ends with no file.
        diskQueue.async([self = shared_from_this(), file, data = std::move(data)] { self->writeFile(file, data); });
        trimDiskLocked();
    }

    void forgetDiskLocked(const std::string& file) {
        const auto it = diskIndex.find(file);
        if (it == diskIndex.end()) return;
        diskUsage -= it->second->size;
        diskLRU.erase(it->second);
        diskIndex.erase(it);
    }

    void trimDiskLocked() {
        while (diskUsage > diskCapacity && !diskLRU.empty()) {
            // A copy, not a reference: forgetDiskLocked destroys the list node, and the name is
            // still needed for the deletion.
            const std::string file = diskLRU.back().file;
            forgetDiskLocked(file);
            removeFileLater(file);
        }
    }

    void removeFileLater(const std::string& file) {
        if (!diskEnabled()) return;
        diskQueue.async([self = shared_from_this(), file] {
            std::error_code ec;
            fs::remove(self->diskPath / file, ec);
        });
    }

    // Writes beside the target and then renames, so a reader opens either the old complete file or
    // the new one. It runs without the mutex, which is fine because diskPath is fixed after
    // construction.
    void writeFile(const std::string& file, const std::string& data) const {
        const fs::path target = diskPath / file;
        const fs::path temp = diskPath / (file + ".tmp");
        {
            // The inner scope closes the stream, flushing its buffer, before the rename below.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            if (!out) {
                std::error_code ec;
                fs::remove(temp, ec);
                return;
            }
        }
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) fs::remove(temp, ec);
    }

    // Reads on the caller's thread. The mutex is held only for the index, so a slow disk does not
    // block other users of the cache; call it without the lock, since it takes it itself.
    std::optional<Entry> readDisk(const std::string& url) {
        const std::string file = fileNameFor(url);
        {
            std::lock_guard lock(mutex);
            const auto it = diskIndex.find(file);
            if (it == diskIndex.end()) return std::nullopt;
            diskLRU.splice(diskLRU.begin(), diskLRU, it->second);
        }
        std::ifstream in(diskPath / file, std::ios::binary);
        if (!in) return std::nullopt;  // not written yet, or removed meanwhile
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto entry = deserialize(data, url);
        if (!entry) {
            // Damaged (or, very rarely, another address with the same hash): drop it.
            std::lock_guard lock(mutex);
            forgetDiskLocked(file);
            removeFileLater(file);
        }
        return entry;
    }

    // Returns a copy that the caller may read or change without the lock. A disk hit is promoted
    // to memory, unless it is over the one-twentieth limit, in which case each later find reads
    // the file again.
    std::optional<Entry> find(const std::string& url) {
        {
            std::lock_guard lock(mutex);
            const auto it = memoryIndex.find(url);
            if (it != memoryIndex.end()) {
                memoryLRU.splice(memoryLRU.begin(), memoryLRU, it->second);
                return *it->second;
            }
        }
        auto entry = readDisk(url);
        if (entry) {
            std::lock_guard lock(mutex);
            putMemoryLocked(*entry);
        }
        return entry;
    }

    // One lock spans both tiers, so no other thread sees the new entry in one index and the old
    // state in the other.
    void put(const Entry& entry) {
        std::lock_guard lock(mutex);
        putMemoryLocked(entry);
        putDiskLocked(entry);
    }

    void remove(const std::string& url) {
        std::lock_guard lock(mutex);
        removeMemoryLocked(url);
        const std::string file = fileNameFor(url);
        if (diskIndex.count(file)) {
            forgetDiskLocked(file);
            removeFileLater(file);
        }
    }
};

namespace {

// An absent field counts as empty, matching how storeCachedResponse records it. An entry stored
// with Accept-Language "en" does not serve a request with "fr". Each address has one entry, so
// storing the "fr" answer replaces the "en" one.
bool varyMatches(const Entry& entry, const URLRequest& request) {
    for (const auto& [name, stored] : entry.varyFields) {
        if (request.value(name).value_or("") != stored) return false;
    }
    return true;
}

URLResponse toResponse(const Entry& e) {
    URLResponse r;
    r.url = e.url;
    r.statusCode = e.status;
    r.headers = e.headers;
    r.body = e.body;
    r.fromCache = true;
    return r;
}

struct Ages {
    std::int64_t currentAge = 0;
    std::int64_t lifetime = 0;
};

// Suppose Date is 1000, the answer arrived at 1010 with Age 30, and it is now 1110. The apparent
// age is 10, the larger 30 wins, and 100 seconds of storage make currentAge 130, so max-age=120
// has run out. Lifetime comes from max-age, else Expires, else Last-Modified; with none of them it
// stays 0.
Ages agesOf(const Entry& e) {
    const auto cc = cacheControl(e.headers);
    const std::int64_t date = httpDate(headerValue(e.headers, "Date")).value_or(e.responseTime);
    const std::int64_t apparent = std::max<std::int64_t>(0, e.responseTime - date);
    std::int64_t ageHeader = 0;
    if (const auto age = headerValue(e.headers, "Age")) ageHeader = std::max<std::int64_t>(0, std::atoll(age->c_str()));
    Ages a;
    // The inner max keeps the age from shrinking if the system clock was set back after the entry
    // was stored.
    a.currentAge = std::max(apparent, ageHeader) + std::max<std::int64_t>(0, nowSeconds() - e.responseTime);
    if (const auto maxAge = seconds(cc, "max-age")) {
        a.lifetime = *maxAge;
    } else if (const auto expiresText = headerValue(e.headers, "Expires")) {
        const auto expires = httpDate(expiresText);
        // An Expires that can't be parsed means already expired; it does not fall through to the
        // Last-Modified estimate.
        a.lifetime = expires ? std::max<std::int64_t>(0, *expires - date) : 0;
    } else if (const auto lastModified = httpDate(headerValue(e.headers, "Last-Modified"))) {
        // A tenth of the document's age when sent, capped at one day: changed 5 days before Date
        // gives 12 hours, 10 days or more gives 24 hours.
        a.lifetime = std::min(kMaxHeuristicLifetime, std::max<std::int64_t>(0, date - *lastModified) / 10);
    }
    return a;
}

}  // namespace

URLCache::URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath)
    : impl_(std::make_shared<Impl>()) {
    impl_->memoryCapacity = memoryCapacity;
    impl_->diskCapacity = diskCapacity;
    if (!diskPath.empty() && diskCapacity > 0) {
        fs::path path(diskPath);
        // Relative paths land under cacheRoot(), which locks gSharedMutex, so a cache with a
        // relative disk path must not be built while that lock is held.
        impl_->diskPath = path.is_absolute() ? path : cacheRoot() / path;
        impl_->diskQueue = DispatchQueue::serial("plat.net.urlcache.disk", QoS::Utility);
        // Called here and not in Impl's own constructor, because shared_from_this works only once
        // make_shared has finished.
        impl_->openDisk();
    }
}

URLCache::~URLCache() = default;

std::shared_ptr<URLCache> URLCache::shared() {
    std::lock_guard lock(gSharedMutex);
    // Memory only, with an empty path, so the constructor skips cacheRoot() and does not lock
    // gSharedMutex a second time. After setShared(nullptr) the next call builds this default
    // again.
    if (!gShared) gShared = std::make_shared<URLCache>(512 * 1024, 0, "");
    return gShared;
}

void URLCache::setShared(std::shared_ptr<URLCache> cache) {
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(cache);
}

std::filesystem::path URLCache::cacheRoot() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, as the XDG specification asks, and HOME is used
    // instead.
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "/tmp") / ".cache";
    }
    std::lock_guard lock(gSharedMutex);
    return base / gFolderName;
}

void URLCache::setCacheFolderName(std::string name) {
    std::lock_guard lock(gSharedMutex);
    // Affects only caches built afterwards, since each one resolves its path in the constructor.
    gFolderName = std::move(name);
}

std::size_t URLCache::memoryCapacity() const { return impl_->memoryCapacity; }
// Reads 0 if the folder could not be created, whatever was passed in. No lock is needed because it
// does not change after construction.
std::size_t URLCache::diskCapacity() const { return impl_->diskCapacity; }
const std::filesystem::path& URLCache::diskPath() const { return impl_->diskPath; }

std::size_t URLCache::currentMemoryUsage() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->memoryUsage;
}

std::size_t URLCache::currentDiskUsage() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->diskUsage;
}

void URLCache::flush() const {
    // An empty block on the serial queue returns once the writes and deletions queued before it
    // are done. Without a disk tier there is no queue and nothing to wait for.
    if (impl_->diskQueue) impl_->diskQueue.sync([] {});
}

// Ignores age: a stale entry is returned as well, so callers that care about freshness need
// lookup.
std::optional<URLResponse> URLCache::cachedResponse(const URLRequest& request) const {
    if (request.method != "GET" || requestForbidsCache(request)) return std::nullopt;
    auto entry = impl_->find(request.url);
    if (!entry || !varyMatches(*entry, request)) return std::nullopt;
    return toResponse(*entry);
}

void URLCache::storeCachedResponse(const URLResponse& response, const URLRequest& request) {
    if (request.method != "GET" || requestForbidsCache(request)) return;
    const auto cc = cacheControl(response.headers);
    // A no-cache response is still stored; lookup reports it as stale, so it can be revalidated.
    if (cc.count("no-store") || !isCacheableStatus(response.statusCode)) return;
    const auto vary = varyNames(response.headers);
    Entry e;
    for (const auto& name : vary) {
        // "Vary: *" means no later request can be known to match, so nothing is stored.
        if (name == "*") return;
        e.varyFields.emplace_back(name, request.value(name).value_or(""));
    }
    // The key is the address asked for, not response.url, because lookups start from the request.
    e.url = request.url;
    e.status = response.statusCode;
    e.headers = response.headers;
    e.body = response.body;
    e.responseTime = nowSeconds();
    impl_->put(e);
}

void URLCache::removeCachedResponse(const URLRequest& request) { impl_->remove(request.url); }

void URLCache::removeAllCachedResponses() {
    std::vector<std::string> files;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->memoryLRU.clear();
        impl_->memoryIndex.clear();
        impl_->memoryUsage = 0;
        for (const auto& item : impl_->diskLRU)
            files.push_back(item.file);
        impl_->diskLRU.clear();
        impl_->diskIndex.clear();
        impl_->diskUsage = 0;
    }
    for (const auto& file : files)
        impl_->removeFileLater(file);
}

// A result without a response means a miss. A stale result still carries the response and its
// validators, so the caller can ask the server whether it changed.
URLCache::Lookup URLCache::lookup(const URLRequest& request) const {
    Lookup result;
    if (request.method != "GET" || requestForbidsCache(request)) return result;
    if (request.cachePolicy == URLCachePolicy::ReloadIgnoringLocalCacheData) return result;
    auto entry = impl_->find(request.url);
    if (!entry || !varyMatches(*entry, request)) return result;
    result.response = toResponse(*entry);
    result.etag = headerValue(entry->headers, "ETag").value_or("");
    result.lastModified = headerValue(entry->headers, "Last-Modified").value_or("");
    // These two policies accept an entry of any age, so the freshness rules below are skipped.
    if (request.cachePolicy == URLCachePolicy::ReturnCacheDataElseLoad ||
        request.cachePolicy == URLCachePolicy::ReturnCacheDataDontLoad) {
        result.freshness = Freshness::Fresh;
        return result;
    }
    const auto responseCC = cacheControl(entry->headers);
    const auto requestCC = cacheControl(request.headers);
    const Ages ages = agesOf(*entry);
    // Strictly greater: with max-age=60 an entry is fresh at age 59 and stale at 60, and a
    // lifetime of 0 is never fresh.
    bool fresh = ages.lifetime > ages.currentAge && !responseCC.count("no-cache") && !requestCC.count("no-cache") &&
                 request.value("Pragma").value_or("").find("no-cache") == std::string::npos;
    // The request can only tighten the result. Its max-age=0 makes every entry stale, as no age is
    // below 0.
    if (const auto maxAge = seconds(requestCC, "max-age")) fresh = fresh && ages.currentAge < *maxAge;
    result.freshness = fresh ? Freshness::Fresh : Freshness::Stale;
    return result;
}

// Validators the caller set are kept, and an empty lookup adds nothing.
void URLCache::addValidators(URLRequest& request, const Lookup& lookup) {
    if (!lookup.etag.empty() && !request.value("If-None-Match")) request.setValue(lookup.etag, "If-None-Match");
    if (!lookup.lastModified.empty() && !request.value("If-Modified-Since")) {
        request.setValue(lookup.lastModified, "If-Modified-Since");
    }
}

// Merges a 304 into the stored entry and returns the full answer. It looks the entry up again, so
// it gives nullopt if the entry was evicted or replaced by another variant while the request ran;
// the caller then has no body to use.
std::optional<URLResponse> URLCache::revalidated(const URLRequest& request, const URLResponse& notModified) {
    auto entry = impl_->find(request.url);
    if (!entry || !varyMatches(*entry, request)) return std::nullopt;
    for (const auto& [field, value] : notModified.headers) {
        // These fields describe the stored body, which a 304 does not resend, so the stored values
        // must stay.
        if (equalsIgnoringCase(field, "Content-Length") || equalsIgnoringCase(field, "Content-Encoding") ||
            equalsIgnoringCase(field, "Transfer-Encoding") || equalsIgnoringCase(field, "Content-Type")) {
            continue;
        }
        setHeaderValue(entry->headers, field, value);
    }
    // Restarts the age count; without it the entry would still look as old as before the check.
    entry->responseTime = nowSeconds();
    // The 304 itself may have brought no-store. The entry is then deleted, but this caller still
    // gets its answer.
    if (cacheControl(entry->headers).count("no-store")) {
        impl_->remove(entry->url);
    } else {
        impl_->put(*entry);
    }
    URLResponse response = toResponse(*entry);
    return response;
}

void URLCache::didReceive(const URLRequest& request, const URLResponse& response) {
    if (isUnsafeMethod(request.method)) {
        // A successful change makes the stored GET answer for that address outdated: a POST
        // answered 204 drops it, one answered 500 leaves it.
        if (response.statusCode >= 200 && response.statusCode < 400) impl_->remove(request.url);
        return;
    }
    storeCachedResponse(response, request);
}

}  // namespace plat
