/*
 * Shows a progress ring by stacking layers: a base circle, a gradient seen only through the arc
 * mask, optional segment ticks, an indicator dot and an icon. A fill value is clamped and then
 * becomes the mask's stroke end, or its stroke start for the unfull variant, inside a transaction
 * that sets the timing. Ticks and dots are created on first use, so setters check for them and
 * later creation copies the stored state. Changes to radius, fill or indicator also refresh the
 * dot, whose place depends on the radius and its own percentage.
 */
#include <Testery/Diagnostic-3983/DAArcView.h>

#include <UI/AnimationTimingFunction.h>
#include <UI/Screen.h>
#include <UI/Transaction.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A corner radius of half the side makes the 4.5-point square a circle. The depth sets where the
// dot stacks among its sibling layers.
std::shared_ptr<ui::Layer> makeDot(double depth)
{
    auto dot = ui::Layer::create();
    dot->setBackgroundColor(ui::Color::whiteColor());
    dot->setBounds({0, 0, 4.5, 4.5});
    dot->setCornerRadius(2.25);
    dot->setZPosition(depth);
    return dot;
}

}

std::shared_ptr<DAArcView> DAArcView::create(const ui::Rect& frame)
{
    return std::make_shared<DAArcView>(frame);
}

DAArcView::DAArcView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    double scale = ui::Screen::mainScreen()->scale();
    layer()->setShouldRasterize(true);
    // The cached bitmap is rendered at the screen's scale; at a lower one the ring would look
    // blurred.
    layer()->setRasterizationScale(scale);
    ui::Point mid{frame.size.width / 2, frame.size.height / 2};
    m_baseRing = DAArcLayer::create();
    m_baseRing->setCenter(mid);
    layer()->addSublayer(m_baseRing);
    m_gradientLayer = ui::GradientLayer::create();
    m_gradientLayer->setZPosition(1);
    layer()->addSublayer(m_gradientLayer);
    m_arcMaskLayer = DAArcMaskLayer::create();
    m_arcMaskLayer->setCenter(mid);
    // The mask is not a sublayer: it limits the gradient to where the white stroke is drawn, so
    // moving the stroke's ends changes the visible fill.
    m_gradientLayer->setMask(m_arcMaskLayer);
    m_shouldShowIcon = true;
}

ui::Point DAArcView::middle() const
{
    return {bounds().size.width / 2, bounds().size.height / 2};
}

double DAArcView::clampedFill(double percentage)
{
    // NaN needs its own test because its comparisons are all false, so std::clamp would hand it
    // back unchanged. Other values are limited: 1.3 becomes 1.
    if (std::isnan(percentage))
        return kFillMinimum;
    return std::clamp(percentage, kFillMinimum, 1.0);
}

void DAArcView::layoutSubviews()
{
    ui::View::layoutSubviews();
    ui::Rect box = bounds();
    m_baseRing->setFrame(box);
    if (m_segmentLayer)
        m_segmentLayer->setFrame(box);
    m_gradientLayer->setFrame(box);
    m_arcMaskLayer->setFrame(box);
    // The base ring builds its path in its own layout pass, so a centre stored after the frame is
    // still used there.
    m_baseRing->setCenter(middle());
    m_arcMaskLayer->setCenter(middle());
    if (m_iconLayer)
        m_iconLayer->setPosition({middle().x, middle().y - m_radius});
}

void DAArcView::setRadius(double radius, bool animated)
{
    ui::Transaction::begin();
    // Without animation, implicit actions are turned off, since the ring layers' actionForKey
    // would otherwise animate the path change.
    ui::Transaction::setDisableActions(!animated);
    ui::Transaction::setAnimationDuration(0.4);
    ui::Transaction::setAnimationTimingFunction(ui::AnimationTimingFunction::easeOut());
    m_radius = radius;
    m_baseRing->setRadius(radius);
    if (m_segmentLayer)
        m_segmentLayer->setRadius(radius);
    m_arcMaskLayer->setRadius(radius);
    // Reads m_radius, so it must follow the assignment above.
    _positionIndicator();
    if (m_iconLayer)
        m_iconLayer->setPosition({middle().x, middle().y - radius});
    ui::Transaction::commit();
}

double DAArcView::lineWidth() const
{
    // The base ring holds the width for the whole view; ticks created later take theirs from here.
    return m_baseRing->lineWidth();
}

