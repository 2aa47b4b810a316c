/*
 * Computes rotation, composition, inversion and bounding boxes for 2-D affine transforms held as
 * six numbers.
 */
#include <UI/AffineTransform.h>
#include <algorithm>
#include <cmath>

namespace ui {

AffineTransform AffineTransform::rotation(double radians)
{
    double cs = std::cos(radians);
    double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const
{
    return {a * o.a + b * o.c,         a * o.b + b * o.d,         c * o.a + d * o.c,
            c * o.b + d * o.d,         tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const
{
    double det = a * d - b * c;
    // The empty braces give the member defaults, which are the identity. The test is for exactly
    // zero, so a nearly singular transform is still inverted and yields very large numbers.
    if (det == 0 || !std::isfinite(det))
        return {};
    // The offset is negated and taken through the inverse linear part: a pure translation by (3,
    // 4) gives (-3, -4).
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::applyToRect(const Rect& r) const
{
    // A rotation can put any corner at an extreme, so all four are needed. A quarter turn takes a
    // 2 by 1 rectangle at the origin to x from -1 to 0 and y from 0 to 2.
    Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                  apply({r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}
