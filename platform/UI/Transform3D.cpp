/*
 * Builds 4x4 matrices by starting from the identity and overwriting only the entries that differ,
 * with the translation in the last row. The results are chained with concat, whose order matters
 * because the left matrix is applied first. isAffine tells whether a matrix would survive the
 * reduction to its 2D part unchanged.
 */
#include <UI/Transform3D.h>
#include <cmath>

namespace ui {

Transform3D Transform3D::translation(double tx, double ty, double tz)
{
    Transform3D t;
    t.at(3, 0) = tx;
    t.at(3, 1) = ty;
    t.at(3, 2) = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz)
{
    Transform3D t;
    t.at(0, 0) = sx;
    t.at(1, 1) = sy;
    t.at(2, 2) = sz;
    return t;
}

Transform3D Transform3D::rotation(double radians, double x, double y, double z)
{
    double len = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero has no direction, so the result is the identity rather than a
    // division by zero.
    if (len == 0)
        return {};
    x /= len;
    y /= len;
    z /= len;
    double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    Transform3D t;
    t.at(0, 0) = x * x * k + c;
    // For a quarter turn about (0, 0, 1), c = 0 and s = 1, so this entry is 1 and the x axis lands
    // on the y axis.
    t.at(0, 1) = x * y * k + z * s;
    t.at(0, 2) = x * z * k - y * s;
    t.at(1, 0) = y * x * k - z * s;
    t.at(1, 1) = y * y * k + c;
    t.at(1, 2) = y * z * k + x * s;
    t.at(2, 0) = z * x * k + y * s;
    t.at(2, 1) = z * y * k - x * s;
    t.at(2, 2) = z * z * k + c;
    return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a)
{
    Transform3D t;
    t.at(0, 0) = a.a;
    t.at(0, 1) = a.b;
    t.at(1, 0) = a.c;
    t.at(1, 1) = a.d;
    t.at(3, 0) = a.tx;
    t.at(3, 1) = a.ty;
    return t;
}

bool Transform3D::isAffine() const
{
    // The comparison is exact, and depth counts: scale(1, 1, 2) is not affine.
    return at(0, 2) == 0 && at(0, 3) == 0 && at(1, 2) == 0 && at(1, 3) == 0 && at(2, 0) == 0 && at(2, 1) == 0 &&
           at(2, 2) == 1 && at(2, 3) == 0 && at(3, 2) == 0 && at(3, 3) == 1;
}

Transform3D Transform3D::concat(const Transform3D& o) const
{
    Transform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(i, k) * o.at(k, j);
            r.at(i, j) = sum;
        }
    return r;
}

}
