#pragma once
// The view tree's graphics context on Cairo (internal to platform/render).
#include <cairo.h>

#include <vector>

#include "platform/ui/graphics.h"
#include "platform/ui/image.h"

namespace plat::render {

class CairoGraphics final : public GraphicsContext {
public:
    explicit CairoGraphics(cairo_t* cr) : cr_(cr) {}

    void save() override;
    void restore() override;
    void concat(const AffineTransform& t) override;
    void setAlpha(double alpha) override { alpha_ *= alpha; }
    void clipToRect(const Rect& r) override;
    void clipToRoundedRect(const Rect& r, double radius, unsigned corners) override;
    void fillRect(const Rect& r, const Color& c) override;
    void fillRoundedRect(const Rect& r, double radius, unsigned corners, const Color& c) override;
    void strokeRoundedRect(const Rect& r, double radius, unsigned corners, double width, const Color& c) override;
    void fillEllipse(const Rect& r, const Color& c) override;
    void strokeLine(Point a, Point b, double width, const Color& c, bool roundCaps = false) override;
    void fillPolygon(const std::vector<Point>& points, const Color& c) override;
    void drawImage(const Image& image, const Rect& destination) override;
    void drawText(const TextLayout& layout, Point origin) override;

    cairo_t* cairo() const { return cr_; }
    double alpha() const { return alpha_; }
    // Replaces the alpha multiplier (inside a group painted with its own alpha later).
    void setAbsoluteAlpha(double alpha) { alpha_ = alpha; }
    // Sets the cairo source to a colour (or pattern colour) with the current alpha applied.
    // Returns false when painting it would change nothing.
    bool setSource(const Color& c, double extraAlpha = 1.0);
    void roundedRectPath(const Rect& r, double radius, unsigned corners);

private:
    cairo_t* cr_;
    double alpha_ = 1;
    std::vector<double> alphaStack_;
};

// A Cairo surface over a bitmap's pixels (made once per bitmap and kept with it).
cairo_surface_t* surfaceFor(const Bitmap& bitmap);

}  // namespace plat::render
