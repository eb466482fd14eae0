/*
 * Does the arithmetic on rectangles and affine transforms, and formats and compares the results.
 * Most rectangle operations work on edges and turn them back into origin and size at the end. The
 * transforms treat points as row vectors, with a, b, c, d as the matrix and tx, ty as the shift;
 * rotation, concat and inverted must keep to that one convention.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <cstdio>

namespace plat {

bool Rect::contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    // Strict comparisons: spans of 0 to 10 and 10 to 20 share an edge but do not intersect.
    return minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
}

Rect Rect::intersection(const Rect& r) const {
    if (!intersects(r)) return {};
    const double x0 = std::max(minX(), r.minX());
    const double y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX());
    const double y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty rectangle adds nothing, so its origin does not stretch the result.
    if (isEmpty()) return r.standardized();
    if (r.isEmpty()) return standardized();
    const double x0 = std::min(minX(), r.minX());
    const double y0 = std::min(minY(), r.minY());
    const double x1 = std::max(maxX(), r.maxX());
    const double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    // The size is not clamped: a width of 10 inset by 6 becomes -2. Negative amounts grow the
    // rectangle.
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}

Rect Rect::integral() const {
    if (isEmpty()) return standardized();
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    // Rounds the edges, not the width: x 0.6 with width 1.8 ends at 2.4 and becomes 0 to 3.
    // Rounding the width alone would give 2 and cut off the right end.
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

AffineTransform AffineTransform::rotation(double radians) {
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

// Applies this transform first, then t: a shift by 10 followed by a scale of 2 gives tx 20, while
// the other order gives 10.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse and comes back
    // unchanged instead of dividing by zero.
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

// Gives the upright box around the four moved corners, so a square of side 10 turned by 45 degrees
// yields one of about 14.14.
Rect AffineTransform::apply(const Rect& r) const {
    const Rect s = r.standardized();
    const Point p[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                        apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

static std::string num(double v) {
    char buf[32];
    // Keeps six significant digits, so 1234567 reads 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string toString(Point p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string toString(Size s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string toString(const Rect& r) { return "{" + toString(r.origin) + ", " + toString(r.size) + "}"; }
std::string toString(const EdgeInsets& e) {
    return "{" + num(e.top) + ", " + num(e.left) + ", " + num(e.bottom) + ", " + num(e.right) + "}";
}

bool nearlyEqual(double a, double b, double eps) {
    // The tolerance is eps itself for small values and grows with larger ones: with eps 0.001,
    // 1000 and 1001 may differ by 2.001 and count as equal.
    return std::fabs(a - b) <= eps * std::max(1.0, std::fabs(a) + std::fabs(b));
}
bool nearlyEqual(Point a, Point b, double eps) { return nearlyEqual(a.x, b.x, eps) && nearlyEqual(a.y, b.y, eps); }
bool nearlyEqual(const Rect& a, const Rect& b, double eps) {
    return nearlyEqual(a.origin, b.origin, eps) && nearlyEqual(a.size.width, b.size.width, eps) &&
           nearlyEqual(a.size.height, b.size.height, eps);
}

}  // namespace plat
