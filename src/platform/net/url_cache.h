#pragma once
// The URL cache: answers to GET requests kept in memory and on disk by the HTTP caching rules.
//
// - Stored: answers to GET requests without "no-store" (request or answer), with status 200, 203,
//   300, 301, 308, 404 or 410, no "Vary: *", and small enough (an entry larger than 5% of a tier's
//   capacity is not kept in that tier).
// - Fresh while its age is below its lifetime: "max-age" of the answer, else "Expires" minus
//   "Date", else a tenth of the time since "Last-Modified" (at most a day), else not fresh. A fresh
//   entry is answered without the network unless the request says "no-cache" or a smaller
//   "max-age"; "no-cache" in the answer makes every use a revalidation.
// - A stale entry with "ETag" or "Last-Modified" is revalidated with "If-None-Match" /
//   "If-Modified-Since"; a 304 answer refreshes the entry's headers and the stored body is served.
// - "Vary" is honoured: the request fields it names must match those of the stored request.
// - A successful POST, PUT, PATCH or DELETE to an address drops the entry of that address.
// - Memory and disk are each kept under their capacity by dropping the least recently used
//   entries. Disk entries are one file each, written whole under a temporary name and renamed, off
//   the calling thread; a damaged file reads as a miss and is removed.
// Ages are read from plat::Clock's calendar time. All members are safe to call from any thread.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/url_request.h"

namespace plat {

class URLCache {
public:
    // `diskPath`: an absolute folder, or a name placed under the cache root (`cacheRoot()`);
    // empty (or a disk capacity of 0) keeps the cache in memory only.
    URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath);
    ~URLCache();
    URLCache(const URLCache&) = delete;
    URLCache& operator=(const URLCache&) = delete;

    // The process-wide cache used by sessions that do not name their own. Until one is installed
    // it is a 512 KB memory-only cache.
    static std::shared_ptr<URLCache> shared();
    static void setShared(std::shared_ptr<URLCache> cache);

    // The folder relative disk paths are placed in: $XDG_CACHE_HOME (else ~/.cache) followed by
    // the program's folder name, "gameclient" unless set.
    static std::filesystem::path cacheRoot();
    static void setCacheFolderName(std::string name);

    // The stored answer for a request, fresh or not (nothing for requests that are never cached).
    std::optional<URLResponse> cachedResponse(const URLRequest& request) const;
    // Stores an answer for a request if the caching rules allow it.
    void storeCachedResponse(const URLResponse& response, const URLRequest& request);
    void removeCachedResponse(const URLRequest& request);
    void removeAllCachedResponses();

    std::size_t memoryCapacity() const;
    std::size_t diskCapacity() const;
    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    const std::filesystem::path& diskPath() const;
    // Waits until every disk write queued so far is done (tests, and before the program ends).
    void flush() const;

    // ---- For the session ----
    enum class Freshness { Miss, Fresh, Stale };
    struct Lookup {
        Freshness freshness = Freshness::Miss;
        URLResponse response;  // the stored answer, with fromCache set
        std::string etag;
        std::string lastModified;
    };
    // Looks the request up by the caching rules and its cache policy.
    Lookup lookup(const URLRequest& request) const;
    // Adds the validators of a stale entry to the request that revalidates it.
    static void addValidators(URLRequest& request, const Lookup& lookup);
    // After a 304: refreshes the stored entry with the new headers and answers the stored body.
    std::optional<URLResponse> revalidated(const URLRequest& request, const URLResponse& notModified);
    // After any answer from the server: stores it, or drops the entry an unsafe method changed.
    void didReceive(const URLRequest& request, const URLResponse& response);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace plat
