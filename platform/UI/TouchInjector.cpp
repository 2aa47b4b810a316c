// platform/UI/TouchInjector.cpp
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <UI/Animation.h>
#include <UI/Control.h>
#include <UI/GestureRecognizer.h>
#include <UI/TouchInjector.h>
#include <UI/View.h>
#include <algorithm>

namespace ui {

TouchInjector::TouchInjector(std::shared_ptr<View> root) : m_root(root) {}

// The timers' closures hold a raw pointer to this injector, so steps still pending must be
// invalidated before it goes.
TouchInjector::~TouchInjector()
{
    for (auto& t : m_scheduled)
        t->invalidate();
}

namespace {
// Turns the raw pointer from hit testing into shared ownership, which a touch needs for its weak
// reference. Gives null for a null view or one that no shared_ptr owns.
std::shared_ptr<View> sharedView(View* view)
{
    return view ? std::static_pointer_cast<View>(view->weak_from_this().lock()) : nullptr;
}
}

// Read whenever a touch or event is stamped, so one played step gives its touch and its event the
// same time.
double TouchInjector::eventTime() const
{
    return m_playedAt.value_or(Animation::currentMediaTime());
}

void TouchInjector::down(const Point& point, int finger)
{
    auto root = m_root.lock();
    if (!root)
        return;
    // Ends the earlier touch at its last location and removes it from m_touches, so its view and
    // recognizers hear a complete sequence before the new one starts.
    if (m_touches.count(finger))
        up(finger);   // a finger cannot go down twice
    View* hit = root->hitTest(point);
    auto view = sharedView(hit);
    if (!view)
        return;   // nothing there takes touches
    // Made before the recognizers are gathered because their delegates are asked about this very
    // touch.
    auto touch = std::make_shared<Touch>(finger, point, eventTime(), view);
    // Recognizers of the view and its superviews, innermost first.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // The walk includes the root and stops there, so recognizers on views above the root are not
    // consulted. The list is gathered once, at touch-down; later moves and the lift go to the same
    // recognizers wherever the finger is.
    for (View* v = hit; v; v = v->superviewPointer()) {
        for (const auto& r : v->gestureRecognizers()) {
            auto delegate = r->delegate();
            if (r->isEnabled() && (!delegate || delegate->gestureRecognizerShouldReceiveTouch(*r, *touch)))
                recognizers.push_back(r);
        }
        if (v == root.get())
            break;
    }
    touch->setGestureRecognizers(std::move(recognizers));
    // Must be stored before delivery: deliver builds the event and finds the views to tell from
    // m_touches.
    m_touches[finger] = touch;
    deliver(TouchPhase::Began, {touch});
}

void TouchInjector::move(const Point& point, int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    // The touch is updated first, since handlers read its phase and location from the touch
    // itself.
    it->second->moveTo(point, eventTime(), TouchPhase::Moved);
    deliver(TouchPhase::Moved, {it->second});
}

void TouchInjector::up(int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    it->second->moveTo(it->second->rootLocation(), eventTime(), TouchPhase::Ended);
    deliver(TouchPhase::Ended, {it->second});
}

void TouchInjector::up(const Point& point, int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    // A lift at a new place is heard as Moved and then Ended; at the place the finger already is,
    // only Ended is sent.
    if (it->second->rootLocation() != point)
        move(point, finger);
    // Looks the finger up again, so nothing happens if a handler of the move has already removed
    // the touch.
    up(finger);
}

void TouchInjector::cancelAll()
{
    // Collected in a separate list because deliver erases from m_touches. All touches are marked
    // cancelled before the first handler runs, and they go out in one delivery, in ascending
    // finger order.
    std::vector<std::shared_ptr<Touch>> all;
    for (auto& [finger, touch] : m_touches) {
        touch->moveTo(touch->rootLocation(), eventTime(), TouchPhase::Cancelled);
        all.push_back(touch);
    }
    if (!all.empty())
        deliver(TouchPhase::Cancelled, all);
}

void TouchInjector::deliverToView(TouchPhase phase, const std::shared_ptr<Touch>& touch,
                                  const std::shared_ptr<TouchEvent>& event)
{
    auto view = touch->view();
    if (!view)
        return;
    Point local = touch->locationInView(view.get());
    // Controls get plain points in their own coordinates through their tracking calls and do not
    // receive touchesBegan and its siblings from here. Stationary counts as a move.
    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
        switch (phase) {
        case TouchPhase::Began: control->beginTrackingAt(local); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: control->continueTrackingAt(local); break;
        case TouchPhase::Ended: control->endTrackingAt(local); break;
        case TouchPhase::Cancelled: control->cancelTracking(); break;
        }
        return;
    }
    TouchSet set{touch};
    switch (phase) {
    case TouchPhase::Began: view->touchesBegan(set, event); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: view->touchesMoved(set, event); break;
    case TouchPhase::Ended: view->touchesEnded(set, event); break;
    case TouchPhase::Cancelled: view->touchesCancelled(set, event); break;
    }
}

