/*
 * Builds marks as plain views styled by background colour and layer border, with no drawing code
 * of their own. The caller still has to add the returned view to a parent.
 */
#include <Testery/Diagnostic-3906/DAShapeView.h>

#include <UI/Layer.h>

std::shared_ptr<DAShapeView> DAShapeView::rectangleWithFrame(const ui::Rect& frame, const ui::Color& borderColor,
                                                             const ui::Color& fillColor)
{
    auto shape = std::make_shared<DAShapeView>(frame);
    shape->setBackgroundColor(fillColor);
    shape->layer()->setBorderColor(borderColor);
    shape->layer()->setBorderWidth(kBorderWidth);
    shape->setClipsToBounds(true);
    // The alpha applies to the whole view, so an opaque border also shows at half strength, even
    // around a clear fill.
    shape->setAlpha(kRectangleAlpha);
    return shape;
}

std::shared_ptr<DAShapeView> DAShapeView::circleWithFrame(const ui::Rect& frame, double radius, const ui::Color& color)
{
    auto shape = std::make_shared<DAShapeView>(frame);
    shape->setBackgroundColor(color);
    // The radius is taken as given; half the side of a square frame makes a full circle.
    shape->layer()->setCornerRadius(radius);
    shape->layer()->setBorderColor(color);
    shape->layer()->setBorderWidth(kBorderWidth);
    shape->setClipsToBounds(true);
    return shape;
}
