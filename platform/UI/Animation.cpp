// platform/UI/Animation.cpp
#include <Core/Clock.h>
#include <UI/Animation.h>
#include <cmath>

namespace ui {

double Animation::currentMediaTime() { return core::Clock::current()->monotonic(); }

// A duration of 2 with autoreverse and a repeat count of 1.5 gives 2 * 2 * 1.5 = 6 seconds. A
// count of zero or less means one iteration.
double Animation::activeDuration() const
{
    double repeats = m_repeatCount > 0 ? m_repeatCount : 1;
    if (std::isinf(repeats))
        return kRepeatForever;
    return effectiveDuration() * (m_autoreverses ? 2 : 1) * repeats;
}

LayerValue Animation::valueAtLocalTime(double localTime, const LayerValue& model, const LayerValue& base) const
{
    double d = effectiveDuration();
    double single = d * (m_autoreverses ? 2 : 1);
    double active = activeDuration();
    double phase;   // seconds into the current iteration (before reversing)
    if (localTime < 0) {
        if (m_fillMode != AnimationFillMode::Backwards && m_fillMode != AnimationFillMode::Both)
            return {};
        phase = 0;
    } else if (localTime >= active) {
        if (m_fillMode != AnimationFillMode::Forwards && m_fillMode != AnimationFillMode::Both)
            return {};
        // Rest where the last iteration ended: its end, or part-way for a fractional repeat count.
        double iterations = active / single;
        // With 2.5 iterations of one second the phase is 0.5. With exactly 3 the remainder is 0,
        // and the phase must be the full iteration, or the value would jump back to the start. The
        // small threshold keeps a rounding excess from counting as a new iteration.
        double part = iterations - std::floor(iterations);
        phase = part > 1e-12 ? part * single : single;
    } else {
        phase = std::fmod(localTime, single);
    }
    double t = phase;
    // The second half runs backwards: with d = 1, phase 1.5 gives t = 0.5. At phase 2 it is 0, so
    // a filled autoreversing run rests at its start value.
    if (m_autoreverses && phase > d)
        t = single - phase;
    double fraction = std::clamp(t / d, 0.0, 1.0);
    double paced = m_timingFunction ? m_timingFunction->valueAt(fraction) : fraction;
    return valueAt(paced, paced * d, model, base);
}

std::string Animation::description() const
{
    return "<Animation " + m_keyPath + " duration " + std::to_string(effectiveDuration()) + ">";
}

}
