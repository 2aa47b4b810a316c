// platform/UI/LongPressGestureRecognizer.h
#pragma once
#include <UI/GestureRecognizer.h>
#include <memory>
#include <unordered_map>

namespace core {
class Timer;
}

namespace ui {

// A continuous gesture: the required fingers stay down, within `allowableMovement` points of where they went
// down, for `minimumPressDuration` seconds (0: it begins at touch-down). Then it has begun; moves change it;
// lifting ends it. Lifting or moving too far before that makes it fail.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kDefaultMinimumPressDuration = 0.5;

    explicit LongPressGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {})
    {
        return std::make_shared<LongPressGestureRecognizer>(std::move(action));
    }

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds > 0 ? seconds : 0; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches > 0 ? touches : 1; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

    void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void reset() override;

private:
    void fail();
    void pressLongEnough();
    double m_minimumPressDuration = kDefaultMinimumPressDuration;
    int m_touchesRequired = 1;
    double m_allowableMovement = 10;
    std::unordered_map<const Touch*, Point> m_downAt;
    std::shared_ptr<core::Timer> m_timer;
};

}
