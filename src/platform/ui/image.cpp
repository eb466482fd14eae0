/*
 * Builds images from encoded bytes, files, bitmaps or a plain colour, and supplies their decoded
 * pixels on demand. For PNG, GIF and JPEG the size comes from the header and decoding waits for
 * the first call to bitmap(); other data goes to the installed codec at once. Copies made for
 * resizing or animation share the same pixel store, so decoding happens once for all of them.
 * Named images are looked up by name and screen scale and kept in a cache guarded by a mutex.
 */
#include "platform/ui/image.h"
#include "platform/foundation/service_slot.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/foundation/log.h"
#include "platform/ui/screen.h"

namespace plat {

namespace {

// The painter's decoder (platform/render installs gdk-pixbuf).
ServiceSlot<std::shared_ptr<ImageCodec>> gCodec{"image codec"};

// Guards both the cache and the resource root. It is not recursive, so code holding it must not
// call resourceRoot or pathForName.
std::mutex gNamedMutex;
std::map<std::string, std::shared_ptr<Image>> gNamed;
std::string gResourceRoot;

// Gives nothing when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// "name@2x.png" -> 2; 1 when there is no scale suffix.
double scaleFromFileName(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    const auto at = stem.rfind('@');
    // Exactly one character may stand between '@' and the final 'x'. In "name@2x" the '@' is at 4
    // and 4 + 3 equals the length 7; "name@10x" does not match and counts as scale 1.
    if (at == std::string::npos || at + 3 != stem.size() || stem.back() != 'x') return 1;
    const char d = stem[at + 1];
    return (d >= '1' && d <= '9') ? d - '0' : 1;
}

}  // namespace

void installImageCodec(std::shared_ptr<ImageCodec> codec) { gCodec.install(std::move(codec)); }

std::shared_ptr<ImageCodec> installedImageCodec() { return gCodec.get(); }

// Reads width and height in pixels without decoding. Nothing comes back for an unknown format,
// data cut short before the size, or a zero side.
std::optional<std::pair<int, int>> imagePixelSizeFromHeader(std::span<const std::uint8_t> d) {
    auto be16 = [&](std::size_t i) { return (d[i] << 8) | d[i + 1]; };
    auto be32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(d[i] << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3];
    };
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size fields occupy bytes 16 to 23, hence the minimum of 24 bytes before anything is
    // read.
    if (d.size() >= 24 && std::equal(png, png + 8, d.begin()) && d[12] == 'I' && d[13] == 'H' && d[14] == 'D' &&
        d[15] == 'R') {
        const std::uint32_t w = be32(16), h = be32(20);
        // A side of 32768 is still accepted; 32769 is not.
        if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return std::nullopt;
        return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
    }
    if (d.size() >= 10 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') {
        // GIF stores the low byte first: 0x40 0x01 means 320.
        const int w = d[6] | (d[7] << 8), h = d[8] | (d[9] << 8);
        if (w == 0 || h == 0) return std::nullopt;
        return std::pair<int, int>(w, h);
    }
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        std::size_t i = 2;
        // Walks the JPEG segments until a frame header turns up. The bound covers the furthest
        // read below, the low byte of the width at i + 8.
        while (i + 9 < d.size()) {
            if (d[i] != 0xFF) return std::nullopt;
            const std::uint8_t m = d[i + 1];
            // Extra 0xFF bytes may pad a marker, so the scan moves on by one and looks again.
            if (m == 0xFF) {
                ++i;
                continue;
            }
            // These markers stand alone; reading a length after them would take unrelated bytes
            // for it.
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
                i += 2;
                continue;
            }
            const int len = be16(i + 2);
            // Frame headers lie in this range, except 0xC4, 0xC8 and 0xCC, which are other
            // segments. Height comes before width, after the length and one precision byte.
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                const int h = be16(i + 5), w = be16(i + 7);
                if (w == 0 || h == 0) return std::nullopt;
                return std::pair<int, int>(w, h);
            }
            if (len < 2) return std::nullopt;
            // The length counts its own two bytes but not the marker. A segment at 2 with length
            // 16 puts the next marker at 20.
            i += 2 + static_cast<std::size_t>(len);
        }
    }
    return std::nullopt;
}

// ---- Construction ------------------------------------------------------------------------------

std::shared_ptr<Image> Image::fromData(std::vector<std::uint8_t> data, double scale) {
    std::shared_ptr<Image> img(new Image());
    img->scale_ = scale > 0 ? scale : 1;
    img->source_ = "data";
    // Only the header is checked here, so damaged pixel data still yields an image, and bitmap()
    // returns null for it later.
    auto size = imagePixelSizeFromHeader(data);
    if (!size) {
        // Another format: only the codec can tell.
        auto codec = installedImageCodec();
        if (!codec) return nullptr;
        auto frames = codec->decode(data);
        if (!frames.ok() || frames->frames.empty()) return nullptr;
        return fromBitmap(frames->frames.front(), scale);
    }
    img->pixelWidth_ = size->first;
    img->pixelHeight_ = size->second;
    img->pixels_ = std::make_shared<Pixels>();
    img->pixels_->encoded = std::move(data);
    return img;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    auto data = readFile(path);
    if (!data) return nullptr;
    auto img = fromData(std::move(*data), scaleFromFileName(path));
    if (img) img->source_ = path;
    return img;
}

