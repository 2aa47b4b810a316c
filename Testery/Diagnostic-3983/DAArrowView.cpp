/*
 * Draws an arrow as two separate strokes, a three-point head and a shaft, in the view's own shape
 * layer. Both directions pass unscaled points to one routine that scales, styles and shows them.
 */
#include <Testery/Diagnostic-3983/DAArrowView.h>

#include <UI/AffineTransform.h>

std::shared_ptr<DAArrowView> DAArrowView::create(const ui::Rect& frame, double scale)
{
    return std::make_shared<DAArrowView>(frame, scale);
}

DAArrowView::DAArrowView(const ui::Rect& frame, double scale)
    : ui::View(frame, ui::ShapeLayer::create()), m_arrow(layerAs<ui::ShapeLayer>()), m_scale(scale)
{
    m_arrow->setFillColor(ui::Color::clearColor());
}

void DAArrowView::present(ui::Point left, ui::Point tip, ui::Point right, ui::Point tail, ui::Point end)
{
    m_arrowPath.moveTo(left);
    m_arrowPath.lineTo(tip);
    m_arrowPath.lineTo(right);
    m_arrowPath.moveTo(tail);
    m_arrowPath.lineTo(end);
    // The whole held path is scaled, so points left from an earlier call would shrink again: at
    // 0.8 a width of 20 becomes 16, then 12.8.
    m_arrowPath = m_arrowPath.transformed(ui::AffineTransform::scale(m_scale, m_scale));
    m_arrow->setPath(m_arrowPath);
    m_arrow->setStrokeColor(ui::Color::whiteColor());
    m_arrow->setFillColor(ui::Color::clearColor());
    m_arrow->setLineWidth(5);
    m_arrow->setStrokeStart(0);
    m_arrow->setStrokeEnd(1);
    m_arrow->setLineCap(ui::LineCap::Round);
    m_arrow->setLineJoin(ui::LineJoin::Round);
}

void DAArrowView::presentUpArrow()
{
    present({0, 10}, {10, 0}, {20, 10}, {10, 1}, {10, 30});
}

void DAArrowView::presentDownArrow()
{
    present({0, 20}, {10, 30}, {20, 20}, {10, 29}, {10, 0});
}

void DAArrowView::hideArrow()
{
    m_arrowPath.removeAll();
    // The layer is not given the emptied path; the stroke end of 0 is what hides the arrow.
    m_arrow->setStrokeEnd(0);
}
