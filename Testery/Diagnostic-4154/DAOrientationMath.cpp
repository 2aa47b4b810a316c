/*
 * Angle helpers for the level, working on plain floats without shared state.
 */
#include <Testery/Diagnostic-4154/DAOrientationMath.h>

#include <numbers>

float normalizedRotation(float a, float b)
{
    constexpr double pi = std::numbers::pi;
    double angle = b;
    if (angle > pi)
        angle -= 2 * pi;
    else if (angle < -pi)
        angle += 2 * pi;
    // For a = 3.1416 and b = -3, d is about -6.14, below -π, so a whole turn is added and the
    // result is about 3.283.
    double d = angle - a;
    if (d > pi)
        return static_cast<float>(angle - 2 * pi);
    if (d < -pi)
        return static_cast<float>(angle + 2 * pi);
    return static_cast<float>(angle);
}

float lerp(float from, float to, float fraction)
{
    return from + (to - from) * fraction;
}

float degreesOf(float radians)
{
    float product = radians * 180.0f;
    return static_cast<float>(static_cast<double>(product) / std::numbers::pi);
}
