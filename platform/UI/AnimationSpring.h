// platform/UI/AnimationSpring.h
#pragma once
#include <UI/AnimationBasic.h>

namespace ui {

// A basic animation whose progress follows a damped spring released from the start value toward the end value:
// mass, stiffness and damping set its motion, the initial velocity (in whole changes per second, positive toward
// the end) its push. The spring runs on real time; `duration` only cuts it off (settlingDuration says when it
// comes to rest). The timing function, when set, warps the time the spring sees.
class AnimationSpring : public AnimationBasic {
public:
    static std::shared_ptr<AnimationSpring> create(std::string keyPath = {});

    double mass() const { return m_mass; }
    void setMass(double mass) { m_mass = mass > 0 ? mass : 1; }
    double stiffness() const { return m_stiffness; }
    void setStiffness(double stiffness) { m_stiffness = stiffness > 0 ? stiffness : 100; }
    double damping() const { return m_damping; }
    void setDamping(double damping) { m_damping = damping >= 0 ? damping : 10; }
    double initialVelocity() const { return m_initialVelocity; }
    void setInitialVelocity(double velocity) { m_initialVelocity = velocity; }

    // Fraction of the change made after t seconds (1 at rest; may pass 1 when the spring overshoots).
    double progressAt(double t) const;
    // Seconds until the spring stays within 0.1 % of its rest position.
    double settlingDuration() const;

    std::shared_ptr<Animation> copy() const override { return std::make_shared<AnimationSpring>(*this); }

protected:
    LayerValue valueAt(double fraction, double iterationTime, const LayerValue& model,
                       const LayerValue& base) const override;

private:
    double m_mass = 1;
    double m_stiffness = 100;
    double m_damping = 10;
    double m_initialVelocity = 0;
};

}
