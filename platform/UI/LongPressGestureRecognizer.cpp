// platform/UI/LongPressGestureRecognizer.cpp
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <UI/LongPressGestureRecognizer.h>
#include <UI/Touch.h>
#include <cmath>

namespace ui {

// Stopping the timer keeps a pending press from firing later. The state changes only from
// Possible, so a gesture that has begun or ended is left as it is.
void LongPressGestureRecognizer::fail()
{
    if (m_timer)
        m_timer->invalidate();
    if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

// The state and the finger count are checked again because both may have changed while the timer
// ran.
void LongPressGestureRecognizer::pressLongEnough()
{
    if (state() == GestureRecognizerState::Possible && numberOfTouches() == static_cast<size_t>(m_touchesRequired))
        setState(GestureRecognizerState::Began);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != GestureRecognizerState::Possible)
        return;
    for (const auto& t : touches)
        m_downAt[t.get()] = t->rootLocation();
    if (numberOfTouches() > static_cast<size_t>(m_touchesRequired)) {
        fail();
        return;
    }
    if (numberOfTouches() < static_cast<size_t>(m_touchesRequired))
        return;
    if (m_minimumPressDuration <= 0) {
        pressLongEnough();
        return;
    }
    if (m_timer)
        m_timer->invalidate();
    // The timer holds only a weak reference, so a pending press does not keep the recognizer
    // alive; if it is gone, the callback does nothing.
    std::weak_ptr<GestureRecognizer> weak = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    m_timer = core::RunLoop::main()->performAfter(m_minimumPressDuration, [weak] {
        if (auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock()))
            self->pressLongEnough();
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    if (isActive()) {
        setState(GestureRecognizerState::Changed);
        return;
    }
    for (const auto& t : touches) {
        auto it = m_downAt.find(t.get());
        if (it == m_downAt.end())
            continue;
        // The distance is from where the finger went down, not from its last position. With the
        // default of 10, a move of (6, 8) is exactly 10 and passes, while (6, 9) fails.
        Point d = t->rootLocation() - it->second;
        if (std::hypot(d.x, d.y) > m_allowableMovement)
            fail();
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    // Read before the base class handles the touches, so the choice below rests on the state at
    // the moment of lifting.
    bool active = isActive();
    GestureRecognizer::touchesEnded(touches, event);
    for (const auto& t : touches)
        m_downAt.erase(t.get());
    if (active)
        setState(GestureRecognizerState::Ended);   // lifting any required finger ends the press
    else
        fail();
}

void LongPressGestureRecognizer::reset()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    m_downAt.clear();
    GestureRecognizer::reset();
}

}
