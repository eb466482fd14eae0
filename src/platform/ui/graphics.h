#pragma once
// What a view's `draw` may do. The painter in platform/render implements it on Cairo; views stay
// free of any drawing library. Coordinates are the drawing view's bounds space.
#include <memory>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace plat {

class Image;
class TextLayout;

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void concat(const AffineTransform& t) = 0;
    // Multiplies the alpha of everything drawn until the matching restore.
    virtual void setAlpha(double alpha) = 0;
    virtual void clipToRect(const Rect& r) = 0;
    // A rectangle whose chosen corners (corner::*) are rounded.
    virtual void clipToRoundedRect(const Rect& r, double radius, unsigned corners) = 0;

    virtual void fillRect(const Rect& r, const Color& c) = 0;
    virtual void fillRoundedRect(const Rect& r, double radius, unsigned corners, const Color& c) = 0;
    // A border of `width` drawn inside the rectangle.
    virtual void strokeRoundedRect(const Rect& r, double radius, unsigned corners, double width, const Color& c) = 0;
    virtual void fillEllipse(const Rect& r, const Color& c) = 0;
    virtual void strokeLine(Point a, Point b, double width, const Color& c, bool roundCaps = false) = 0;
    virtual void fillPolygon(const std::vector<Point>& points, const Color& c) = 0;

    // Draws an image into a rectangle; a resizable image keeps its caps and stretches or tiles
    // the middle.
    virtual void drawImage(const Image& image, const Rect& destination) = 0;
    // Draws laid-out text with its top-left corner at `origin`.
    virtual void drawText(const TextLayout& layout, Point origin) = 0;
};

}  // namespace plat