std::shared_ptr<Image> Image::fromBitmap(std::shared_ptr<const Bitmap> bitmap, double scale) {
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    std::shared_ptr<Image> img(new Image());
    img->scale_ = scale > 0 ? scale : 1;
    img->pixelWidth_ = bitmap->width;
    img->pixelHeight_ = bitmap->height;
    img->pixels_ = std::make_shared<Pixels>();
    // Uses up the once flag, so bitmap() returns this bitmap and never tries to decode the empty
    // encoded data.
    std::call_once(img->pixels_->once, [&] { img->pixels_->decoded = std::move(bitmap); });
    img->source_ = "bitmap";
    return img;
}

// No pixel store is made, so bitmap() returns null for such an image and the colour is kept in
// solid_.
std::shared_ptr<Image> Image::withColor(const Color& color, Size size) {
    std::shared_ptr<Image> img(new Image());
    img->solid_ = color;
    img->scale_ = 1;
    // Rounded to whole pixels but never below one: a width of 0.4 becomes 1.
    img->pixelWidth_ = std::max(1, static_cast<int>(std::lround(size.width)));
    img->pixelHeight_ = std::max(1, static_cast<int>(std::lround(size.height)));
    img->source_ = "color";
    return img;
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, double duration) {
    std::erase(frames, nullptr);
    if (frames.empty()) return nullptr;
    // The copy takes its size, scale and pixels from the first frame, and must be made before the
    // frame list is moved away.
    auto img = std::make_shared<Image>(*frames.front());
    img->frames_ = std::move(frames);
    img->duration_ = duration;
    return img;
}

// ---- Named art ---------------------------------------------------------------------------------

void Image::setResourceRoot(std::string path) {
    std::lock_guard lock(gNamedMutex);
    gResourceRoot = std::move(path);
    // Cache keys hold the name and scale but not the root, so images from the old root would
    // otherwise still be found.
    gNamed.clear();
}

std::string Image::resourceRoot() {
    std::lock_guard lock(gNamedMutex);
    // An explicitly set root wins, then a non-empty environment variable, then the built-in
    // default.
    if (!gResourceRoot.empty()) return gResourceRoot;
    if (const char* env = std::getenv("GAME_RESOURCES_DIR"); env && *env) return env;
#ifdef GAME_DEFAULT_RESOURCES_DIR
    return GAME_DEFAULT_RESOURCES_DIR;
#else
    return "resources";
#endif
}

std::string Image::pathForName(std::string_view name, double preferredScale) {
    namespace fs = std::filesystem;
    if (name.empty()) return {};
    std::string base(name);
    std::string ext = ".png";
    const fs::path asPath(base);
    if (asPath.has_extension()) {
        ext = asPath.extension().string();
        base = base.substr(0, base.size() - ext.size());
    }
    // A name starting with '/' is an absolute path and ignores the resource root.
    const fs::path root = fs::path(name.front() == '/' ? std::string() : resourceRoot());
    auto candidate = [&](const std::string& suffix) { return (root / (base + suffix + ext)).string(); };
    const int preferred = std::clamp(static_cast<int>(std::lround(preferredScale)), 1, 3);
    auto variant = [&](int s) { return s == 1 ? candidate("") : candidate("@" + std::to_string(s) + "x"); };
    // The screen's own variant first, then the sharper ones, then the coarser ones.
    std::vector<std::string> order{variant(preferred)};
    for (int v = preferred + 1; v <= 3; ++v)
        order.push_back(variant(v));
    for (int v = preferred - 1; v >= 1; --v)
        order.push_back(variant(v));
    std::error_code ec;
    for (const std::string& p : order) {
        // The error_code form reports a failed lookup as false instead of throwing, so the search
        // goes on.
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::shared_ptr<Image> Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    const double scale = Screen::main().scale();
    // The scale is part of the key because another screen scale may select another file.
    const std::string key = std::string(name) + "#" + std::to_string(scale);
    {
        std::lock_guard lock(gNamedMutex);
        if (auto it = gNamed.find(key); it != gNamed.end()) return it->second;
    }
    // The lock is released by now: pathForName takes it again through resourceRoot, and file
    // reading should not hold up other lookups. Failures are not cached, so a later call searches
    // again.
    const std::string path = pathForName(name, scale);
    if (path.empty()) {
        logWarning("ui", "image not found: " + std::string(name));
        return nullptr;
    }
    auto img = fromFile(path);
    if (!img) {
        logWarning("ui", "not an image: " + path);
        return nullptr;
    }
    std::lock_guard lock(gNamedMutex);
    // Another thread may have stored the same key meanwhile; emplace then keeps the earlier entry.
    gNamed.emplace(key, img);
    return img;
}

void Image::clearCache() {
    std::lock_guard lock(gNamedMutex);
    gNamed.clear();
}

// ---- Properties --------------------------------------------------------------------------------

Size Image::size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }

std::shared_ptr<Image> Image::resizableImage(EdgeInsets capInsets, ImageResizingMode mode) const {
    // The copy shares the pixel store, while the original keeps its own insets and mode.
    auto img = std::shared_ptr<Image>(new Image(*this));
    img->capInsets_ = capInsets;
    img->resizingMode_ = mode;
    return img;
}

std::shared_ptr<const Bitmap> Image::bitmap() const {
    if (!pixels_) return nullptr;
    Pixels& p = *pixels_;
    // Concurrent first callers wait for a single decode, and its outcome stays, even a failed one.
    // The codec must therefore be installed before the first call.
    std::call_once(p.once, [&] {
        auto codec = installedImageCodec();
        if (!codec) return;
        auto frames = codec->decode(p.encoded);
        if (frames.ok() && !frames->frames.empty()) {
            // Only the first frame of the encoded data is kept.
            p.decoded = frames->frames.front();
        } else {
            logWarning("ui", "image could not be decoded: " + source_);
        }
    });
    return p.decoded;
}

}  // namespace plat
