/*
 * Turns a view or the whole screen into a picture: a PNG file, an Image in memory, or a list of
 * painted texts with their colours. Each path runs install(), settles layout, then makes an ARGB32
 * surface counted in device pixels and scales its context so the painter can go on working in
 * points. The context is destroyed before the pixels are read, and the surface after. A scale of
 * zero or less stands for the main screen's own.
 */
#include "platform/render/render.h"
#include "platform/render/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/render/image_codec.h"
#include "platform/render/text_pango.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

// Start-up and the pictures taken of views and the screen. How a frame is painted: see
// render_internal.h for the painter's files.

namespace plat::render {

void install() {
    // Painting calls come here again and again, so only the first does the work; a thread arriving
    // meanwhile waits until the text engine and codec are in place.
    static std::once_flag once;
    std::call_once(once, [] {
        loadFontConfiguration();
        installTextEngine(std::make_shared<PangoTextEngine>());
        installImageCodec(std::make_shared<PixbufCodec>());
    });
}

namespace {

double effectiveScale(double scale) { return scale > 0 ? scale : Screen::main().scale(); }

Status writeSurface(cairo_surface_t* surface, const std::string& path) {
    // Pending drawing must reach the pixels before they are written. The surface stays the
    // caller's to destroy, on failure too.
    cairo_surface_flush(surface);
    const cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) return Error{1, "cannot write " + path + ": " + cairo_status_to_string(st)};
    return Status::success();
}

}  // namespace

Status writePng(const View& view, const std::string& path, double scale) {
    install();
    Application::shared().layoutIfNeeded();
    // The cast is needed because layout can change the view, so the size is read only afterwards.
    const_cast<View&>(view).layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Size size = view.bounds().size;
    // Rounding up keeps a partly covered last pixel: 33.4 points at scale 1.5 is 50.1, so 51
    // pixels. An empty view still gets one pixel.
    const int w = std::max(1, static_cast<int>(std::ceil(size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    paintView(cr, view);
    cairo_destroy(cr);
    Status st = writeSurface(surface, path);
    cairo_surface_destroy(surface);
    return st;
}

std::shared_ptr<Image> imageOfView(const View& view, double scale, bool opaque) {
    install();
    Application::shared().layoutIfNeeded();
    const_cast<View&>(view).layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Size size = view.frame().size;
    const int w = std::max(1, static_cast<int>(std::ceil(size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // A new ARGB32 surface starts transparent; without this black base, unpainted parts stay
    // see-through in the image.
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, s, s);
    paintView(cr, view);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = w;
    bitmap->height = h;
    bitmap->stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    // The pixels are copied because cairo frees its own with the surface. The rows keep cairo's
    // stride.
    bitmap->pixels.assign(data, data + static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(h));
    cairo_surface_destroy(surface);
    return Image::fromBitmap(std::move(bitmap), s);
}

namespace {

// A surface of the whole screen at `scale` (the effective one), with `paint` run on it.
cairo_surface_t* paintedScreen(double scale, const std::function<void(cairo_t*)>& paint) {
    install();
    Application::shared().layoutIfNeeded();
    const double s = effectiveScale(scale);
    const Rect screen = Screen::main().bounds();
    const int w = std::max(1, static_cast<int>(std::ceil(screen.size.width * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(screen.size.height * s)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    paint(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace

Status writeScreenPng(const std::string& path, double scale) {
    cairo_surface_t* surface = paintedScreen(scale, [](cairo_t* cr) { paintScreen(cr); });
    Status st = writeSurface(surface, path);
    cairo_surface_destroy(surface);
    return st;
}

std::vector<PaintedText> paintedTexts(double scale) {
    TextProbe probe;
    cairo_surface_t* surface = paintedScreen(scale, [&probe](cairo_t* cr) {
        // The probe lives on this stack frame, so it is unset again before the function returns.
        setTextProbe(&probe);
        paintScreen(cr);
        setTextProbe(nullptr);
    });
    cairo_surface_destroy(surface);
    return std::move(probe.texts);
}
}  // namespace plat::render