// Runs in a fixed order: recognizers, views, settling of the recognizers, then forgetting lifted
// touches. Views come second because a recognizer may clear deliversToView while handling the same
// event.
void TouchInjector::deliver(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& changed)
{
    // A snapshot that still includes touches now ending. The view loop walks this copy, so
    // handlers that change m_touches do not disturb it.
    std::vector<std::shared_ptr<Touch>> all;
    for (auto& [finger, touch] : m_touches)
        all.push_back(touch);
    auto event = std::make_shared<TouchEvent>(eventTime(), all);

    // Recognizers first, each with its own share of the changed touches.
    std::vector<std::shared_ptr<GestureRecognizer>> involved;
    // Each recognizer is listed once even if it watches several changed touches: one watching two
    // cancelled fingers gets a single call with both.
    for (const auto& touch : changed)
        for (const auto& r : touch->gestureRecognizers())
            if (std::find(involved.begin(), involved.end(), r) == involved.end())
                involved.push_back(r);
    for (const auto& r : involved) {
        TouchSet mine;
        for (const auto& touch : changed) {
            const auto& list = touch->gestureRecognizers();
            if (std::find(list.begin(), list.end(), r) != list.end())
                mine.push_back(touch);
        }
        // Ends and cancels still reach a finished recognizer; a disabled one is skipped in every
        // phase.
        bool lifting = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
        if (!r->isEnabled() || (!lifting && r->isFinished()))
            continue;   // a finished recognizer only needs to let go of its touches
        switch (phase) {
        case TouchPhase::Began: r->touchesBegan(mine, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: r->touchesMoved(mine, event); break;
        case TouchPhase::Ended: r->touchesEnded(mine, event); break;
        case TouchPhase::Cancelled: r->touchesCancelled(mine, event); break;
        }
    }

    // Then the views: touches a recognizer took are cancelled in their view, once.
    for (const auto& touch : all) {
        bool isChanged = std::find(changed.begin(), changed.end(), touch) != changed.end();
        if (!touch->deliversToView()) {
            // Goes through all touches, not just the changed ones, as a recognizer may take a
            // finger that did not move in this event. The erase succeeds only the first time, so
            // the cancel is sent once; a touch taken during Began was never inserted, and its view
            // hears nothing.
            if (m_viewSawBegin.erase(touch.get()))
                deliverToView(TouchPhase::Cancelled, touch, event);
            continue;
        }
        if (!isChanged)
            continue;
        if (phase == TouchPhase::Began)
            m_viewSawBegin.insert(touch.get());
        deliverToView(phase, touch, event);
    }

    // Settling waits until the views have heard the event, and includes recognizers that were
    // skipped above.
    for (const auto& r : involved)
        r->settleAfterDelivery();
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& touch : changed) {
            // The set holds raw pointers, so the entry must go before the touch can be freed;
            // otherwise a later touch at the same address would seem to have begun in its view.
            m_viewSawBegin.erase(touch.get());
            m_touches.erase(touch->finger());
        }
    }
}

void TouchInjector::play(std::vector<Step> steps)
{
    // Each played touch carries the time it was meant for, as a touch panel stamps its reports: a step that runs
    // late (a busy main thread) does not change the speeds gestures measure.
    const double start = Animation::currentMediaTime();
    for (auto& step : steps) {
        // Copies the step, since the vector is gone by the time a timer fires.
        auto run = [this, step, start] {
            // A step meant for 0.25 s that runs at 0.4 s is still stamped start + 0.25. Negative
            // times count as 0.
            m_playedAt = start + std::max(0.0, step.at);
            switch (step.phase) {
            case TouchPhase::Began: down(step.point, step.finger); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: move(step.point, step.finger); break;
            case TouchPhase::Ended: up(step.point, step.finger); break;
            case TouchPhase::Cancelled: cancelAll(); break;
            }
            // Back to the clock, so direct calls to down, move or up are not stamped with an old
            // step's time.
            m_playedAt.reset();
        };
        // Steps due now run inside this call, so a drag's touch-down has been delivered when play
        // returns.
        if (step.at <= 0)
            run();
        else
            m_scheduled.push_back(core::RunLoop::main()->performAfter(step.at, run));
    }
    // Drops timers that are no longer valid, so the list does not keep growing over many plays.
    m_scheduled.erase(std::remove_if(m_scheduled.begin(), m_scheduled.end(),
                                     [](const auto& t) { return !t->isValid(); }),
                      m_scheduled.end());
}

void TouchInjector::tap(const Point& point, double hold, int finger)
{
    play({{0, TouchPhase::Began, point, finger}, {hold, TouchPhase::Ended, point, finger}});
}

void TouchInjector::press(const Point& point, double seconds, int finger)
{
    tap(point, seconds, finger);
}

void TouchInjector::drag(const Point& from, const Point& to, double seconds, int moves, int finger)
{
    // At least one move, which avoids dividing by zero and makes the loop end at the target.
    moves = std::max(moves, 1);
    std::vector<Step> steps{{0, TouchPhase::Began, from, finger}};
    for (int i = 1; i <= moves; ++i) {
        // From (0, 0) to (100, 0) in 1 s with 4 moves: x is 25, 50, 75, 100 at 0.25, 0.5, 0.75 and
        // 1 s. The lift is queued after the last move, for the same time and place, and so adds no
        // further move.
        double f = static_cast<double>(i) / moves;
        steps.push_back({seconds * f, TouchPhase::Moved, from + (to - from) * f, finger});
    }
    steps.push_back({seconds, TouchPhase::Ended, to, finger});
    play(std::move(steps));
}

}
