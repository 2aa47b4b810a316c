// platform/UI/TapGestureRecognizer.cpp
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <UI/TapGestureRecognizer.h>
#include <UI/Touch.h>
#include <cmath>

namespace ui {

void TapGestureRecognizer::fail()
{
    if (m_intervalTimer)
        m_intervalTimer->invalidate();
    // Only a pending gesture can fail, so a late call cannot overwrite a recognized one.
    if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != GestureRecognizerState::Possible)
        return;
    // A finger is down again, so the wait for the next tap is over.
    if (m_intervalTimer)
        m_intervalTimer->invalidate();
    // Root coordinates keep a moving or scrolling view from counting as finger movement.
    for (const auto& t : touches)
        m_downAt[t.get()] = t->rootLocation();
    // Fingers may land in separate calls, so the peak count is kept. Too many fail at once; too
    // few can only be judged when all have lifted.
    m_mostTouches = std::max(m_mostTouches, numberOfTouches());
    if (m_mostTouches > static_cast<size_t>(m_touchesRequired))
        fail();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    for (const auto& t : touches) {
        auto it = m_downAt.find(t.get());
        if (it == m_downAt.end())
            continue;
        Point d = t->rootLocation() - it->second;
        if (std::hypot(d.x, d.y) > kAllowableMovement)
            fail();
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesEnded(touches, event);
    for (const auto& t : touches)
        m_downAt.erase(t.get());
    // A tap is complete only when its last finger lifts.
    if (state() != GestureRecognizerState::Possible || numberOfTouches() > 0)
        return;
    if (m_mostTouches != static_cast<size_t>(m_touchesRequired)) {
        fail();
        return;
    }
    // Each tap of a series counts its fingers afresh, while m_taps carries on.
    m_mostTouches = 0;
    if (++m_taps >= m_tapsRequired) {
        setState(GestureRecognizerState::Recognized);
        return;
    }
    // Wait for the next tap.
    std::weak_ptr<GestureRecognizer> weak = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // For a double tap, the first lift gives 1 of 2 and starts this 0.35-second wait. The weak
    // pointer keeps the timer from extending the recognizer's life.
    m_intervalTimer = core::RunLoop::main()->performAfter(kMaximumTapInterval, [weak] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock())) {
            self->fail();
            self->settleAfterDelivery();
        }
    });
}

// Clears the progress of the current attempt; the required taps and touches stay as configured.
void TapGestureRecognizer::reset()
{
    if (m_intervalTimer)
        m_intervalTimer->invalidate();
    m_intervalTimer.reset();
    m_taps = 0;
    m_mostTouches = 0;
    m_downAt.clear();
    GestureRecognizer::reset();
}

}
