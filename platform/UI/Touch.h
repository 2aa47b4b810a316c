// platform/UI/Touch.h
#pragma once
#include <Core/Object.h>
#include <UI/Geometry.h>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger on the screen, from touch-down to lift: where it is (in the root view's coordinates, convertible to
// any view's), where it was at the previous event, the view it went down on (found by hit testing) and the
// gesture recognizers that watch it.
class Touch : public core::Object {
public:
    Touch(int finger, const Point& rootLocation, double timestamp, std::weak_ptr<View> view);

    int finger() const { return m_finger; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    std::shared_ptr<View> view() const { return m_view.lock(); }

    // Locations in a view's coordinates; a null view means the root view's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    const Point& rootLocation() const { return m_location; }

    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

    // Set by the touch delivery.
    void moveTo(const Point& rootLocation, double timestamp, TouchPhase phase);
    void setPhase(TouchPhase phase) { m_phase = phase; }
    void setTapCount(int count) { m_tapCount = count; }
    void setGestureRecognizers(std::vector<std::shared_ptr<GestureRecognizer>> recognizers)
    {
        m_recognizers = std::move(recognizers);
    }
    bool deliversToView() const { return m_deliversToView; }
    void setDeliversToView(bool on) { m_deliversToView = on; }

    std::string description() const override;

private:
    int m_finger;
    TouchPhase m_phase = TouchPhase::Began;
    Point m_location;
    Point m_previous;
    double m_timestamp;
    int m_tapCount = 1;
    std::weak_ptr<View> m_view;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    bool m_deliversToView = true;   // false once a recognizer that cancels touches in its view took it
};

// The touches of one delivery: those that changed, and every finger that is down.
class TouchEvent : public core::Object {
public:
    TouchEvent(double timestamp, std::vector<std::shared_ptr<Touch>> allTouches)
        : m_timestamp(timestamp), m_allTouches(std::move(allTouches))
    {
    }
    double timestamp() const { return m_timestamp; }
    const std::vector<std::shared_ptr<Touch>>& allTouches() const { return m_allTouches; }
    std::vector<std::shared_ptr<Touch>> touchesForView(const View* view) const;

private:
    double m_timestamp;
    std::vector<std::shared_ptr<Touch>> m_allTouches;
};

}
