/*
 * Draws a single rectangle over whatever lies beneath the view. The header's setters only store
 * values, so a caller changes the rectangle or the drawing flag and then calls setNeedsDisplay to
 * have drawRect show the change.
 */
#include <Testery/Diagnostic-3906/DADrawableView.h>

#include <UI/GraphicsContext.h>

std::shared_ptr<DADrawableView> DADrawableView::initWithFrame(const ui::Rect& frame,
                                                              const ui::Color& rectangleFillColor,
                                                              const ui::Color& rectangleEdgeColor)
{
    return std::make_shared<DADrawableView>(frame, rectangleFillColor, rectangleEdgeColor);
}

DADrawableView::DADrawableView(const ui::Rect& frame, const ui::Color& fillColor, const ui::Color& edgeColor)
    : View(frame), m_rectangleEdgeColor(edgeColor), m_rectangleFillColor(fillColor)
{
    setBackgroundColor(ui::Color::clearColor());
}

void DADrawableView::drawRect(ui::GraphicsContext& context, const ui::Rect&)
{
    // Clearing comes before the flag is tested, so turning drawing off leaves an empty view and
    // not the last rectangle.
    context.clear(bounds());
    if (!m_shouldDraw)
        return;
    context.setLineCap(ui::LineCap::Round);
    context.setLineWidth(kLineWidth);
    context.setStrokeColor(m_rectangleEdgeColor);
    context.setFillColor(m_rectangleFillColor);
    // The fill goes first so that it cannot cover the inner half of the outline.
    context.fillRect(m_rectangle);
    context.strokeRect(m_rectangle);
}
