// platform/UI/Animation.h
#pragma once
#include <Core/Object.h>
#include <UI/AnimationDelegate.h>
#include <UI/AnimationTimingFunction.h>
#include <UI/Layer.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// What an animation shows outside its active time: before its begin time (backwards) and after its end
// (forwards). "Removed" shows nothing outside it.
enum class AnimationFillMode { Removed, Forwards, Backwards, Both };

// An animation of one layer property (its key path, such as "opacity" or "strokeEnd"), run by adding it to a
// layer under a key. Timing: it begins at `beginTime` (a media time, see currentMediaTime; 0 means when it is
// added), each iteration lasts `duration` seconds (0 means 0.25), paced by the timing function, and it runs
// `repeatCount` iterations (0 means one; kRepeatForever never ends), each followed by its reverse when
// `autoreverses`. When it ends it is taken off the layer unless `removedOnCompletion` is false. The delegate
// hears when it starts and stops. One animation object may be added to several layers; each addition runs on
// its own.
class Animation : public core::Object {
public:
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();
    static constexpr double kDefaultDuration = 0.25;

    // The clock animations run on: the monotonic time of the Core clock, in seconds.
    static double currentMediaTime();

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double beginTime) { m_beginTime = beginTime; }
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool on) { m_autoreverses = on; }
    AnimationFillMode fillMode() const { return m_fillMode; }
    void setFillMode(AnimationFillMode mode) { m_fillMode = mode; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    const std::shared_ptr<AnimationTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<AnimationTimingFunction> f) { m_timingFunction = std::move(f); }
    std::shared_ptr<AnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AnimationDelegate> delegate) { m_delegate = std::move(delegate); }

    double effectiveDuration() const { return m_duration > 0 ? m_duration : kDefaultDuration; }
    // Length of the whole run from the begin time (infinite when repeating forever).
    double activeDuration() const;

    // The value at a local time from the begin time, or empty when the animation shows nothing then (outside
    // its active time and fill). `model` is the layer's own value; `base` the value shown when it was added.
    LayerValue valueAtLocalTime(double localTime, const LayerValue& model, const LayerValue& base) const;

    virtual std::shared_ptr<Animation> copy() const = 0;
    std::string description() const override;

protected:
    Animation() = default;
    Animation(const Animation&) = default;
    // The value at progress `fraction` (after the timing function) of an iteration; `iterationTime` is the
    // seconds into the iteration (springs run on real time).
    virtual LayerValue valueAt(double fraction, double iterationTime, const LayerValue& model,
                               const LayerValue& base) const = 0;

private:
    std::string m_keyPath;
    double m_duration = 0;
    double m_beginTime = 0;
    double m_repeatCount = 0;
    bool m_autoreverses = false;
    AnimationFillMode m_fillMode = AnimationFillMode::Removed;
    bool m_removedOnCompletion = true;
    std::shared_ptr<AnimationTimingFunction> m_timingFunction;
    std::weak_ptr<AnimationDelegate> m_delegate;
};

}
