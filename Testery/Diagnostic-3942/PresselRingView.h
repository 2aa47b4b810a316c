// Testery/Diagnostic-3942/PresselRingView.h
#pragma once
#include <UI/AnimationBasic.h>
#include <UI/AnimationDelegate.h>
#include <UI/Path.h>
#include <UI/ShapeLayer.h>
#include <UI/View.h>
#include <functional>
#include <memory>

// The disc on the current target, whose size and colour follow the force the wearer applies. R (the starting
// radius) is what a ratio of 1 stands for; the disc's radius runs between R × the smaller and R × the larger of
// the starting and ending ratios: it grows with the force when the starting ratio is not above the ending one,
// else it shrinks. The colour moves from the starting to the success colour as the force ratio goes from 0 to 1,
// whatever the size; a timed-out ring keeps its size and shows the failed colour.
class PresselRingView : public ui::View, public ui::AnimationDelegate {
public:
    using Completion = std::function<void()>;
    static constexpr double kClosingDuration = 0.5;

    static std::shared_ptr<PresselRingView> create(const ui::Rect& frame, ui::Point ringCenter,
                                                   float startingCircleRadius, float startingCircleRatio,
                                                   float endingCircleRatio, const ui::Color& ringStartingColor,
                                                   const ui::Color& ringSuccessColor, const ui::Color& ringFailedColor);
    PresselRingView(const ui::Rect& frame, ui::Point ringCenter, float startingCircleRadius, float startingCircleRatio,
                    float endingCircleRatio, const ui::Color& ringStartingColor, const ui::Color& ringSuccessColor,
                    const ui::Color& ringFailedColor);

    // Redraws the disc for a force ratio.
    void updateCircleWithPressureRatio(float ratio);
    // Shrinks the disc to its smallest size over half a second, then calls the completion (once finished).
    void playCircleAnimationWithCompletion(Completion completion);
    // Channel by channel from `from` to `to` at `ratio`, fully opaque.
    static ui::Color colorInterpolationFromColor(const ui::Color& from, const ui::Color& to, float ratio);

    void animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished) override;

    const std::shared_ptr<ui::ShapeLayer>& circle() const { return m_circle; }
    const std::shared_ptr<ui::AnimationBasic>& circlePathAnimation() const { return m_circlePathAnimation; }
    const ui::Path& circlePath() const { return m_circlePath; }
    double circleRadius() const { return m_circleRadius; }
    float pressureRatio() const { return m_pressureRatio; }
    float startingCircleRadius() const { return m_startingCircleRadius; }
    float minimumCircleRatio() const { return m_minimumCircleRatio; }
    float maximumCircleRatio() const { return m_maximumCircleRatio; }
    bool ringShouldGrow() const { return m_ringShouldGrow; }
    ui::Point ringCenter() const { return m_ringCenter; }
    void setRingCenter(ui::Point center) { m_ringCenter = center; }
    bool timedOut() const { return m_timedOut; }
    void setTimedOut(bool timedOut) { m_timedOut = timedOut; }
    const ui::Color& ringStartingColor() const { return m_ringStartingColor; }
    void setRingStartingColor(const ui::Color& color) { m_ringStartingColor = color; }
    const ui::Color& ringSuccessColor() const { return m_ringSuccessColor; }
    void setRingSuccessColor(const ui::Color& color) { m_ringSuccessColor = color; }
    const ui::Color& ringFailedColor() const { return m_ringFailedColor; }
    void setRingFailedColor(const ui::Color& color) { m_ringFailedColor = color; }

private:
    void drawCircle(double radius);
    void paint(const ui::Color& color);

    std::shared_ptr<ui::ShapeLayer> m_circle;
    std::shared_ptr<ui::AnimationBasic> m_circlePathAnimation;
    ui::Path m_circlePath;
    double m_circleRadius = 0;
    Completion m_animationCompletion;
    float m_pressureRatio = 0;
    float m_startingCircleRadius = 0;
    float m_minimumCircleRatio = 0;
    float m_maximumCircleRatio = 0;
    bool m_ringShouldGrow = true;
    ui::Point m_ringCenter;
    bool m_timedOut = false;
    ui::Color m_ringStartingColor, m_ringSuccessColor, m_ringFailedColor;
};
