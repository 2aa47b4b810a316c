// platform/UI/ViewAnimation.h
#pragma once
#include <UI/AnimationTimingFunction.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Animation;

// Options of a view animation (the toolkit's bit values).
namespace ViewAnimationOption {
constexpr uint32_t LayoutSubviews = 1 << 0;
constexpr uint32_t AllowUserInteraction = 1 << 1;
constexpr uint32_t BeginFromCurrentState = 1 << 2;
constexpr uint32_t Repeat = 1 << 3;
constexpr uint32_t Autoreverse = 1 << 4;
constexpr uint32_t CurveEaseInOut = 0 << 16;
constexpr uint32_t CurveEaseIn = 1 << 16;
constexpr uint32_t CurveEaseOut = 2 << 16;
constexpr uint32_t CurveLinear = 3 << 16;
}

// The settings of one view animation block while its changes are made: changes of a view's own layer inside
// the block animate with them (see View::animate). Blocks nest; the innermost one applies.
class ViewAnimation {
public:
    struct Spring {
        double dampingRatio = 1;
        double initialVelocity = 0;
    };

    ViewAnimation(double duration, double delay, uint32_t options, std::optional<Spring> spring);

    // Runs `animations` as a view animation block and `completion(finished)` once its animations have stopped
    // (at once when nothing animated; finished is false when one was removed or replaced before its end).
    static void run(double duration, double delay, uint32_t options, std::optional<Spring> spring,
                    const std::function<void()>& animations, std::function<void(bool)> completion);
    static void performWithoutAnimation(const std::function<void()>& block);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // The innermost open block, or empty.
    static const ViewAnimation* current();
    // The animation for one changed property: basic (or spring) with the block's duration, delay and curve.
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;

    // Stiffness and damping (mass 1) of a spring that comes to rest within `duration` at the damping ratio.
    static std::pair<double, double> springConstants(double duration, double dampingRatio);

private:
    double m_duration;
    double m_delay;
    uint32_t m_options;
    std::optional<Spring> m_spring;
    std::shared_ptr<AnimationTimingFunction> m_timing;
};

}
