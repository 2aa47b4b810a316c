// platform/Sensors/DeviceMotion.h
#pragma once
#include <Sensors/Vector3.h>
#include <array>

namespace sensors {

// The attitude as a rotation matrix m11 ... m33 (rows, columns) relative to a reference frame whose Z axis
// is vertical: its third column is the up direction in device coordinates (minus gravity).
struct RotationMatrix {
    double m11 = 0, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 0, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 0;

    // An attitude whose third column is `up` (made unit length), the other two completing a right-handed frame.
    static RotationMatrix withUp(const Vector3& up);
};

struct DeviceMotion {
    RotationMatrix attitude;
    Vector3 rotationRate;   // radians per second about the device axes
    Vector3 gravity;        // g, device coordinates
};

}
