// platform/UI/AnimationEngine.cpp
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationEngine.h>
#include <UI/AnimationList.h>
#include <UI/AnimationRecord.h>
#include <UI/AnimationValue.h>
#include <UI/Transaction.h>
#include <UI/TransactionCompletion.h>
#include <UI/View.h>
#include <UI/ViewAnimation.h>
#include <algorithm>
#include <cmath>
#include <set>

namespace ui {

namespace {
// True while presentation() fills its copy. Setting values on that copy would otherwise count as
// property changes in valueChanged and start implicit animations. It is per thread, so building on
// one thread does not suppress changes made on another.
thread_local bool t_buildingPresentation = false;

// Properties that change smoothly and so animate implicitly.
bool isAnimatableKey(const std::string& key)
{
    // Consulted for layers that no view owns, before actionForKey, so an action for a key outside
    // this set is not used either.
    static const std::set<std::string> keys = {
        "bounds", "position", "zPosition", "anchorPoint", "transform", "opacity", "backgroundColor", "cornerRadius",
        "borderWidth", "borderColor", "contentsRect", "bounds.size", "position.x", "position.y",
        // shape and gradient layers
        "path", "fillColor", "strokeColor", "lineWidth", "strokeStart", "strokeEnd", "miterLimit", "lineDashPhase",
        "colors", "locations", "startPoint", "endPoint",
    };
    return keys.count(key) > 0;
}

std::shared_ptr<Layer> sharedLayer(Layer& layer)
{
    return std::static_pointer_cast<Layer>(layer.weak_from_this().lock());
}

using Callbacks = std::vector<std::function<void()>>;

// Callers pass a list of their own, so a callback that adds or removes animations cannot disturb
// this loop.
void run(Callbacks& callbacks)
{
    for (auto& c : callbacks)
        c();
}

// Marks the record stopped at once but leaves the delegate and the completions to a callback that
// the caller runs when its own changes are done. Callers test `stopped` first, so a record is
// reported once. Exactly one callback is appended, which processDueEvents relies on. The delegate
// is looked up when the callback runs, so one that has gone by then is skipped.
void noteStopped(const std::shared_ptr<AnimationRecord>& record, bool finished, Callbacks& out)
{
    record->stopped = true;
    auto completions = std::move(record->completions);
    auto animation = record->animation;
    out.push_back([animation, finished, completions = std::move(completions)] {
        if (auto delegate = animation->delegate())
            delegate->animationDidStop(animation, finished);
        for (auto& c : completions)
            c->release(finished);
    });
}
}

AnimationEngine& AnimationEngine::shared()
{
    static AnimationEngine* engine = new AnimationEngine();   // lives for the process: layers may outlive statics
    return *engine;
}

void AnimationEngine::install()
{
    // Starts from the hooks already set and replaces two of them, so the others stay in place.
    LayerHooks hooks = Layer::hooks();
    hooks.valueChanged = [](Layer& layer, const std::string& key, const LayerValue& old) {
        shared().valueChanged(layer, key, old);
    };
    hooks.presentation = [](const Layer& layer) { return shared().presentation(layer); };
    Layer::setHooks(std::move(hooks));
}

uint64_t AnimationEngine::generationForNewLayer()
{
    // The exchange lets only the first caller of a generation schedule its close. If the current
    // number is 5, the block closes 5 only; when something else has already moved the engine on to
    // 6, the block does nothing and does not cut 6 short.
    if (!m_generationCloseScheduled.exchange(true)) {
        uint64_t current = m_generation.load();
        // The implicit transaction of this turn ends when the main run loop next runs its performed blocks.
        core::RunLoop::main()->performBlock([current] {
            auto& engine = shared();
            if (engine.m_generation == current)
                engine.closeGeneration();
        });
    }
    return m_generation;
}

void AnimationEngine::closeGeneration()
{
    // Layers that carry the old number now compare lower than the engine, which is what lets
    // valueChanged animate them. Clearing the flag lets the next new layer schedule another close.
    ++m_generation;
    m_generationCloseScheduled = false;
}

void AnimationEngine::track(Layer& layer)
{
    auto shared = sharedLayer(layer);
    if (!shared)
        return;   // not held by a shared_ptr: its animations show, but no timer watches them
    // Each layer is listed once, or its events would be looked at twice. The list holds weak
    // references, so tracking does not keep a layer alive.
    for (auto& w : m_layers)
        if (w.lock() == shared)
            return;
    m_layers.push_back(shared);
}

LayerValue AnimationEngine::valueWithModel(const Layer& layer, const std::string& key, const LayerValue& model,
                                           double now) const
{
    LayerValue value = model;
    for (const auto& record : layer.animationList().records()) {
        if (record->animation->keyPath() != key)
            continue;
        // Animations of one property stack in the order they were added, each taking the result so
        // far as its model. If the first makes an opacity of 1 into 0.4, a basic one with only a
        // from value of 0 then runs from 0 to 0.4 and shows 0.2 halfway. An empty result, outside
        // active time and fill, leaves the value as it was.
        LayerValue v = record->animation->valueAtLocalTime(now - record->begin, value, record->base);
        if (!AnimationValue::isEmpty(v))
            value = v;
    }
    return value;
}

LayerValue AnimationEngine::presentationValue(const Layer& layer, const std::string& key) const
{
    return valueWithModel(layer, key, layer.valueForKey(key), Animation::currentMediaTime());
}

std::shared_ptr<const Layer> AnimationEngine::presentation(const Layer& layer)
{
    const auto& records = layer.animationList().records();
    // With nothing to animate the layer itself is returned, not a snapshot, so the caller also
    // sees later changes. Only a layer not held by a shared_ptr has to be copied here.
    if (records.empty() || t_buildingPresentation) {
        if (auto self = layer.weak_from_this().lock())
            return std::static_pointer_cast<const Layer>(self);
        return layer.copyLayer();
    }
    // One time serves all properties, so the copy shows them at the same moment.
    double now = Animation::currentMediaTime();
    t_buildingPresentation = true;
    auto copy = layer.copyLayer();
    std::set<std::string> done;
    for (const auto& record : records) {
        const std::string& key = record->animation->keyPath();
        // valueWithModel already goes through every record with this key path, so a second record
        // for it would only repeat the work.
        if (!done.insert(key).second)
            continue;
        copy->setValueForKey(key, valueWithModel(layer, key, layer.valueForKey(key), now));
    }
    t_buildingPresentation = false;
    return copy;
}

void AnimationEngine::addAnimation(Layer& layer, const std::shared_ptr<Animation>& animation, const std::string& key)
{
    if (!animation)
        return;
    double now = Animation::currentMediaTime();
    auto record = std::make_shared<AnimationRecord>();
    record->key = key;
    record->animation = animation;
    record->begin = animation->beginTime() > 0 ? animation->beginTime() : now;
    // Taken before a record under the same key is removed, so the new animation can continue from
    // what the replaced one was showing.
    record->base = presentationValue(layer, animation->keyPath());

    Callbacks callbacks;
    auto& records = layer.animationList().records();
    // An empty key replaces nothing, so animations added without a key accumulate side by side.
    if (!key.empty()) {
        auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->key == key; });
        if (it != records.end()) {
            auto replaced = *it;
            records.erase(it);
            if (!replaced->stopped)
                noteStopped(replaced, false, callbacks);
        }
    }
    // Each retain is matched by the release that noteStopped queues. The new holds are taken
    // before the replaced record's callback runs at the end, so a completion shared by both is
    // still held in between.
    record->completions = Transaction::openCompletions();
    for (auto& c : record->completions)
        c->retain();
    records.push_back(record);
    track(layer);
    Layer::noteAnimationChange();
    schedule();
    // Run last, when the new record is listed and the timer set, because a delegate may call back
    // into the engine.
    run(callbacks);
}

