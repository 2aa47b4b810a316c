// platform/UI/AnimationDelegate.h
#pragma once
#include <memory>

namespace ui {

class Animation;

// Hears when an animation added to a layer starts (at its begin time) and stops: finished when it ran its whole
// course, not finished when it was removed, replaced under its key or its layer went away first.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(const std::shared_ptr<Animation>& animation) { (void)animation; }
    virtual void animationDidStop(const std::shared_ptr<Animation>& animation, bool finished)
    {
        (void)animation, (void)finished;
    }
};

}
