/*
 * Fetches remote images, looking in memory first, then on disk, then asking the installed fetcher.
 * loadImage gathers callers for one address in a waiter list, and the first of them starts the
 * work; finish takes that list, keeps the image and answers on the main queue. mutex_ covers the
 * caches, the waiters and the counters, while gPendingMutex covers the tokens still owed an
 * answer, so a cancelled caller is skipped without stopping the download. Where both are held,
 * mutex_ is taken first.
 */
#include "platform/ui/image_loader.h"

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"

namespace plat {

bool ImageLoader::isLoadableAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            // The cast matters for bytes above 127: std::tolower is undefined for negative values
            // other than EOF.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

namespace {

// The result names files that outlive the process, so a change to either constant makes files
// already on disk unfindable under their addresses.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// An empty file gives an empty vector; nullopt means the file could not be opened.
std::optional<std::vector<std::uint8_t>> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Written to a temporary file and renamed, so a reader never sees half a file.
bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file below then fails and
    // reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one directory. The
    // process id keeps two processes that write the same address apart.
    const std::string tmp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(fnv1a(path) ^ bytes.size());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state before the
        // rename replaces a good file.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Delivery and cancel both erase the token under this mutex; whichever comes first decides whether
// the caller is answered.
std::mutex gPendingMutex;
std::set<std::uint64_t> gPending;  // tokens whose answer is still wanted

}  // namespace

std::shared_ptr<Image> decodeDownloadedImage(std::vector<std::uint8_t> bytes) {
    auto codec = installedImageCodec();
    if (!codec) return Image::fromData(std::move(bytes));
    auto frames = codec->decode(bytes);
    if (!frames.ok() || frames->frames.empty()) return nullptr;
    if (frames->frames.size() == 1) return Image::fromBitmap(frames->frames.front());
    std::vector<std::shared_ptr<Image>> images;
    double total = 0;
    for (std::size_t i = 0; i < frames->frames.size(); ++i) {
        images.push_back(Image::fromBitmap(frames->frames[i]));
        // A frame without a duration counts as 0.1 s: three frames with durations 0.2 and 0.3 give
        // 0.6 s in all. Only the total is passed on, not the single durations.
        total += i < frames->durations.size() ? frames->durations[i] : 0.1;
    }
    return Image::animated(std::move(images), total);
}

ImageLoader& ImageLoader::shared() {
    // Never deleted, so blocks still queued at exit that captured the loader do not meet a
    // destroyed object.
    static ImageLoader* loader = new ImageLoader();
    return *loader;
}

void ImageLoader::setFetcher(std::shared_ptr<ImageFetcher> fetcher) { fetcher_.install(std::move(fetcher)); }

void ImageLoader::setDiskCacheDirectory(std::string directory) {
    std::lock_guard lock(mutex_);
    diskDir_ = std::move(directory);
}

void ImageLoader::setMemoryCacheLimit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    memoryLimit_ = bytes;
}

std::string ImageLoader::diskPathFor(const std::string& url) const {
    std::lock_guard lock(mutex_);
    if (diskDir_.empty()) return {};
    char name[32];
    // Sixteen hex digits and ".img" take 20 characters plus the terminator, within the 32 of the
    // buffer. clearDisk finds cache files by this extension.
    std::snprintf(name, sizeof name, "%016llx.img", static_cast<unsigned long long>(fnv1a(url)));
    return (std::filesystem::path(diskDir_) / name).string();
}

std::shared_ptr<Image> ImageLoader::memoryCachedImage(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(url);
    if (it == memory_.end()) return nullptr;
    // A hit counts as a use, which moves the image to the back of the eviction order in remember.
    it->second.used = ++clock_;
    return it->second.image;
}

// The cost is four bytes per pixel for each frame, with at least one frame counted: 100 × 50
// pixels cost 20,000 bytes.
void ImageLoader::remember(const std::string& url, const std::shared_ptr<Image>& image) {
    // Caller holds the mutex.
    const std::size_t cost = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4 *
                             std::max<std::size_t>(1, image->frames().size());
    // The old entry's cost must leave the total before its replacement is added, or memoryUsed_
    // would drift upwards.
    if (auto it = memory_.find(url); it != memory_.end()) {
        memoryUsed_ -= it->second.cost;
        memory_.erase(it);
    }
    // An image above the whole limit is not kept, as storing it would push out everything else
    // first. At the default of 67,108,864 bytes, a 4096 × 4096 still image just fits.
    if (cost > memoryLimit_) return;
    memory_[url] = {image, cost, ++clock_};
    memoryUsed_ += cost;
    // The new entry has the highest clock value, so it is the last candidate for eviction. The
    // scan is linear in the number of cached images.
    while (memoryUsed_ > memoryLimit_ && !memory_.empty()) {
        auto oldest = memory_.begin();
        for (auto it = memory_.begin(); it != memory_.end(); ++it) {
            if (it->second.used < oldest->second.used) oldest = it;
        }
        memoryUsed_ -= oldest->second.cost;
        memory_.erase(oldest);
    }
}

