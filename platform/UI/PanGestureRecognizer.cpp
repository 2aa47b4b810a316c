// platform/UI/PanGestureRecognizer.cpp
#include <UI/PanGestureRecognizer.h>
#include <UI/Touch.h>
#include <UI/View.h>
#include <cmath>

namespace ui {

namespace {
Point toView(const Point& root, const View* view) { return view ? view->convertPointFromView(root, nullptr) : root; }
Point toRoot(const Point& p, const View* view) { return view ? view->convertPointToView(p, nullptr) : p; }
}

// Both points are converted before they are subtracted, so the view's offset cancels out while its
// scale still counts.
Point PanGestureRecognizer::translationInView(const View* view) const
{
    return toView(locationInView(nullptr), view) - toView(m_origin, view);
}

void PanGestureRecognizer::setTranslation(const Point& translation, const View* view)
{
    // Solves translation = centroid - origin for the origin, in the view's coordinates, and stores
    // it in root ones. Clearing the samples below makes the velocity zero until two new ones have
    // arrived.
    m_origin = toRoot(toView(locationInView(nullptr), view) - translation, view);
    m_samples.clear();
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& last = m_samples.back();
    const Sample* first = &m_samples.front();
    for (const auto& s : m_samples)
        if (last.time - s.time <= kVelocityWindow + 1e-9) {
            first = &s;
            break;
        }
    if (first == &last)
        first = &m_samples[m_samples.size() - 2];
    double dt = last.time - first->time;
    if (dt <= 0)
        return {};
    Point a = toView(first->location, view), b = toView(last.location, view);
    return {(b.x - a.x) / dt, (b.y - a.y) / dt};
}

void PanGestureRecognizer::sample(double time)
{
    m_samples.push_back({time, locationInView(nullptr)});
    // Looks at the second sample, not the first, so one sample older than the window may stay at
    // the front and at least two are kept.
    while (m_samples.size() > 2 && time - m_samples[1].time > kVelocityWindow)
        m_samples.pop_front();
}

// Fingers joined or left: move the origin with the centroid so that the translation does not jump.
void PanGestureRecognizer::shiftOrigin(const Point& before)
{
    if (numberOfTouches() == 0)
        return;
    Point after = locationInView(nullptr);
    // With the origin at x = 80 and a finger at 100, a second finger at 200 moves the centroid to
    // 150; the origin becomes 130 and the translation stays 20. Old samples must go, or this jump
    // would count as speed.
    m_origin = m_origin + (after - before);
    m_samples.clear();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    // Read before the base class handles the touches, so that both describe the fingers that were
    // already down.
    bool first = numberOfTouches() == 0;
    Point before = locationInView(nullptr);
    GestureRecognizer::touchesBegan(touches, event);
    if (first && state() == GestureRecognizerState::Possible) {
        m_origin = locationInView(nullptr);
        m_samples.clear();
        sample(event ? event->timestamp() : 0);
    } else {
        shiftOrigin(before);
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    GestureRecognizer::touchesMoved(touches, event);
    sample(event ? event->timestamp() : 0);
    if (isActive()) {
        setState(GestureRecognizerState::Changed);
        return;
    }
    if (state() != GestureRecognizerState::Possible)
        return;
    size_t n = numberOfTouches();
    if (n < m_minimumTouches || n > m_maximumTouches)
        return;
    Point d = locationInView(nullptr) - m_origin;
    double along = m_axes == PanAxes::Horizontal ? std::abs(d.x) : m_axes == PanAxes::Vertical ? std::abs(d.y)
                                                                                                : std::hypot(d.x, d.y);
    double across = m_axes == PanAxes::Horizontal ? std::abs(d.y) : m_axes == PanAxes::Vertical ? std::abs(d.x) : 0;
    // With a horizontal limit and a hysteresis of 10, a move of (4, 12) fails, (12, 11) begins and
    // (0, 8) waits for more. Without a limit, across is 0 and this test cannot fail the gesture.
    if (across > m_hysteresis && across > along) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (along > m_hysteresis)
        setState(GestureRecognizerState::Began);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    Point before = locationInView(nullptr);
    // Counted before the base class handles the lift; the comparison keeps the unsigned
    // subtraction from wrapping below zero.
    size_t remaining = numberOfTouches() >= touches.size() ? numberOfTouches() - touches.size() : 0;
    if (isActive() && remaining < m_minimumTouches) {
        // Ends with the last location and the velocity of the moves before the lift.
        setState(GestureRecognizerState::Ended);
        GestureRecognizer::touchesEnded(touches, event);
        return;
    }
    GestureRecognizer::touchesEnded(touches, event);
    if (remaining == 0) {
        if (state() == GestureRecognizerState::Possible)
            setState(GestureRecognizerState::Failed);
        return;
    }
    shiftOrigin(before);
}

void PanGestureRecognizer::reset()
{
    m_samples.clear();
    m_origin = {};
    GestureRecognizer::reset();
}

}