// Expects records already taken off their layer. One that ran its course but was kept on the layer
// is already stopped, so its delegate is not told again; the change is still noted, since its fill
// may have been showing.
void AnimationEngine::stopRecords(std::vector<std::shared_ptr<AnimationRecord>> removed)
{
    Callbacks callbacks;
    for (auto& r : removed)
        if (!r->stopped)
            noteStopped(r, false, callbacks);
    if (!removed.empty())
        Layer::noteAnimationChange();
    schedule();
    run(callbacks);
}

void AnimationEngine::removeAnimation(Layer& layer, const std::string& key)
{
    auto& records = layer.animationList().records();
    std::vector<std::shared_ptr<AnimationRecord>> removed;
    for (auto it = records.begin(); it != records.end();) {
        // An empty key matches every animation that was added without one, although
        // animationForKey finds none of them.
        if ((*it)->key == key) {
            removed.push_back(*it);
            it = records.erase(it);
        } else {
            ++it;
        }
    }
    stopRecords(std::move(removed));
}

void AnimationEngine::removeAllAnimations(Layer& layer)
{
    std::vector<std::shared_ptr<AnimationRecord>> removed;
    // The swap empties the layer's list in one step, before any delegate is called.
    removed.swap(layer.animationList().records());
    stopRecords(std::move(removed));
}

