#pragma once
// The image downloader: remote images by address with a memory cache and a disk cache, one
// download per address however many views ask, http and https only. Downloads go through a
// fetcher the program wires to URL loading (tests give a fake one). Answers arrive on the main
// queue, except that an image already in memory is handed over at once, so a reused cell shows
// cached art without a flicker.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/image.h"

namespace plat {

class ImageFetcher {
public:
    virtual ~ImageFetcher() = default;
    // Loads the body at an address; `done` may be called on any thread, exactly once. A reply
    // that is not a success (an HTTP error status) is reported as an Error.
    virtual void fetch(const std::string& url, std::function<void(Result<std::vector<std::uint8_t>>)> done) = 0;
};

class ImageLoader {
public:
    using Completion = std::function<void(std::shared_ptr<Image> image, std::optional<Error> error)>;

    static ImageLoader& shared();
    // Whether an address is one the loader fetches: http or https (scheme in any case).
    static bool isLoadableAddress(const std::string& url);

    void setFetcher(std::shared_ptr<ImageFetcher> fetcher);
    // Where downloaded files are kept (made when needed); empty turns the disk cache off.
    void setDiskCacheDirectory(std::string directory);
    const std::string& diskCacheDirectory() const { return diskDir_; }
    // Decoded bytes the memory cache may hold before it drops the least recently used images.
    void setMemoryCacheLimit(std::size_t bytes);

    // Loads an image. Returns a token for `cancel` (0 when the answer was given at once).
    std::uint64_t loadImage(const std::string& url, Completion done);
    // The caller no longer wants its answer (the download itself goes on for other callers).
    void cancel(std::uint64_t token);

    std::shared_ptr<Image> memoryCachedImage(const std::string& url);
    // The file a URL is kept in on disk (whether or not it exists).
    std::string diskPathFor(const std::string& url) const;
    void clearMemory();
    void clearDisk();
    // Downloads started (not answered from a cache), for tests.
    std::uint64_t fetchCount() const;
    // Answers callers still wait for (not cancelled): 0 once every asked image has arrived or failed.
    static std::size_t answersOwed();

    void resetForTesting();

private:
    ImageLoader() = default;
    struct Waiter {
        std::uint64_t token;
        Completion done;
    };
    void finish(const std::string& url, std::shared_ptr<Image> image, std::optional<Error> error, bool store,
                std::vector<std::uint8_t> bytes);
    void remember(const std::string& url, const std::shared_ptr<Image>& image);

    mutable std::mutex mutex_;
    ServiceSlot<std::shared_ptr<ImageFetcher>> fetcher_{"image fetcher"};
    std::string diskDir_;
    std::size_t memoryLimit_ = 64u << 20;
    std::size_t memoryUsed_ = 0;
    std::uint64_t clock_ = 0;
    struct Entry {
        std::shared_ptr<Image> image;
        std::size_t cost = 0;
        std::uint64_t used = 0;
    };
    std::map<std::string, Entry> memory_;
    std::map<std::string, std::vector<Waiter>> inFlight_;
    std::uint64_t nextToken_ = 1;
    std::uint64_t fetches_ = 0;
    std::uint64_t generation_ = 0;  // bumped by reset: answers of older loads are dropped
};

// Decodes downloaded bytes into an image (animated when the data has several frames).
std::shared_ptr<Image> decodeDownloadedImage(std::vector<std::uint8_t> bytes);

}  // namespace plat
