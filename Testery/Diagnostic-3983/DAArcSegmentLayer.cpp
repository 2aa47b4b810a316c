/*
 * Builds one path holding a short radial line for each segment boundary of a ring. The setters
 * store their value and rebuild the whole path at once, so they can be called in whichever order,
 * and the path stays empty until there is a positive count and a non-empty size. Ticks are centred
 * on the middle of the bounds.
 */
#include <Testery/Diagnostic-3983/DAArcSegmentLayer.h>

#include <UI/AffineTransform.h>
#include <UI/AnimationBasic.h>
#include <cmath>
#include <numbers>

std::shared_ptr<DAArcSegmentLayer> DAArcSegmentLayer::create()
{
    return std::make_shared<DAArcSegmentLayer>();
}

DAArcSegmentLayer::DAArcSegmentLayer()
{
    setStrokeColor(ui::Color::blackColor());
    setLineWidth(1);
    setLineCap(ui::LineCap::Butt);
    setLineJoin(ui::LineJoin::Miter);
    setFillColor(ui::Color::clearColor());
}

void DAArcSegmentLayer::setRadius(double radius)
{
    m_radius = radius;
    _regeneratePath();
}

void DAArcSegmentLayer::setNumberOfSegments(int64_t count)
{
    m_numberOfSegments = count;
    _regeneratePath();
}

void DAArcSegmentLayer::setPercentageFull(double percentage)
{
    m_percentageFull = percentage;
    _regeneratePath();
}

void DAArcSegmentLayer::setArcLineWidth(double width)
{
    m_arcLineWidth = width;
    _regeneratePath();
}

void DAArcSegmentLayer::setBounds(const ui::Rect& bounds)
{
    ui::ShapeLayer::setBounds(bounds);
    _regeneratePath();
}

void DAArcSegmentLayer::_regeneratePath()
{
    constexpr double pi = std::numbers::pi;
    // Reset before the early return, so the tick count matches the empty path too.
    m_ticks = 0;
    // A count of 0 or less has no ticks (stepping by 2π over it would never reach π).
    if (m_numberOfSegments <= 0 || bounds().size.width == 0 || bounds().size.height == 0) {
        setPath({});
        setNeedsDisplay();
        return;
    }
    double step = 2 * pi / static_cast<double>(m_numberOfSegments);
    ui::Point center{bounds().size.width / 2, bounds().size.height / 2};
    ui::Path path;
    for (int64_t i = 0; i < m_numberOfSegments; ++i) {
        // Angles start at -π, which turns the downward point (0, radius) to the top. With 4
        // segments the step is π/2 and the angles -π, -π/2, 0 and π/2 give top, right, bottom and
        // left.
        double theta = -pi + step * static_cast<double>(i);
        if (theta >= pi)
            break;
        // Matches the top tick at -π; the tolerance absorbs rounding.
        if (std::fabs(std::fabs(theta) - pi) <= 0.001 && m_percentageFull > 0)
            continue;
        auto turn = ui::AffineTransform::translation(center.x, center.y).rotated(theta);
        // The tick spans the ring's stroke: radius 50 and line width 10 give a line from 45 to 55
        // from the centre.
        path.moveTo(turn.apply({0, m_radius - m_arcLineWidth / 2}));
        path.lineTo(turn.apply({0, m_radius + m_arcLineWidth / 2}));
        ++m_ticks;
    }
    setPath(path);
}

std::shared_ptr<ui::Animation> DAArcSegmentLayer::actionForKey(const std::string& key)
{
    if (key == "path")
        return ui::AnimationBasic::create(key);
    return ui::ShapeLayer::actionForKey(key);
}
