// Testery/Diagnostic-3906/DAShapeView.h
#pragma once
#include <UI/Color.h>
#include <UI/View.h>
#include <memory>

// A mark on a test image: a half-transparent rectangle with a 2-point border, or a circle.
class DAShapeView : public ui::View {
public:
    static constexpr double kBorderWidth = 2.0;
    static constexpr double kRectangleAlpha = 0.5;

    explicit DAShapeView(const ui::Rect& frame) : View(frame) {}

    static std::shared_ptr<DAShapeView> rectangleWithFrame(const ui::Rect& frame, const ui::Color& borderColor,
                                                           const ui::Color& fillColor);
    static std::shared_ptr<DAShapeView> circleWithFrame(const ui::Rect& frame, double radius, const ui::Color& color);
};