std::shared_ptr<Animation> AnimationEngine::animationForKey(const Layer& layer, const std::string& key) const
{
    if (key.empty())
        return {};
    for (const auto& r : layer.animationList().records())
        if (r->key == key)
            return r->animation;
    return {};
}

bool AnimationEngine::hasRunningAnimations() const
{
    for (const auto& w : m_layers)
        if (auto layer = w.lock())
            for (const auto& r : layer->animationList().records())
                if (!r->stopped)
                    return true;
    return false;
}

bool AnimationEngine::hasVisibleRunningAnimations() const
{
    for (const auto& w : m_layers) {
        auto layer = w.lock();
        if (!layer)
            continue;
        const auto& records = layer->animationList().records();
        if (std::none_of(records.begin(), records.end(), [](const auto& r) { return !r->stopped; }))
            continue;
        bool shown = true;
        // A hidden ancestor hides the layer as well, so the walk goes up until it meets one or
        // passes the root.
        for (std::shared_ptr<const Layer> l = layer; l && shown; l = l->superlayer())
            shown = !l->isHidden();
        if (shown)
            return true;
    }
    return false;
}

// Collects what has fallen due, sorts it by time and only then calls out, because a callback may
// change the very lists being walked. If the timer comes late, at 2, for an animation that began
// at 1 and ended at 1.25, both its start and its stop are reported, in that order.
void AnimationEngine::processDueEvents()
{
    double now = Animation::currentMediaTime();
    struct Event {
        double time;
        size_t order;
        std::function<void()> call;
    };
    std::vector<Event> events;
    bool ended = false;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        auto layer = it->lock();
        // Layers that are gone or have no animations left are dropped here; addAnimation lists a
        // layer again when needed.
        if (!layer || layer->animationList().empty()) {
            it = m_layers.erase(it);
            continue;
        }
        auto& records = layer->animationList().records();
        // Walks a copy of the list, since finished records are erased from the original inside the
        // loop.
        for (auto& record : std::vector<std::shared_ptr<AnimationRecord>>(records)) {
            if (!record->started && now >= record->begin) {
                record->started = true;
                auto animation = record->animation;
                events.push_back({record->begin, events.size(), [animation] {
                                      if (auto delegate = animation->delegate())
                                          delegate->animationDidStart(animation);
                                  }});
            }
            if (!record->stopped && now >= record->end()) {
                // Take a finished animation off before its delegate hears of it, so that the delegate can add
                // a successor under the same key.
                if (record->animation->isRemovedOnCompletion())
                    records.erase(std::find(records.begin(), records.end(), record));
                Callbacks stop;
                noteStopped(record, true, stop);
                events.push_back({record->end(), events.size(), std::move(stop.front())});
                ended = true;
            }
        }
        ++it;
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        // Events due at the same time keep the order they were found in, so an animation's start
        // stays ahead of its stop.
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    });
    if (ended)
        Layer::noteAnimationChange();
    // Change notes and list updates are done by now, so callbacks see the finished state.
    for (auto& e : events)
        e.call();
    schedule();
}

