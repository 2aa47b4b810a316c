// platform/UI/PanGestureRecognizer.h
#pragma once
#include <UI/GestureRecognizer.h>
#include <deque>
#include <limits>
#include <memory>

namespace ui {

// Which movements start a pan.
enum class PanAxes { Both, Horizontal, Vertical };

// A continuous gesture: between the minimum and maximum number of fingers move their centroid more than the
// hysteresis (10 points by default) from where they went down; it then begins, changes with every move and ends
// when the fingers lift. Translation is the centroid's movement since touch-down (kept continuous when fingers
// join or leave); velocity is measured over the last tenth of a second of moves, in points per second.
// With an axis limit, a first movement mostly along the other axis makes it fail.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kDefaultHysteresis = 10;
    static constexpr double kVelocityWindow = 0.1;

    explicit PanGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}
    static std::shared_ptr<PanGestureRecognizer> create(Action action = {})
    {
        return std::make_shared<PanGestureRecognizer>(std::move(action));
    }

    size_t minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(size_t n) { m_minimumTouches = n > 0 ? n : 1; }
    size_t maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(size_t n) { m_maximumTouches = n; }
    double hysteresis() const { return m_hysteresis; }
    void setHysteresis(double points) { m_hysteresis = points >= 0 ? points : 0; }
    PanAxes allowedAxes() const { return m_axes; }
    void setAllowedAxes(PanAxes axes) { m_axes = axes; }

    Point translationInView(const View* view) const;
    void setTranslation(const Point& translation, const View* view);
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void reset() override;

private:
    struct Sample {
        double time;
        Point location;   // root coordinates
    };
    void sample(double time);
    void shiftOrigin(const Point& before);
    Point m_origin;   // root coordinates; translation = centroid - origin
    std::deque<Sample> m_samples;
    size_t m_minimumTouches = 1;
    size_t m_maximumTouches = std::numeric_limits<size_t>::max();
    double m_hysteresis = kDefaultHysteresis;
    PanAxes m_axes = PanAxes::Both;
};

}
