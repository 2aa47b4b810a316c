// platform/Sensors/Vector3.h
#pragma once
#include <cmath>

namespace sensors {

// A vector in device coordinates: x to the right of the screen, y up the screen, z out of the screen.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(double f) const { return {x * f, y * f, z * f}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    bool operator==(const Vector3&) const = default;
    double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    // The unit vector in this direction; the zero vector stays zero.
    Vector3 normalized() const
    {
        double l = length();
        return l > 0 ? *this * (1 / l) : *this;
    }
};

}
