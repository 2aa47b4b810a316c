// platform/UI/ViewAnimation.cpp
#include <UI/AnimationBasic.h>
#include <UI/AnimationSpring.h>
#include <UI/Transaction.h>
#include <UI/ViewAnimation.h>
#include <cmath>
#include <vector>

namespace ui {

namespace {
// Each thread has its own stack of open blocks. The entries are raw pointers to ViewAnimation
// objects living in run's own frame, so they are valid only between its push and pop. A null entry
// stands for a block that switches animation off.
std::vector<const ViewAnimation*>& contexts()
{
    thread_local std::vector<const ViewAnimation*> stack;
    return stack;
}
// run reads this once at its start, so a change made inside a block affects later calls, not that
// block.
bool g_animationsEnabled = true;
}

ViewAnimation::ViewAnimation(double duration, double delay, uint32_t options, std::optional<Spring> spring)
    : m_duration(duration), m_delay(delay), m_options(options), m_spring(spring)
{
    // The curve is a two-bit number, not two flags: CurveLinear (3 << 16) has the bits of both
    // CurveEaseIn and CurveEaseOut, so the field is masked out and compared whole. CurveEaseInOut
    // is 0 and lands in the default.
    switch (options & (3u << 16)) {
    case ViewAnimationOption::CurveEaseIn: m_timing = AnimationTimingFunction::easeIn(); break;
    case ViewAnimationOption::CurveEaseOut: m_timing = AnimationTimingFunction::easeOut(); break;
    case ViewAnimationOption::CurveLinear: m_timing = AnimationTimingFunction::linear(); break;
    default: m_timing = AnimationTimingFunction::easeInEaseOut(); break;
    }
}

const ViewAnimation* ViewAnimation::current()
{
    auto& stack = contexts();
    return stack.empty() ? nullptr : stack.back();
}

bool ViewAnimation::areAnimationsEnabled() { return g_animationsEnabled; }
void ViewAnimation::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

std::pair<double, double> ViewAnimation::springConstants(double duration, double dampingRatio)
{
    // The envelope e^(-zeta w0 t) falls to 0.1 % by the end of the duration.
    double zeta = std::clamp(dampingRatio, 0.01, 10.0);
    // With duration 0.5 and ratio 1, w0 = 6.908 / 0.5 = 13.82, giving stiffness 190.9 and damping
    // 27.6 for mass 1. The lower limits on both inputs keep the divisor above zero.
    double w0 = std::log(1000.0) / (zeta * std::max(duration, 0.01));
    return {w0 * w0, 2 * zeta * w0};
}

std::shared_ptr<Animation> ViewAnimation::animationForKey(const std::string& key) const
{
    std::shared_ptr<AnimationBasic> animation;
    // A spring shapes its own motion, so the block's curve is used only in the other branch.
    if (m_spring) {
        auto spring = AnimationSpring::create(key);
        auto [stiffness, damping] = springConstants(m_duration, m_spring->dampingRatio);
        spring->setMass(1);
        spring->setStiffness(stiffness);
        spring->setDamping(damping);
        spring->setInitialVelocity(m_spring->initialVelocity);
        animation = spring;
    } else {
        animation = AnimationBasic::create(key);
        animation->setTimingFunction(m_timing);
    }
    animation->setDuration(m_duration);
    if (m_delay > 0) {
        // Begin time is absolute, so the delay counts from the moment this property's animation is
        // made.
        animation->setBeginTime(Animation::currentMediaTime() + m_delay);
        animation->setFillMode(AnimationFillMode::Backwards);   // the old value shows until it starts
    }
    if (m_options & ViewAnimationOption::Repeat)
        animation->setRepeatCount(Animation::kRepeatForever);
    if (m_options & ViewAnimationOption::Autoreverse)
        animation->setAutoreverses(true);
    return animation;
}

void ViewAnimation::run(double duration, double delay, uint32_t options, std::optional<Spring> spring,
                        const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // The transaction opens before the completion is set and commits after the changes, so both
    // belong to it.
    Transaction::begin();
    if (completion)
        Transaction::setCompletionBlockWithFinished(std::move(completion));
    if (!g_animationsEnabled || duration <= 0) {
        Transaction::setDisableActions(true);
        if (animations)
            animations();
    } else {
        ViewAnimation context(duration, delay, options, spring);
        // Layers that are not a view's own animate along with the block's timing.
        Transaction::setAnimationDuration(duration);
        Transaction::setAnimationTimingFunction(context.m_timing);
        contexts().push_back(&context);
        if (animations)
            animations();
        // The pop must come before context goes out of scope, or current() would return a dangling
        // pointer.
        contexts().pop_back();
    }
    Transaction::commit();
}

void ViewAnimation::performWithoutAnimation(const std::function<void()>& block)
{
    // An empty context hides any outer block; disabled actions stop implicit layer animations too.
    Transaction::begin();
    Transaction::setDisableActions(true);
    // With null on top, current() returns null even when outer blocks are still on the stack.
    contexts().push_back(nullptr);
    if (block)
        block();
    contexts().pop_back();
    Transaction::commit();
}

}
