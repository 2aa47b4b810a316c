// platform/Services/ScreenBrightness.h
#pragma once
#include <memory>
#include <mutex>

namespace services {

// The brightness of the main screen, from 0 (darkest) to 1 (brightest). Values outside that range are held
// to it and a value that is not a number is ignored. An animated change moves the brightness evenly to its
// target over kAnimationDuration seconds of the installed clock; reading it mid-way gives the value reached.
class ScreenBrightness {
public:
    static constexpr double kDefaultBrightness = 0.5;
    static constexpr double kAnimationDuration = 0.3;

    static std::shared_ptr<ScreenBrightness> shared();
    static void setShared(std::shared_ptr<ScreenBrightness> brightness);   // test seam; empty = a new one

    double brightness() const;         // now (mid-animation: the value reached)
    double targetBrightness() const;   // where it is going (its value when not animating)
    bool isAnimating() const;
    // Answers NO when the value was ignored.
    bool setBrightness(double value, bool animate);
    unsigned changeCount() const;   // accepted changes, for tests

private:
    double valueAt(double monotonic) const;

    mutable std::mutex m_mutex;
    double m_from = kDefaultBrightness;
    double m_to = kDefaultBrightness;
    double m_start = 0;      // monotonic start of the animation
    double m_duration = 0;   // 0: not animating
    unsigned m_changes = 0;
};

}
