#include "platform/render/image_codec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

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
        for (int i = 0; i < 300; ++i) {
            GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(it);
            if (i == 0) first = frame;
            const int delay = gdk_pixbuf_animation_iter_get_delay_time(it);
            if (!frame) break;
            out.frames.push_back(toBitmap(frame));
            out.durations.push_back(delay > 0 ? delay / 1000.0 : 0.1);
            if (delay < 0) break;
            g_time_val_add(&t, static_cast<glong>(delay) * 1000);
            gdk_pixbuf_animation_iter_advance(it, &t);
            // Back at the first frame: one loop done.
            if (gdk_pixbuf_animation_iter_get_pixbuf(it) == first) break;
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
