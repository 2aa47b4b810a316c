// platform/UI/AnimationKeyframe.cpp
#include <UI/AnimationKeyframe.h>
#include <UI/AnimationValue.h>
#include <algorithm>

namespace ui {

// Works out which value a keyframe list shows at a fraction of the duration: it settles the key
// times first, then either holds one value (discrete) or blends the two neighbours of the
// fraction.
std::shared_ptr<AnimationKeyframe> AnimationKeyframe::create(std::string keyPath)
{
    auto animation = std::make_shared<AnimationKeyframe>();
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

LayerValue AnimationKeyframe::valueAt(double fraction, double, const LayerValue& model, const LayerValue&) const
{
    size_t n = m_values.size();
    if (n == 0)
        return model;
    if (n == 1)
        return m_values[0];
    bool discrete = m_mode == AnimationCalculationMode::Discrete;
    // Discrete values each fill an interval, so three values spread evenly get the times 0, 1/3,
    // 2/3 and 1.
    size_t wanted = discrete ? n + 1 : n;
    std::vector<double> times = m_keyTimes;
    if (times.size() != wanted) {
        // Missing or malformed key times: spread evenly.
        times.resize(wanted);
        for (size_t i = 0; i < wanted; ++i)
            times[i] = static_cast<double>(i) / static_cast<double>(wanted - 1);
    }
    if (discrete) {
        if (fraction >= 1)
            return m_values[n - 1];
        size_t i = 0;
        while (i + 1 < n && times[i + 1] <= fraction)
            ++i;
        return m_values[i];
    }
    if (fraction <= times[0])
        return m_values[0];
    if (fraction >= times[n - 1])
        return m_values[n - 1];
    size_t i = 0;
    // Stopping at i = n - 2 keeps i + 1 a valid index. With times 0, 0.25, 1 a fraction of 0.625
    // gives i = 1 and a local fraction of 0.375 / 0.75 = 0.5.
    while (i + 2 < n && times[i + 1] <= fraction)
        ++i;
    double span = times[i + 1] - times[i];
    double local = span > 0 ? (fraction - times[i]) / span : 1;
    if (i < m_timingFunctions.size() && m_timingFunctions[i])
        local = m_timingFunctions[i]->valueAt(local);
    return AnimationValue::interpolate(m_values[i], m_values[i + 1], local);
}

}
