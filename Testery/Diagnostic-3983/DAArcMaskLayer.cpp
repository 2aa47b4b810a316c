/*
 * Builds the white stroke that uncovers part of a ring, as a full circle whose visible part is
 * chosen by the stroke's start and end. Unlike the base ring, it rebuilds its path at once in the
 * setters that call _regeneratePath, not in a later layout. animatePathCenter stores the new
 * geometry and hands the finished path to the shared animation helper.
 */
#include <Testery/Diagnostic-3983/DAArcMaskLayer.h>

#include <Testery/Diagnostic-3983/DAArcPathAnimation.h>
#include <UI/Screen.h>
#include <numbers>

std::shared_ptr<DAArcMaskLayer> DAArcMaskLayer::create()
{
    return std::make_shared<DAArcMaskLayer>();
}

DAArcMaskLayer::DAArcMaskLayer()
{
    setContentsScale(ui::Screen::mainScreen()->scale());
    setFillColor(ui::Color::clearColor());
    setLineCap(ui::LineCap::Round);
    setLineJoin(ui::LineJoin::Round);
    setStrokeColor(ui::Color::whiteColor());
    // The path is a whole circle, so a stroke end of 0 keeps the ring hidden until a fill is set.
    setStrokeEnd(0);
}

bool DAArcMaskLayer::needsDisplayForKey(const std::string& key) const
{
    return key == "radius" || key == "strokeEnd" || ui::ShapeLayer::needsDisplayForKey(key);
}

void DAArcMaskLayer::setRadius(double radius)
{
    m_radius = radius;
    _regeneratePath();
}

void DAArcMaskLayer::setBounds(const ui::Rect& bounds)
{
    ui::ShapeLayer::setBounds(bounds);
    _regeneratePath();
}

void DAArcMaskLayer::fillRingCounterClockwise(bool counterClockwise)
{
    m_counterClockwise = counterClockwise;
    _regeneratePath();
}

void DAArcMaskLayer::_regeneratePath()
{
    setPath(newArcMaskLayerPathWithArcStart(m_arcStart, m_center, m_radius));
}

ui::Path DAArcMaskLayer::newArcMaskLayerPathWithArcStart(double arcStart, ui::Point center, double radius) const
{
    // The last argument is the clockwise flag, hence the negation.
    return ui::Path::arc(center, radius, arcStart, arcStart + 2 * std::numbers::pi, !m_counterClockwise);
}

void DAArcMaskLayer::animatePathCenter(ui::Point center, double radius, double lineWidth, double duration)
{
    // Centre and radius are kept so that the next _regeneratePath gives the circle the animation
    // ends on.
    m_center = center;
    m_radius = radius;
    DAArcPathAnimation::animate(*this, newArcMaskLayerPathWithArcStart(m_arcStart, center, radius), lineWidth,
                                duration);
}

std::shared_ptr<ui::Animation> DAArcMaskLayer::actionForKey(const std::string& key)
{
    if (key == "path" || key == "strokeEnd" || key == "lineWidth")
        return ui::AnimationBasic::create(key);
    return ui::ShapeLayer::actionForKey(key);
}