void DAArcView::setLineWidth(double width)
{
    if (width == m_baseRing->lineWidth())
        return;
    m_baseRing->setLineWidth(width);
    if (m_segmentLayer)
        m_segmentLayer->setArcLineWidth(width);
    m_arcMaskLayer->setLineWidth(width);
    m_baseRing->setNeedsDisplay();
}

void DAArcView::setArcStart(double arcStart)
{
    if (m_arcMaskLayer->arcStart() == arcStart)
        return;
    m_arcMaskLayer->setArcStart(arcStart);
    m_arcMaskLayer->setNeedsDisplay();
}

void DAArcView::fillRingCounterClockwise(bool counterClockwise)
{
    m_arcMaskLayer->fillRingCounterClockwise(counterClockwise);
}

void DAArcView::setPercentageFull(double percentage, bool animated)
{
    // The argument must be a double to select the duration overload; a bool would call this same
    // method again.
    setPercentageFull(percentage, animated ? 0.5 : 0.0);
}

void DAArcView::setPercentageFull(double percentage, double duration, std::function<void()> completion)
{
    ui::Transaction::begin();
    // A duration of 0 applies the fill at once, with no implicit animation.
    ui::Transaction::setDisableActions(duration == 0);
    if (completion)
        ui::Transaction::setCompletionBlock(std::move(completion));
    ui::Transaction::setAnimationDuration(duration);
    ui::Transaction::setAnimationTimingFunction(ui::AnimationTimingFunction::easeOut());
    double fill = clampedFill(percentage);
    if (m_segmentLayer)
        m_segmentLayer->setPercentageFull(fill);
    m_arcMaskLayer->setStrokeEnd(fill);
    // The fill decides which of the two dots is shown, so the choice is made again after each
    // change.
    _showIndicatorIfNecessary();
    ui::Transaction::commit();
}

void DAArcView::setPercentageUnfull(double percentage, double duration)
{
    ui::Transaction::begin();
    ui::Transaction::setAnimationDuration(duration);
    ui::Transaction::setAnimationTimingFunction(ui::AnimationTimingFunction::easeOut());
    double fill = clampedFill(percentage);
    if (m_segmentLayer)
        m_segmentLayer->setPercentageFull(fill);
    // Moves the start of the stroke and leaves its end alone, so the ring empties from its
    // beginning: 0.25 hides the first quarter of the circle.
    m_arcMaskLayer->setStrokeStart(fill);
    _showIndicatorIfNecessary();
    ui::Transaction::commit();
}

void DAArcView::setNumberOfSegments(int64_t count)
{
    // Kept even without a tick layer, which reads it when it is created.
    m_numberOfSegments = count;
    if (m_segmentLayer)
        m_segmentLayer->setNumberOfSegments(count);
}

// Sets how many segments are filled, not how many exist, and does nothing unless segmented drawing
// is on. With 8 segments, a count of 3 fills 0.375 and a count of 10 is limited to 8, a full ring.
void DAArcView::setNumberOfSegments(int64_t count, bool animated)
{
    if (!m_shouldDrawSegmented)
        return;
    // The inner max keeps the upper limit from falling below 0, as std::clamp requires.
    int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(m_numberOfSegments, 0));
    // With no segments the fraction is NaN, which the fill takes as empty.
    setPercentageFull(static_cast<double>(n) / static_cast<double>(m_numberOfSegments), animated);
}

std::shared_ptr<DAArcSegmentLayer> DAArcView::_segmentLayer()
{
    if (!m_segmentLayer) {
        m_segmentLayer = DAArcSegmentLayer::create();
        // Setters skip a tick layer that does not exist yet, so a new one must be given the
        // current state here. Its path stays empty until the frame gives it a size.
        m_segmentLayer->setRadius(m_radius);
        m_segmentLayer->setNumberOfSegments(m_numberOfSegments);
        m_segmentLayer->setPercentageFull(percentageFull());
        m_segmentLayer->setArcLineWidth(lineWidth());
        m_segmentLayer->setZPosition(2);
        m_segmentLayer->setFrame(bounds());
    }
    return m_segmentLayer;
}

void DAArcView::setShouldDrawSegmented(bool draw)
{
    m_shouldDrawSegmented = draw;
    _showSegmentsIfNecessary();
}

void DAArcView::_showSegmentsIfNecessary()
{
    if (m_shouldDrawSegmented) {
        auto ticks = _segmentLayer();
        // Added only when it has no parent, so repeated calls leave the layer order alone.
        if (!ticks->superlayer())
            layer()->addSublayer(ticks);
    } else if (m_segmentLayer) {
        // The layer is detached but kept, so setters go on updating it and it can be shown again
        // as it is.
        m_segmentLayer->removeFromSuperlayer();
    }
}

