/*
 * Draws a filled disc on a shape layer and redraws it for a force ratio. Creation sorts the two
 * size ratios and remembers the direction; an update then picks the colour, stores the ratio used
 * for the size and draws. Setting the timed-out flag shows nothing until the next update. Closing
 * draws the smallest disc, animates the path and calls back once the animation has finished.
 */
#include <Testery/Diagnostic-3942/PresselRingView.h>

#include <algorithm>
#include <numbers>

std::shared_ptr<PresselRingView> PresselRingView::create(const ui::Rect& frame, ui::Point ringCenter,
                                                         float startingCircleRadius, float startingCircleRatio,
                                                         float endingCircleRatio, const ui::Color& ringStartingColor,
                                                         const ui::Color& ringSuccessColor,
                                                         const ui::Color& ringFailedColor)
{
    return std::make_shared<PresselRingView>(frame, ringCenter, startingCircleRadius, startingCircleRatio,
                                             endingCircleRatio, ringStartingColor, ringSuccessColor, ringFailedColor);
}

PresselRingView::PresselRingView(const ui::Rect& frame, ui::Point ringCenter, float startingCircleRadius,
                                 float startingCircleRatio, float endingCircleRatio,
                                 const ui::Color& ringStartingColor, const ui::Color& ringSuccessColor,
                                 const ui::Color& ringFailedColor)
    : ui::View(frame, ui::ShapeLayer::create())
    , m_circle(layerAs<ui::ShapeLayer>())
    , m_startingCircleRadius(startingCircleRadius)
    , m_minimumCircleRatio(std::min(startingCircleRatio, endingCircleRatio))
    , m_maximumCircleRatio(std::max(startingCircleRatio, endingCircleRatio))
    , m_ringShouldGrow(startingCircleRatio <= endingCircleRatio)
    , m_ringCenter(ringCenter)
    , m_ringStartingColor(ringStartingColor)
    , m_ringSuccessColor(ringSuccessColor)
    , m_ringFailedColor(ringFailedColor)
{
    setBackgroundColor(ui::Color::clearColor());
    // Both directions begin at the smaller radius: with a radius of 100 and ratios 1.0 and 0.3 the
    // first disc is 30.
    drawCircle(static_cast<double>(m_startingCircleRadius) * m_minimumCircleRatio);
    paint(m_ringStartingColor);
}

void PresselRingView::drawCircle(double radius)
{
    // The centre is read here, so a moved centre shows from the next drawing on.
    m_circleRadius = radius;
    m_circlePath = ui::Path::arc(m_ringCenter, radius, 0, 2 * std::numbers::pi, true);
    m_circle->setPath(m_circlePath);
}

void PresselRingView::paint(const ui::Color& color)
{
    m_circle->setStrokeColor(color);
    m_circle->setFillColor(color);
}

void PresselRingView::updateCircleWithPressureRatio(float ratio)
{
    if (m_timedOut) {
        // The stored ratio is left alone, which keeps the disc at its last size.
        paint(colorInterpolationFromColor(m_ringStartingColor, m_ringFailedColor, 1.0f));
    } else {
        // NaN counts as no pressure.
        float clamped = ratio >= 0 ? std::min(ratio, 1.0f) : 0.0f;
        paint(colorInterpolationFromColor(m_ringStartingColor, m_ringSuccessColor, clamped));
        m_pressureRatio = std::min(clamped, m_maximumCircleRatio);
    }
    // With ratios from 0.3 to 1.0 and a radius of 100, a force ratio of 0.5 draws 50, and 0.1 is
    // raised to 30. When shrinking, 0.9 leaves 0.1, also raised to 30.
    float factor = m_ringShouldGrow ? m_pressureRatio : m_maximumCircleRatio - m_pressureRatio;
    factor = std::max(factor, m_minimumCircleRatio);
    drawCircle(static_cast<double>(m_startingCircleRadius) * factor);
}

ui::Color PresselRingView::colorInterpolationFromColor(const ui::Color& from, const ui::Color& to, float ratio)
{
    double t = ratio;
    return {(1 - t) * from.red + t * to.red, (1 - t) * from.green + t * to.green, (1 - t) * from.blue + t * to.blue,
            1.0};
}

void PresselRingView::playCircleAnimationWithCompletion(Completion completion)
{
    m_animationCompletion = std::move(completion);
    // The layer gets its final path first, so it stays small once the animation is gone.
    drawCircle(static_cast<double>(m_startingCircleRadius) * m_minimumCircleRatio);
    m_circlePathAnimation = ui::AnimationBasic::create("path");
    m_circlePathAnimation->setDuration(kClosingDuration);
    // shared_from_this needs the view to be owned by a shared_ptr, as create makes it.
    m_circlePathAnimation->setDelegate(std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this()));
    m_circle->addAnimation(m_circlePathAnimation);
}

void PresselRingView::animationDidStop(const std::shared_ptr<ui::Animation>&, bool finished)
{
    if (finished && m_animationCompletion) {
        // Calling a copy keeps the function alive even if it starts another closing and replaces
        // the member.
        auto completion = m_animationCompletion;
        completion();
    }
}
