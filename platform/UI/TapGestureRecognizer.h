// platform/UI/TapGestureRecognizer.h
#pragma once
#include <UI/GestureRecognizer.h>
#include <memory>
#include <unordered_map>

namespace core {
class Timer;
}

namespace ui {

// A discrete gesture: the required number of fingers go down and lift without moving more than
// kAllowableMovement points, the required number of times, each tap following the last within
// kMaximumTapInterval seconds. Recognized when the last tap lifts.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;

    explicit TapGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}
    static std::shared_ptr<TapGestureRecognizer> create(Action action = {})
    {
        return std::make_shared<TapGestureRecognizer>(std::move(action));
    }

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = taps > 0 ? taps : 1; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches > 0 ? touches : 1; }

    void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void reset() override;

private:
    void fail();
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_taps = 0;
    size_t m_mostTouches = 0;
    std::unordered_map<const Touch*, Point> m_downAt;
    std::shared_ptr<core::Timer> m_intervalTimer;
};

}
