// platform/UI/AnimationRecord.h
#pragma once
#include <UI/Animation.h>
#include <UI/Layer.h>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TransactionCompletion;

// One addition of an animation to a layer: when it begins, the value shown when it was added, whether its
// delegate has heard it start and stop, and the transaction completions waiting for it.
struct AnimationRecord {
    std::string key;
    std::shared_ptr<Animation> animation;
    double begin = 0;
    LayerValue base;
    bool started = false;
    bool stopped = false;
    std::vector<std::shared_ptr<TransactionCompletion>> completions;

    double end() const { return begin + animation->activeDuration(); }
};

}