// Arms one timer for the earliest begin not yet reported or end not yet reached. With now at 10,
// an end at 10.2 and a begin at 10.5, it fires after 0.2 seconds, and processDueEvents calls here
// again for the next.
void AnimationEngine::schedule()
{
    double now = Animation::currentMediaTime();
    double next = INFINITY;
    for (const auto& w : m_layers) {
        auto layer = w.lock();
        if (!layer)
            continue;
        for (const auto& r : layer->animationList().records()) {
            if (!r->started)
                next = std::min(next, r->begin);
            // An endless animation has no finite end, so once started it needs no timer.
            if (!r->stopped && std::isfinite(r->end()))
                next = std::min(next, r->end());
        }
    }
    if (!std::isfinite(next)) {
        if (m_timer)
            m_timer->invalidate();
        m_timer.reset();
        return;
    }
    // A valid timer already set for this time is kept, which spares a new one on each call that
    // leaves the earliest event unchanged.
    if (m_timer && m_timer->isValid() && m_timerDue == next)
        return;
    if (m_timer)
        m_timer->invalidate();
    m_timerDue = next;
    // A time already past gives a delay of 0 instead of a negative one.
    auto timer = core::Timer::create(std::max(0.0, next - now), false,
                                     [](core::Timer& fired) { shared().timerFired(fired); });
    m_timer = timer;
    core::RunLoop::main()->addTimer(timer);
}

void AnimationEngine::timerFired(core::Timer& fired)
{
    // A one-shot timer is spent once it fires, though it counts as valid until its callback returns: forget it
    // first, so that animations added by the delegates and completions called from here arm a timer of their own
    // (even one due at this very time) instead of counting on this one.
    if (m_timer.get() == &fired)
        m_timer.reset();
    processDueEvents();
}

void AnimationEngine::valueChanged(Layer& layer, const std::string& key, const LayerValue& oldValue)
{
    if (t_buildingPresentation || !core::isMainThread() || Transaction::disableActions())
        return;
    if (layer.animationList().generation() >= m_generation)
        return;   // made in this implicit transaction: nothing is on screen to animate from
    std::shared_ptr<Animation> animation;
    // A layer owned by a view animates only inside a view animation context and only for keys the
    // view allows. Other layers animate by default, using the transaction's settings.
    if (View* view = layer.owningView()) {
        auto context = ViewAnimation::current();
        if (!context || !view->shouldAnimatePropertyWithKey(key))
            return;
        animation = context->animationForKey(key);
    } else {
        if (!isAnimatableKey(key))
            return;
        double duration = Transaction::animationDuration();
        if (auto action = layer.actionForKey(key)) {
            // Works on a copy, so filling in the duration, timing and key path does not alter the
            // layer's action object.
            animation = action->copy();
            if (animation->duration() <= 0)
                animation->setDuration(duration);
        } else {
            // Stops here because an animation would read a duration of 0 as the default 0.25
            // seconds.
            if (duration <= 0)
                return;
            animation = AnimationBasic::create(key);
            animation->setDuration(duration);
        }
        if (!animation->timingFunction()) {
            auto timing = Transaction::animationTimingFunction();
            animation->setTimingFunction(timing ? timing : AnimationTimingFunction::defaultTiming());
        }
    }
    if (!animation)
        return;
    if (animation->keyPath().empty())
        animation->setKeyPath(key);
    // From what is on screen now (the old value under any running animation) to the new model value.
    if (auto basic = std::dynamic_pointer_cast<AnimationBasic>(animation)) {
        // The layer already holds the new value, so the start has to be worked out from the old
        // one. When opacity goes from 1 to 0 the animation runs from 1, or from 0.6 if a running
        // animation shows that. An animation with any end set keeps its own ends.
        if (AnimationValue::isEmpty(basic->fromValue()) && AnimationValue::isEmpty(basic->toValue()) &&
            AnimationValue::isEmpty(basic->byValue()))
            basic->setFromValue(valueWithModel(layer, key, oldValue, Animation::currentMediaTime()));
    }
    // The property name serves as the key, so a further change of the same property replaces this
    // animation instead of stacking on it.
    addAnimation(layer, animation, key);
}

}
