#pragma once
// Images: bundle art (PNG), downloaded data, one-colour images and stretchable images with cap
// insets. Sizes are in points (pixels divided by the image's scale). Pixels are decoded on first
// use by the codec that platform/render installs; the size is read from the file header, so the
// view tree knows an image's size without decoding it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace plat {

// Decoded pixels: premultiplied ARGB in native-endian 32-bit words (Cairo's ARGB32 layout).
struct Bitmap {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    std::vector<std::uint8_t> pixels;
    // Slot for the painter's own handle on these pixels (made once, on the main thread).
    mutable std::shared_ptr<void> painterHandle;
};

// Decodes image files (installed by platform/render). Must be callable from any thread.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // Every frame of the data (one for still images), with the frame durations in seconds.
    struct Frames {
        std::vector<std::shared_ptr<const Bitmap>> frames;
        std::vector<double> durations;
    };
    virtual Result<Frames> decode(std::span<const std::uint8_t> data) = 0;
};
void installImageCodec(std::shared_ptr<ImageCodec> codec);
std::shared_ptr<ImageCodec> installedImageCodec();

// The pixel size read from a PNG, GIF or JPEG header; nothing for other data.
std::optional<std::pair<int, int>> imagePixelSizeFromHeader(std::span<const std::uint8_t> data);

enum class ImageResizingMode { Tile = 0, Stretch = 1 };

class Image {
public:
    // Art by name, as the platform's named lookup: a path relative to the resources folder (the
    // main bundle), with or without the ".png" extension; the variant for the screen's scale
    // ("@2x", "@3x") is preferred. Cached: the same name gives the same image. Null when absent.
    static std::shared_ptr<Image> named(std::string_view name);
    // A file by path; "@2x"/"@3x" in the file name sets the scale. Null when absent or not an image.
    static std::shared_ptr<Image> fromFile(const std::string& path);
    // Encoded data (PNG, JPEG, GIF). Null when it is not an image.
    static std::shared_ptr<Image> fromData(std::vector<std::uint8_t> data, double scale = 1.0);
    // Decoded pixels.
    static std::shared_ptr<Image> fromBitmap(std::shared_ptr<const Bitmap> bitmap, double scale = 1.0);
    // A one-colour image (the product's 1 × 1 colour images, stretched by whoever draws them).
    static std::shared_ptr<Image> withColor(const Color& color, Size size = {1, 1});
    // An animated image (GIF frames): frames shown in turn for `duration` seconds in all.
    static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, double duration);

    // Where named art is looked up (the main bundle's resources folder by default).
    static void setResourceRoot(std::string path);
    static std::string resourceRoot();
    // The file a name resolves to for a scale (empty when none).
    static std::string pathForName(std::string_view name, double preferredScale);
    // Drops the named-art cache (tests).
    static void clearCache();

    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Where the image came from (file path, "color", "data"), for logs and tests.
    const std::string& source() const { return source_; }

    // A copy that stretches (or tiles) only between the cap insets, in points.
    std::shared_ptr<Image> resizableImage(EdgeInsets capInsets,
                                          ImageResizingMode mode = ImageResizingMode::Stretch) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const { return !capInsets_.isZero(); }

    // The colour of a one-colour image.
    const std::optional<Color>& solidColor() const { return solid_; }

    // The decoded first frame; decoded once, on first call, from any thread. Null for a one-colour
    // image and for data the codec cannot read.
    std::shared_ptr<const Bitmap> bitmap() const;

    const std::vector<std::shared_ptr<Image>>& frames() const { return frames_; }
    double duration() const { return duration_; }

private:
    struct Pixels {
        std::vector<std::uint8_t> encoded;
        std::once_flag once;
        std::shared_ptr<const Bitmap> decoded;
    };

    Image() = default;
    std::shared_ptr<Pixels> pixels_;
    std::optional<Color> solid_;
    double scale_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::Stretch;
    std::string source_;
    std::vector<std::shared_ptr<Image>> frames_;
    double duration_ = 0;
};

}  // namespace plat
