#include "platform/render/image_codec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <span>

namespace plat::render {

namespace {

// GdkPixbuf rows (RGB or RGBA, straight alpha) to Cairo's premultiplied native-endian ARGB.
std::shared_ptr<Bitmap> toBitmap(GdkPixbuf* pixbuf) {
    auto bm = std::make_shared<Bitmap>();
    bm->width = gdk_pixbuf_get_width(pixbuf);
    bm->height = gdk_pixbuf_get_height(pixbuf);
    bm->stride = bm->width * 4;
    bm->pixels.resize(static_cast<std::size_t>(bm->stride) * static_cast<std::size_t>(bm->height));
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < bm->height; ++y) {
        const guchar* s = src + static_cast<std::ptrdiff_t>(y) * rowstride;
        auto* d = reinterpret_cast<std::uint32_t*>(bm->pixels.data() + static_cast<std::size_t>(y) * bm->stride);
        for (int x = 0; x < bm->width; ++x, s += channels) {
            const std::uint32_t a = alpha ? s[3] : 255;
            const std::uint32_t r = (s[0] * a + 127) / 255, g = (s[1] * a + 127) / 255, b = (s[2] * a + 127) / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return bm;
}

// The images of a GIF (its 0x2C blocks), or 0 when the data is no GIF or ends early. The
// animation iterator reuses one pixbuf for every frame, so the count is what ends one loop.
std::size_t gifFrameCount(std::span<const std::uint8_t> data) {
    if (data.size() < 13 || std::memcmp(data.data(), "GIF8", 4) != 0) return 0;
    std::size_t at = 13;
    auto colourTable = [](std::uint8_t flags) -> std::size_t {
        return (flags & 0x80) ? 3u << ((flags & 0x07) + 1) : 0;
    };
    at += colourTable(data[10]);
    // Sub-blocks up to their empty terminator; false when the data ends first.
    auto skipBlocks = [&]() {
        while (at < data.size()) {
            const std::size_t length = data[at++];
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    std::size_t frames = 0;
    while (at < data.size()) {
        const std::uint8_t kind = data[at++];
        if (kind == 0x3B) return frames;
        if (kind == 0x21) {
            if (++at > data.size() || !skipBlocks()) return 0;
        } else if (kind == 0x2C) {
            if (at + 9 > data.size()) return 0;
            const std::uint8_t flags = data[at + 8];
            at += 9 + colourTable(flags) + 1;  // descriptor, local table, LZW code size
            if (at > data.size() || !skipBlocks()) return 0;
            ++frames;
        } else {
            return 0;
        }
    }
    return frames;
}

}  // namespace

Result<ImageCodec::Frames> PixbufCodec::decode(std::span<const std::uint8_t> data) {
    if (data.empty()) return Error{1, "empty image data"};
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    const bool wrote = gdk_pixbuf_loader_write(loader, data.data(), data.size(), &error);
    const bool closed = gdk_pixbuf_loader_close(loader, wrote ? &error : nullptr);
    if (!wrote || !closed) {
        std::string message = error ? error->message : "undecodable image";
        if (error) g_error_free(error);
        g_object_unref(loader);
        return Error{2, message};
    }
    Frames out;
    GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
    if (animation && !gdk_pixbuf_animation_is_static_image(animation)) {
        // Step through the frames by their delays (at most 300 frames).
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GTimeVal t{0, 0};
        GdkPixbufAnimationIter* it = gdk_pixbuf_animation_get_iter(animation, &t);
        GdkPixbuf* first = nullptr;
        const std::size_t known = gifFrameCount(data);
        for (int i = 0; i < 300; ++i) {
            if (known > 0 && out.frames.size() >= known) break;
            GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(it);
            if (i == 0) first = frame;
            const int delay = gdk_pixbuf_animation_iter_get_delay_time(it);
            if (!frame) break;
            out.frames.push_back(toBitmap(frame));
            out.durations.push_back(delay > 0 ? delay / 1000.0 : 0.1);
            if (delay < 0) break;
            g_time_val_add(&t, static_cast<glong>(delay) * 1000);
            gdk_pixbuf_animation_iter_advance(it, &t);
            // Back at the first frame: one loop done (for formats whose frames are counted by
            // their pixbufs; a GIF's one pixbuf is reused, so its images were counted above).
            if (known == 0 && gdk_pixbuf_animation_iter_get_pixbuf(it) == first) break;
        }
        g_object_unref(it);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    if (out.frames.empty()) {
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (!pixbuf) {
            g_object_unref(loader);
            return Error{3, "no image in data"};
        }
        out.frames.push_back(toBitmap(pixbuf));
        out.durations.push_back(0);
    }
    g_object_unref(loader);
    return out;
}

}  // namespace plat::render
