// platform/UI/AnimationBasic.h
#pragma once
#include <UI/Animation.h>

namespace ui {

// Moves a property between two values. With from and to: from -> to; from and by: from -> from + by; by and to:
// to - by -> to; only from: from -> the layer's value; only to: the value shown when added -> to; only by: that
// value -> that value + by; none: the value shown when added -> the layer's value.
class AnimationBasic : public Animation {
public:
    static std::shared_ptr<AnimationBasic> create(std::string keyPath = {});

    const LayerValue& fromValue() const { return m_from; }
    void setFromValue(LayerValue v) { m_from = std::move(v); }
    const LayerValue& toValue() const { return m_to; }
    void setToValue(LayerValue v) { m_to = std::move(v); }
    const LayerValue& byValue() const { return m_by; }
    void setByValue(LayerValue v) { m_by = std::move(v); }

    std::shared_ptr<Animation> copy() const override { return std::make_shared<AnimationBasic>(*this); }

protected:
    LayerValue valueAt(double fraction, double iterationTime, const LayerValue& model,
                       const LayerValue& base) const override;
    // The two ends, resolved against the layer's value and the value shown when added.
    std::pair<LayerValue, LayerValue> ends(const LayerValue& model, const LayerValue& base) const;

private:
    LayerValue m_from, m_to, m_by;
};

}
