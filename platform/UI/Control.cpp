/*
 * Turns a touch's progress into state changes and event masks, and runs the actions registered for
 * them. A touch goes through a begin, any moves, then an end or a cancel; without a begun touch
 * those later calls return early. Each step updates the flags first and sends events after, so an
 * action sees the new state. The state setters report through stateDidChange() and do nothing when
 * the value is the same.
 */
#include <UI/Control.h>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

uint32_t Control::state() const
{
    uint32_t s = ControlState::Normal;
    if (m_highlighted)
        s |= ControlState::Highlighted;
    if (!m_enabled)
        s |= ControlState::Disabled;
    if (m_selected)
        s |= ControlState::Selected;
    return s;
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Cleared before the one stateDidChange() call, so a subclass sees Disabled (2) and not a
    // passing Disabled with Highlighted (3).
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::addTarget(std::weak_ptr<void> target, Action action, uint32_t events)
{
    if (!action || events == 0)
        return;
    // Noted now because later an expired pointer would look the same as one that was empty from
    // the start, whose action must keep running.
    bool hasTarget = !target.expired();
    m_targets.push_back({std::move(target), hasTarget, std::move(action), events});
}

uint32_t Control::allControlEvents() const
{
    uint32_t all = 0;
    for (const auto& t : m_targets)
        all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(uint32_t events)
{
    // Actions may add or remove targets; run over a copy, and hold the control while they run.
    auto self = weak_from_this().lock();
    auto targets = m_targets;
    for (const auto& t : targets) {
        if (!(t.events & events))
            continue;
        if (t.hasTarget) {
            // The strong pointer keeps the target alive until its action returns.
            auto alive = t.target.lock();
            if (!alive)
                continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
    // Touches the control's own list after the actions have run, which is why the control had to
    // be held.
    std::erase_if(m_targets, [](const TargetAction& t) { return t.hasTarget && t.target.expired(); });
}

bool Control::beginTrackingAt(const Point& point)
{
    if (!m_enabled)
        return false;
    m_tracking = true;
    m_touchInside = pointInside(point);
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void Control::continueTrackingAt(const Point& point)
{
    if (!m_tracking)
        return;
    bool inside = pointInside(point);
    bool was = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    // One mask carries the drag and the crossing: moving out sends 8 + 32 = 40, and an action
    // registered for both bits runs once.
    uint32_t events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (inside != was)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::endTrackingAt(const Point& point)
{
    if (!m_tracking)
        return;
    // Cleared before the actions run, so a nested end or cancel from one of them does nothing.
    m_tracking = false;
    m_touchInside = pointInside(point);
    setHighlighted(false);
    sendActionsForControlEvents(m_touchInside ? ControlEvent::TouchUpInside | ControlEvent::PrimaryActionTriggered
                                              : ControlEvent::TouchUpOutside);
}

void Control::cancelTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}
