/*
 * Describes a brightness change by a start value, a target, a start time and a duration, and works
 * out the current value from the clock at each read, so no timer runs. setBrightness writes these
 * four fields together under m_mutex, and the readers take the same mutex.
 */
#include <Services/ScreenBrightness.h>
#include <System/DisplayState.h>

#include <Core/Clock.h>
#include <algorithm>
#include <cmath>

namespace services {

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<ScreenBrightness> s_shared;
}

std::shared_ptr<ScreenBrightness> ScreenBrightness::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<ScreenBrightness>();
    return s_shared;
}

void ScreenBrightness::setShared(std::shared_ptr<ScreenBrightness> brightness)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(brightness);
}

// The caller holds m_mutex, which is not recursive, so this must not lock it. From 0.2 to 0.8, a
// read 0.15 s into the 0.3 s gives 0.2 + 0.6 * 0.5 = 0.5.
double ScreenBrightness::valueAt(double monotonic) const
{
    if (m_duration <= 0)
        return m_to;
    double progress = (monotonic - m_start) / m_duration;
    if (progress >= 1)
        return m_to;
    return m_from + (m_to - m_from) * std::max(0.0, progress);
}

double ScreenBrightness::brightness() const
{
    std::lock_guard lock(m_mutex);
    return valueAt(core::Clock::current()->monotonic());
}

double ScreenBrightness::targetBrightness() const
{
    std::lock_guard lock(m_mutex);
    return m_to;
}

bool ScreenBrightness::isAnimating() const
{
    std::lock_guard lock(m_mutex);
    return m_duration > 0 && core::Clock::current()->monotonic() < m_start + m_duration;
}

bool ScreenBrightness::setBrightness(double value, bool animate)
{
    // Tested before the clamp, which would let a NaN through because its comparisons are false.
    if (std::isnan(value))
        return false;
    value = std::clamp(value, 0.0, 1.0);
    double now = core::Clock::current()->monotonic();
    std::lock_guard lock(m_mutex);
    // An animation starts from wherever the screen is now, also in the middle of another one.
    m_from = valueAt(now);
    // Only now may the old target, start and duration be overwritten: valueAt needed them for
    // m_from.
    m_to = value;
    m_start = now;
    m_duration = animate ? kAnimationDuration : 0;
    ++m_changes;
    // Every process sees the watch's brightness through the display state (its target: no animation there).
    sys::DisplayState::shared()->setBrightness(value);
    return true;
}

unsigned ScreenBrightness::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

}
