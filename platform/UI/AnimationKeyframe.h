// platform/UI/AnimationKeyframe.h
#pragma once
#include <UI/Animation.h>
#include <vector>

namespace ui {

enum class AnimationCalculationMode { Linear, Discrete, Paced, Cubic };

// Steps a property through a list of values. Key times (fractions of the duration) place them; without key
// times they are spread evenly. Linear (and paced, cubic) modes blend between neighbours, each segment paced by
// its entry of `timingFunctions` when given; discrete mode shows value i from key time i until key time i + 1
// (n values take n + 1 key times, the last one 1.0).
class AnimationKeyframe : public Animation {
public:
    static std::shared_ptr<AnimationKeyframe> create(std::string keyPath = {});

    const std::vector<LayerValue>& values() const { return m_values; }
    void setValues(std::vector<LayerValue> values) { m_values = std::move(values); }
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> keyTimes) { m_keyTimes = std::move(keyTimes); }
    const std::vector<std::shared_ptr<AnimationTimingFunction>>& timingFunctions() const { return m_timingFunctions; }
    void setTimingFunctions(std::vector<std::shared_ptr<AnimationTimingFunction>> f) { m_timingFunctions = std::move(f); }
    AnimationCalculationMode calculationMode() const { return m_mode; }
    void setCalculationMode(AnimationCalculationMode mode) { m_mode = mode; }

    std::shared_ptr<Animation> copy() const override { return std::make_shared<AnimationKeyframe>(*this); }

protected:
    LayerValue valueAt(double fraction, double iterationTime, const LayerValue& model,
                       const LayerValue& base) const override;

private:
    std::vector<LayerValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<std::shared_ptr<AnimationTimingFunction>> m_timingFunctions;
    AnimationCalculationMode m_mode = AnimationCalculationMode::Linear;
};

}
