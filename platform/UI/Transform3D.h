// platform/UI/Transform3D.h
#pragma once
#include <UI/AffineTransform.h>
#include <array>

namespace ui {

// A 4x4 layer transform in row-vector form (p' = p M), as layers compose them. Rendering flattens it to its
// affine part (perspective entries m34 etc. are kept and interpolated but drawn without foreshortening).
struct Transform3D {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scale(double sx, double sy, double sz);
    static Transform3D rotation(double radians, double x, double y, double z);   // about the axis (x, y, z)
    static Transform3D fromAffine(const AffineTransform& t);

    bool operator==(const Transform3D&) const = default;
    bool isIdentity() const { return *this == Transform3D{}; }
    bool isAffine() const;
    double at(int row, int col) const { return m[static_cast<size_t>(row * 4 + col)]; }
    double& at(int row, int col) { return m[static_cast<size_t>(row * 4 + col)]; }

    Transform3D concat(const Transform3D& other) const;   // this, then other
    AffineTransform affine() const { return {at(0, 0), at(0, 1), at(1, 0), at(1, 1), at(3, 0), at(3, 1)}; }
};

}
