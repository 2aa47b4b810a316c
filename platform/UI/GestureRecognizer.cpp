// platform/UI/GestureRecognizer.cpp
#include <UI/GestureRecognizer.h>
#include <UI/Touch.h>
#include <UI/View.h>
#include <algorithm>

namespace ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action)
        addAction(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action)
{
    std::weak_ptr<void> none;
    // Tells a target that was never given from one that has died: an expired pointer still differs
    // in ownership from an empty one. Without this, actions added with no target would look
    // expired and be skipped.
    bool hasTarget = target.owner_before(none) || none.owner_before(target);
    m_targets.push_back({std::move(target), hasTarget, std::move(action)});
}

void GestureRecognizer::sendActions()
{
    auto self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());   // actions may drop the view
    // Walks a copy, because an action may add or remove targets; one removed during the round
    // still runs in it.
    for (auto& t : std::vector<TargetAction>(m_targets)) {
        if (t.hasTarget && t.target.expired())
            continue;
        if (t.action)
            t.action(*self);
    }
}

bool GestureRecognizer::isFinished() const
{
    return m_state == GestureRecognizerState::Ended || m_state == GestureRecognizerState::Cancelled ||
           m_state == GestureRecognizerState::Failed;
}

// Recognized and Ended share one value, so going there straight from Possible counts as starting
// and is put to the delegate and the view. Ended after Began is not, so a continuous gesture is
// asked once, when it begins.
void GestureRecognizer::setState(GestureRecognizerState state)
{
    bool starting = state == GestureRecognizerState::Began ||
                    (state == GestureRecognizerState::Recognized && m_state == GestureRecognizerState::Possible);
    if (starting) {
        auto delegate = m_delegate.lock();
        bool allowed = (!delegate || delegate->gestureRecognizerShouldBegin(*this)) &&
                       (!m_view || m_view->gestureRecognizerShouldBegin(*this));
        if (!allowed) {
            // Set directly: a refused gesture runs no actions and leaves the other recognizers
            // alone.
            m_state = GestureRecognizerState::Failed;
            return;
        }
    }
    // Must precede the calls below, since the others and the actions can read state().
    m_state = state;
    if (starting) {
        // The others watching these touches give way; the view's own handling of them is cancelled.
        std::vector<std::shared_ptr<GestureRecognizer>> others;
        // Collected before any is told, and once each, even when another recognizer watches
        // several of these touches.
        for (const auto& touch : m_touches)
            for (const auto& other : touch->gestureRecognizers())
                if (other.get() != this && std::find(others.begin(), others.end(), other) == others.end())
                    others.push_back(other);
        for (auto& other : others)
            other->otherRecognizerBegan(*this);
        if (m_cancelsTouchesInView)
            for (const auto& touch : m_touches)
                touch->setDeliversToView(false);   // the delivery tells the view they were cancelled
    }
    if (state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible)
        sendActions();
}

// Only a recognizer still in Possible gives way; one already under way is left alone. A yes from
// either delegate is enough to keep both.
void GestureRecognizer::otherRecognizerBegan(GestureRecognizer& other)
{
    if (m_state != GestureRecognizerState::Possible)
        return;
    auto mine = m_delegate.lock();
    auto theirs = other.delegate();
    if ((mine && mine->gestureRecognizerShouldRecognizeSimultaneously(*this, other)) ||
        (theirs && theirs->gestureRecognizerShouldRecognizeSimultaneously(other, *this)))
        return;
    m_state = GestureRecognizerState::Failed;
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // Cancelling comes before the touches are cleared, so the actions can still ask for the
        // gesture's location.
        if (isActive())
            setState(GestureRecognizerState::Cancelled);
        m_touches.clear();
        reset();
    }
}

// A touch already tracked is skipped, as a duplicate would weigh twice in the centroid.
void GestureRecognizer::track(const TouchSet& touches)
{
    for (const auto& t : touches)
        if (std::find(m_touches.begin(), m_touches.end(), t) == m_touches.end())
            m_touches.push_back(t);
}

void GestureRecognizer::untrack(const TouchSet& touches)
{
    // Has to run before the removal, or the location of the last finger would be lost.
    noteTouchesMoved();
    for (const auto& t : touches)
        m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), t), m_touches.end());
}

// Averages the tracked touches: (0, 0) and (10, 20) give (5, 10). With none left, the remembered
// centroid is converted from root coordinates, so an action run after the fingers lift still gets
// a place.
Point GestureRecognizer::locationInView(const View* view) const
{
    if (m_touches.empty())
        return view ? view->convertPointFromView(m_lastCentroid, nullptr) : m_lastCentroid;
    Point sum;
    for (const auto& t : m_touches)
        sum = sum + t->locationInView(view);
    return sum * (1.0 / static_cast<double>(m_touches.size()));
}

void GestureRecognizer::noteTouchesMoved()
{
    // With no touches the old centroid stays; it is the value locationInView falls back on.
    if (!m_touches.empty())
        m_lastCentroid = locationInView(nullptr);
}

// An index past the tracked touches gives (0, 0).
Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const
{
    return index < m_touches.size() ? m_touches[index]->locationInView(view) : Point{};
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>&)
{
    track(touches);
    noteTouchesMoved();
}
void GestureRecognizer::touchesMoved(const TouchSet&, const std::shared_ptr<TouchEvent>&) { noteTouchesMoved(); }
void GestureRecognizer::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>&) { untrack(touches); }

// A gesture in progress is cancelled and its actions run; one still in Possible fails silently,
// and a finished one keeps its state.
void GestureRecognizer::touchesCancelled(const TouchSet& touches, const std::shared_ptr<TouchEvent>&)
{
    untrack(touches);
    if (isActive())
        setState(GestureRecognizerState::Cancelled);
    else if (m_state == GestureRecognizerState::Possible)
        m_state = GestureRecognizerState::Failed;
}

void GestureRecognizer::reset() { m_state = GestureRecognizerState::Possible; }

// Waits for the last tracked touch, so fingers still down from a finished gesture cannot start a
// new one.
void GestureRecognizer::settleAfterDelivery()
{
    if (isFinished() && m_touches.empty())
        reset();
}

}
