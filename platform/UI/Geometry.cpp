/*
 * Writes points, sizes and rects as text, and combines or rounds rects by working on their edges.
 */
#include <UI/Geometry.h>
#include <cstdio>

namespace ui {

namespace {
// %g keeps six significant digits and drops trailing zeros, so 18.0 prints as 18.
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}

std::string Point::description() const { return "{" + number(x) + ", " + number(y) + "}"; }
std::string Size::description() const { return "{" + number(width) + ", " + number(height) + "}"; }
std::string Rect::description() const { return "{" + origin.description() + ", " + size.description() + "}"; }

Rect Rect::intersection(const Rect& r) const
{
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Rects that merely touch count as apart: 0 to 10 and 10 to 20 give x0 = x1 = 10.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty rect adds nothing, not even its origin.
Rect Rect::unionWith(const Rect& r) const
{
    if (isEmpty())
        return r;
    if (r.isEmpty())
        return *this;
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Edges move outward: x 0.5 with width 1 becomes 0 to 2, so width 2.
Rect Rect::integral() const
{
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

}
