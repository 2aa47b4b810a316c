// platform/UI/AnimationTimingFunction.cpp
#include <UI/AnimationTimingFunction.h>
#include <algorithm>
#include <cmath>

namespace ui {

// Builds the named pacing curves and evaluates them: valueAt finds the curve parameter whose x
// equals the time, then returns the y at that parameter.
std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::linear()
{
    // The function-local static gives all callers one shared object, so two requests for the same
    // curve compare equal as pointers.
    static const auto f = create(0, 0, 1, 1);
    return f;
}
std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::easeIn()
{
    static const auto f = create(0.42, 0, 1, 1);
    return f;
}
std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::easeOut()
{
    static const auto f = create(0, 0, 0.58, 1);
    return f;
}
std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::easeInEaseOut()
{
    static const auto f = create(0.42, 0, 0.58, 1);
    return f;
}
std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::defaultTiming()
{
    static const auto f = create(0.25, 0.1, 0.25, 1);
    return f;
}

std::shared_ptr<AnimationTimingFunction> AnimationTimingFunction::named(const std::string& name)
{
    if (name == "linear") return linear();
    if (name == "easeIn") return easeIn();
    if (name == "easeOut") return easeOut();
    if (name == "easeInEaseOut") return easeInEaseOut();
    if (name == "default") return defaultTiming();
    return {};
}

double AnimationTimingFunction::valueAt(double time) const
{
    double x = std::clamp(time, 0.0, 1.0);
    // The curve ends are returned exactly, without any error from the search below.
    if (x == 0 || x == 1)
        return x;
    // B(s) = 3(1-s)^2 s P1 + 3(1-s) s^2 P2 + s^3, per coordinate.
    auto bezier = [](double s, double p1, double p2) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // Derivative of bezier by s, the divisor of the Newton step.
    auto slope = [](double s, double p1, double p2) {
        double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // Newton steps from s = x, then bisection if they do not settle (x(s) is monotonic for x1, x2 in 0..1).
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(s, m_x1, m_x2) - x;
        if (std::abs(error) < 1e-9)
            return bezier(s, m_y1, m_y2);
        double d = slope(s, m_x1, m_x2);
        // A nearly flat x(s) would throw the next step far away; bisection needs no slope.
        if (std::abs(d) < 1e-9)
            break;
        s -= error / d;
        // Outside 0..1 the parameter is off the curve, so Newton's result is dropped.
        if (s < 0 || s > 1)
            break;
    }
    double lo = 0, hi = 1;
    s = x;
    // Each round keeps the half that holds x. Bisection starts over from s = x with the full
    // range, and 60 halvings bound the loop even if the tolerance is not met.
    for (int i = 0; i < 60; ++i) {
        double value = bezier(s, m_x1, m_x2);
        if (std::abs(value - x) < 1e-10)
            break;
        (value < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, m_y1, m_y2);
}

}
