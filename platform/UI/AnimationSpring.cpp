// platform/UI/AnimationSpring.cpp
#include <UI/AnimationSpring.h>
#include <UI/AnimationValue.h>
#include <cmath>

namespace ui {

// Evaluates a damped spring in closed form at a given time and uses that progress, instead of the
// duration fraction, to blend the two ends of the change.
std::shared_ptr<AnimationSpring> AnimationSpring::create(std::string keyPath)
{
    auto animation = std::make_shared<AnimationSpring>();
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

// Displacement x(t) from rest, starting at 1 with velocity -v0, of m x'' + c x' + k x = 0.
double AnimationSpring::progressAt(double t) const
{
    if (t <= 0)
        return 0;
    double w0 = std::sqrt(m_stiffness / m_mass);
    // Damping ratio: below 1 rings, above 1 creeps. The defaults 1, 100, 10 give w0 = 10 and zeta
    // = 0.5.
    double zeta = m_damping / (2 * std::sqrt(m_stiffness * m_mass));
    double v0 = m_initialVelocity;
    double x;
    // The margin around 1 keeps wd and r2 - r1, which are divisors below, away from zero.
    if (zeta < 1 - 1e-9) {
        double wd = w0 * std::sqrt(1 - zeta * zeta);
        double b = (zeta * w0 - v0) / wd;
        x = std::exp(-zeta * w0 * t) * (std::cos(wd * t) + b * std::sin(wd * t));
    } else if (zeta > 1 + 1e-9) {
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
        double c2 = (-v0 - r1) / (r2 - r1);
        x = (1 - c2) * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    } else {
        x = std::exp(-w0 * t) * (1 + (w0 - v0) * t);
    }
    return 1 - x;
}

double AnimationSpring::settlingDuration() const
{
    const double step = 1.0 / 600;
    double lastOutside = 0;
    // Samples the whole minute rather than stopping at the first value within range, because a
    // ringing spring crosses its rest position and leaves it again.
    for (double t = 0; t < 60; t += step)
        if (std::abs(1 - progressAt(t)) > 0.001)
            lastOutside = t;
    return lastOutside + step;
}

LayerValue AnimationSpring::valueAt(double, double iterationTime, const LayerValue& model, const LayerValue& base) const
{
    auto [a, b] = ends(model, base);
    return AnimationValue::interpolate(a, b, progressAt(iterationTime));
}

}
