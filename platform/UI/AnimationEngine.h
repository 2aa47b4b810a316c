// platform/UI/AnimationEngine.h
#pragma once
#include <UI/Layer.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

class Animation;
struct AnimationRecord;

// Runs the animations of every layer of the process on the Core clock. Values are worked out when a layer is
// drawn (its presentation: the model values with the running animations applied), so nothing ticks per frame;
// the engine only keeps one main-run-loop timer at the next start or end of an animation, where delegates hear
// animationDidStart and animationDidStop(finished) and finished animations are taken off. Under a virtual clock
// all of this happens as the test advances time.
//
// It also makes the implicit animations: a change of an animatable property of a layer that is not a view's own
// animates with the current transaction's settings; a view's own layer animates only inside a view animation
// block (and only the properties its view allows). A layer never animates in the implicit transaction it was
// made in (its first turn of the run loop, or until Transaction::flush / an outermost commit).
// Main thread only.
class AnimationEngine {
public:
    static AnimationEngine& shared();
    // Installs the layer hooks (presentation and implicit animations); done once when layers are first used.
    static void install();

    void addAnimation(Layer& layer, const std::shared_ptr<Animation>& animation, const std::string& key);
    void removeAnimation(Layer& layer, const std::string& key);
    void removeAllAnimations(Layer& layer);
    std::shared_ptr<Animation> animationForKey(const Layer& layer, const std::string& key) const;

    // The layer as shown now, and one property of it.
    std::shared_ptr<const Layer> presentation(const Layer& layer);
    LayerValue presentationValue(const Layer& layer, const std::string& key) const;

    // Whether any layer has an animation that has not stopped.
    bool hasRunningAnimations() const;
    // The same for the layers that can be seen: neither the layer nor one of its superlayers is hidden. (A
    // hidden spinner that runs out its last turn does not change the screen.)
    bool hasVisibleRunningAnimations() const;

    // Generations of the implicit transaction.
    uint64_t generationForNewLayer();
    void closeGeneration();

    // Runs the starts and ends due by now (the timer does this; exposed for the run loop's tests).
    void processDueEvents();

private:
    AnimationEngine() = default;
    void valueChanged(Layer& layer, const std::string& key, const LayerValue& oldValue);
    LayerValue valueWithModel(const Layer& layer, const std::string& key, const LayerValue& model, double now) const;
    void schedule();
    void timerFired(core::Timer& fired);
    void track(Layer& layer);
    void stopRecords(std::vector<std::shared_ptr<AnimationRecord>> records);

    std::vector<std::weak_ptr<Layer>> m_layers;   // layers that have animations
    std::shared_ptr<core::Timer> m_timer;
    double m_timerDue = 0;
    // Layers may be made on any thread, so the generation is shared safely.
    std::atomic<uint64_t> m_generation{1};
    std::atomic<bool> m_generationCloseScheduled{false};
};

}