std::uint64_t ImageLoader::loadImage(const std::string& url, Completion done) {
    std::uint64_t token;
    {
        std::lock_guard lock(mutex_);
        token = nextToken_++;
    }
    if (!isLoadableAddress(url)) {
        {
            std::lock_guard lock(gPendingMutex);
            gPending.insert(token);
        }
        // Even a refusal is answered later on the main queue, so the caller holds its token, and
        // can cancel, before the completion runs there.
        DispatchQueue::main().async([token, done = std::move(done), url] {
            {
                std::lock_guard lock(gPendingMutex);
                if (!gPending.erase(token)) return;
            }
            if (done) done(nullptr, Error{1, "unsupported image address: " + url});
        });
        return token;
    }
    // This takes and releases mutex_ itself, so it must not be called with the mutex held; the
    // completion then runs with no lock held.
    if (auto cached = memoryCachedImage(url)) {
        if (done) done(cached, std::nullopt);
        return 0;
    }
    const std::string diskPath = diskPathFor(url);
    std::shared_ptr<ImageFetcher> fetcher;
    std::uint64_t generation;
    {
        std::lock_guard lock(gPendingMutex);
        // The token must be pending before the waiter is visible in inFlight_: a download
        // finishing on another thread would otherwise find it missing and skip the caller.
        gPending.insert(token);
    }
    {
        std::lock_guard lock(mutex_);
        auto& waiters = inFlight_[url];
        waiters.push_back({token, std::move(done)});
        if (waiters.size() > 1) return token;  // joins the download already running
        fetcher = fetcher_.get();
        generation = generation_;
    }
    auto fetchNow = [this, url, fetcher, generation] {
        if (!fetcher) {
            finish(url, nullptr, Error{2, "no image fetcher installed"}, false, {});
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // A reset since the request was made has already dropped the waiters, so no download
            // is started or counted for them.
            if (generation != generation_) return;
            ++fetches_;
        }
        fetcher->fetch(url, [this, url](Result<std::vector<std::uint8_t>> body) {
            if (!body.ok()) {
                finish(url, nullptr, body.error(), false, {});
                return;
            }
            DispatchQueue::global().async([this, url, bytes = std::move(body.value())]() mutable {
                // Decodes a copy, because finish still needs the original bytes for the disk
                // cache.
                auto image = decodeDownloadedImage(bytes);
                if (!image) {
                    finish(url, nullptr, Error{3, "downloaded data is not an image: " + url}, false, {});
                    return;
                }
                finish(url, image, std::nullopt, true, std::move(bytes));
            });
        });
    };
    if (!diskPath.empty()) {
        DispatchQueue::global().async([this, url, diskPath, fetchNow] {
            std::error_code ec;
            if (std::filesystem::is_regular_file(diskPath, ec)) {
                if (auto bytes = readAll(diskPath)) {
                    if (auto image = decodeDownloadedImage(std::move(*bytes))) {
                        // Passes store as false, since the bytes came from the disk cache.
                        finish(url, image, std::nullopt, false, {});
                        return;
                    }
                }
                std::filesystem::remove(diskPath, ec);  // unreadable: fetch it again
            }
            fetchNow();
        });
    } else {
        fetchNow();
    }
    return token;
}

// Ends a load for its waiters, with an image or an error. The file is written before the waiters
// are taken, so callers arriving during the write join this load.
void ImageLoader::finish(const std::string& url, std::shared_ptr<Image> image, std::optional<Error> error, bool store,
                         std::vector<std::uint8_t> bytes) {
    if (store && image) {
        const std::string path = diskPathFor(url);
        if (!path.empty() && !writeAtomically(path, bytes)) logWarning("ui", "image cache: cannot write " + path);
    }
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        auto it = inFlight_.find(url);
        // No entry means that a reset has emptied the list, so nobody is left to answer.
        if (it == inFlight_.end()) return;
        // Moved out so that completions run without mutex_ and may call loadImage again.
        waiters = std::move(it->second);
        inFlight_.erase(it);
        if (image) remember(url, image);
    }
    if (error) logWarning("ui", "image load failed: " + error->message);
    DispatchQueue::main().async([waiters = std::move(waiters), image, error] {
        for (const Waiter& w : waiters) {
            {
                std::lock_guard lock(gPendingMutex);
                // Checked just before each call, so a cancel made by an earlier completion in this
                // loop still takes effect.
                if (!gPending.erase(w.token)) continue;
            }
            if (w.done) w.done(image, error);
        }
    });
}

std::size_t ImageLoader::answersOwed() {
    std::lock_guard lock(gPendingMutex);
    return gPending.size();
}

// The waiter stays in inFlight_; only its token goes. The download still finishes and fills the
// caches.
void ImageLoader::cancel(std::uint64_t token) {
    if (token == 0) return;
    std::lock_guard lock(gPendingMutex);
    gPending.erase(token);
}

void ImageLoader::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    memoryUsed_ = 0;
}

void ImageLoader::clearDisk() {
    std::string dir;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the mutex is not held during file work.
        dir = diskDir_;
    }
    if (dir.empty()) return;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        // Temporary files end in ".tmp" and a suffix, not ".img", so a write in progress keeps its
        // file.
        if (e.path().extension() == ".img") std::filesystem::remove(e.path(), ec);
    }
}

std::uint64_t ImageLoader::fetchCount() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

// nextToken_ is left alone, so a token from before the reset cannot match a later request.
void ImageLoader::resetForTesting() {
    fetcher_.reset();
    std::lock_guard lock(mutex_);
    diskDir_.clear();
    memory_.clear();
    memoryUsed_ = 0;
    memoryLimit_ = 64u << 20;
    inFlight_.clear();
    fetches_ = 0;
    ++generation_;
    std::lock_guard plock(gPendingMutex);
    gPending.clear();
}

}  // namespace plat