std::shared_ptr<ui::Layer> DAArcView::_whiteDotIndicatorLayer()
{
    if (!m_whiteDot)
        m_whiteDot = makeDot(2.5);
    return m_whiteDot;
}

std::shared_ptr<ui::Layer> DAArcView::_coloredDotIndicatorLayer()
{
    if (!m_coloredDot)
        m_coloredDot = makeDot(0);
    return m_coloredDot;
}

void DAArcView::setShouldDrawIndicator(bool draw)
{
    m_shouldDrawIndicator = draw;
    _showIndicatorIfNecessary();
}

void DAArcView::setIndicatorPercentage(double percentage)
{
    m_indicatorPercentage = percentage;
    _showIndicatorIfNecessary();
}

void DAArcView::_showIndicatorIfNecessary()
{
    if (!m_shouldDrawIndicator) {
        if (m_whiteDot)
            m_whiteDot->removeFromSuperlayer();
        if (m_coloredDot)
            m_coloredDot->removeFromSuperlayer();
    } else if (m_indicatorPercentage > percentageFull()) {
        auto dot = _coloredDotIndicatorLayer();
        // This dot lies ahead of the fill. As part of the mask it uncovers a spot of the gradient,
        // so it appears in the gradient's colours.
        if (!dot->superlayer())
            m_arcMaskLayer->addSublayer(dot);
        if (m_whiteDot)
            m_whiteDot->removeFromSuperlayer();
    } else {
        auto dot = _whiteDotIndicatorLayer();
        // Within the filled part the dot is drawn in white, above the gradient at depth 1 and the
        // ticks at 2.
        if (!dot->superlayer())
            layer()->addSublayer(dot);
        if (m_coloredDot)
            m_coloredDot->removeFromSuperlayer();
    }
    // Runs last so that a dot created just above gets its position too.
    _positionIndicator();
}

void DAArcView::_positionIndicator()
{
    // Percentage 0 is the top and values grow clockwise. At 0.25 the angle is 0, so with the
    // middle at (50, 50) and radius 40 the dot is at (90, 50).
    double angle = 2 * m_indicatorPercentage * std::numbers::pi - std::numbers::pi / 2;
    ui::Point at{middle().x + m_radius * std::cos(angle), middle().y + m_radius * std::sin(angle)};
    if (m_whiteDot)
        m_whiteDot->setPosition(at);
    if (m_coloredDot)
        m_coloredDot->setPosition(at);
}

void DAArcView::setBaseColor(const ui::Color& color)
{
    // Colours only the full circle underneath; the filled part takes its colours from the
    // gradient.
    m_baseRing->setStrokeColor(color);
}

void DAArcView::setGradientColors(const std::vector<ui::Color>& colors)
{
    // Two colours make the gradient; with fewer the gradient keeps what it has.
    if (colors.size() >= 2)
        m_gradientLayer->setColors({colors[0], colors[1]});
}

void DAArcView::setIcon(std::shared_ptr<const ui::Image> icon)
{
    // A null icon removes the current one and drops the layer, so later layouts skip it.
    if (!icon) {
        if (m_iconLayer)
            m_iconLayer->removeFromSuperlayer();
        m_iconLayer.reset();
        return;
    }
    auto iconLayer = ui::Layer::create();
    iconLayer->setContents(icon);
    iconLayer->setBounds({{0, 0}, icon->size()});
    iconLayer->setOpacity(m_shouldShowIcon ? 0.8 : 0);
    iconLayer->setCompositingFilter(ui::BlendMode::ColorBurn);
    iconLayer->setZPosition(3);
    layer()->addSublayer(iconLayer);
    m_iconLayer = iconLayer;
    // The icon layer has no position yet; layoutSubviews places it.
    setNeedsLayout();
}

void DAArcView::setShouldShowIcon(bool show)
{
    // Remembered so that an icon set later starts out shown or hidden to match.
    m_shouldShowIcon = show;
    if (m_iconLayer)
        m_iconLayer->setOpacity(show ? 1 : 0);
}

void DAArcView::animateToCenter(ui::Point center, double radius, double lineWidth, double duration)
{
    // Ring and mask get the same target and duration, which keeps the fill on top of the base
    // circle while both move.
    m_baseRing->animatePathCenter(center, radius, lineWidth, duration);
    m_arcMaskLayer->animatePathCenter(center, radius, lineWidth, duration);
}
