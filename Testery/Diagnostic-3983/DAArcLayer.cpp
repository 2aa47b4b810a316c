/*
 * Strokes a closed circle from a stored centre, radius and start angle. Setters that call
 * setNeedsRegeneration only request a layout, and layoutSublayers then builds the path from
 * whatever is stored by then, so several changes can share one rebuild. animatePathCenter sets the
 * path directly instead.
 */
#include <Testery/Diagnostic-3983/DAArcLayer.h>

#include <Testery/Diagnostic-3983/DAArcPathAnimation.h>
#include <numbers>

std::shared_ptr<DAArcLayer> DAArcLayer::create()
{
    return std::make_shared<DAArcLayer>();
}

// With y pointing down, -π/2 is the top of the circle.
DAArcLayer::DAArcLayer() : m_arcStart(-std::numbers::pi / 2)
{
    setFillColor(ui::Color::clearColor());
}

void DAArcLayer::setRadius(double radius)
{
    m_radius = radius;
    setNeedsRegeneration();
}

void DAArcLayer::setLineWidth(double width)
{
    ui::ShapeLayer::setLineWidth(width);
    setNeedsRegeneration();
}

void DAArcLayer::setBounds(const ui::Rect& bounds)
{
    ui::ShapeLayer::setBounds(bounds);
    setNeedsRegeneration();
}

void DAArcLayer::layoutSublayers()
{
    ui::ShapeLayer::layoutSublayers();
    _regeneratePath();
}

void DAArcLayer::_regeneratePath()
{
    setPath(newArcLayerPathWithArcStart(m_arcStart, m_center, m_radius));
}

ui::Path DAArcLayer::newArcLayerPathWithArcStart(double arcStart, ui::Point center, double radius)
{
    return ui::Path::arc(center, radius, arcStart, arcStart + 2 * std::numbers::pi, true);
}

void DAArcLayer::animatePathCenter(ui::Point center, double radius, double lineWidth, double duration)
{
    // Stored first, so a later layout rebuilds the same circle that the animation ends on.
    m_center = center;
    m_radius = radius;
    DAArcPathAnimation::animate(*this, newArcLayerPathWithArcStart(m_arcStart, center, radius), lineWidth, duration);
}

std::shared_ptr<ui::Animation> DAArcLayer::actionForKey(const std::string& key)
{
    // Returning an animation here lets a plain change of path or line width animate with the
    // current transaction.
    if (key == "path" || key == "lineWidth")
        return ui::AnimationBasic::create(key);
    return ui::ShapeLayer::actionForKey(key);
}
