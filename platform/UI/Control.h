// platform/UI/Control.h
#pragma once
#include <UI/View.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Control states (bits; Normal is none of them).
namespace ControlState {
constexpr uint32_t Normal = 0;
constexpr uint32_t Highlighted = 1 << 0;
constexpr uint32_t Disabled = 1 << 1;
constexpr uint32_t Selected = 1 << 2;
}

// Control events (bits).
namespace ControlEvent {
constexpr uint32_t TouchDown = 1 << 0;
constexpr uint32_t TouchDownRepeat = 1 << 1;
constexpr uint32_t TouchDragInside = 1 << 2;
constexpr uint32_t TouchDragOutside = 1 << 3;
constexpr uint32_t TouchDragEnter = 1 << 4;
constexpr uint32_t TouchDragExit = 1 << 5;
constexpr uint32_t TouchUpInside = 1 << 6;
constexpr uint32_t TouchUpOutside = 1 << 7;
constexpr uint32_t TouchCancel = 1 << 8;
constexpr uint32_t ValueChanged = 1 << 12;
constexpr uint32_t PrimaryActionTriggered = 1 << 13;
constexpr uint32_t AllTouchEvents = 0x0fff;
constexpr uint32_t AllEvents = 0xffffffff;
}

// A view that turns touches into events sent to targets: tracking a touch highlights it, lifting it inside sends
// touch-up-inside. A target is held weakly: its action is not run once the target has gone.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {});

    uint32_t state() const;
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    // `target` only decides how long the action lives; pass an empty pointer for one that lives with the control.
    void addTarget(std::weak_ptr<void> target, Action action, uint32_t events);
    void addAction(Action action, uint32_t events) { addTarget({}, std::move(action), events); }
    void removeAllTargets() { m_targets.clear(); }
    uint32_t allControlEvents() const;
    void sendActionsForControlEvents(uint32_t events);

    // Tracking, with the touch's location in this control's coordinates (the touch delivery calls these from
    // the touches* entry points).
    virtual bool beginTrackingAt(const Point& point);
    virtual void continueTrackingAt(const Point& point);
    virtual void endTrackingAt(const Point& point);
    virtual void cancelTracking();

protected:
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct TargetAction {
        std::weak_ptr<void> target;
        bool hasTarget = false;
        Action action;
        uint32_t events;
    };
    std::vector<TargetAction> m_targets;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

}
