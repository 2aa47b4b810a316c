/*
 * Builds a full attitude from an up direction alone, with an arbitrary heading.
 */
#include <Sensors/DeviceMotion.h>

#include <cmath>

namespace sensors {

RotationMatrix RotationMatrix::withUp(const Vector3& upward)
{
    Vector3 up = upward.normalized();
    if (up.length() == 0)
        up = {0, 0, 1};
    // Any unit vector across `up` as the first column.
    Vector3 seed = std::fabs(up.x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    // Removing the seed's part along `up` leaves a perpendicular; for up (0, 0, 1) the result is
    // the identity matrix.
    Vector3 first = (seed - up * seed.dot(up)).normalized();
    Vector3 second = up.cross(first);
    return {first.x, second.x, up.x, first.y, second.y, up.y, first.z, second.z, up.z};
}

}
