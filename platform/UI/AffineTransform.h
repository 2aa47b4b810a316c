// platform/UI/AffineTransform.h
#pragma once
#include <UI/Geometry.h>

namespace ui {

// A 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);   // clockwise on screen for positive angles (y down)

    constexpr bool isIdentity() const { return *this == AffineTransform{}; }
    constexpr bool operator==(const AffineTransform&) const = default;

    // this, then other (points are transformed by this first).
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
    AffineTransform inverted() const;   // identity when not invertible

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    Rect applyToRect(const Rect& r) const;   // bounding box of the transformed corners
};

}
