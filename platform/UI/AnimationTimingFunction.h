// platform/UI/AnimationTimingFunction.h
#pragma once
#include <memory>
#include <string>

namespace ui {

// Pacing of an animation: a cubic Bezier curve from (0, 0) to (1, 1) with two control points, mapping the
// fraction of time elapsed to the fraction of the change shown.
class AnimationTimingFunction {
public:
    AnimationTimingFunction(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}
    static std::shared_ptr<AnimationTimingFunction> create(double x1, double y1, double x2, double y2)
    {
        return std::make_shared<AnimationTimingFunction>(x1, y1, x2, y2);
    }
    // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"; empty for any other name.
    static std::shared_ptr<AnimationTimingFunction> named(const std::string& name);
    static std::shared_ptr<AnimationTimingFunction> linear();
    static std::shared_ptr<AnimationTimingFunction> easeIn();
    static std::shared_ptr<AnimationTimingFunction> easeOut();
    static std::shared_ptr<AnimationTimingFunction> easeInEaseOut();
    static std::shared_ptr<AnimationTimingFunction> defaultTiming();   // what implicit animations use

    // Progress for a time fraction in 0..1 (clamped).
    double valueAt(double time) const;
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

private:
    double m_x1, m_y1, m_x2, m_y2;
};

}
