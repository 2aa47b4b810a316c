// Testery/Diagnostic-3906/DADrawableView.h
#pragma once
#include <UI/Color.h>
#include <UI/View.h>
#include <memory>

// The overlay that draws the rectangle the wearer is marking: filled and outlined with a 2-point round-capped
// line while drawing is on, nothing otherwise. Its background is clear.
class DADrawableView : public ui::View {
public:
    static constexpr double kLineWidth = 2.0;

    static std::shared_ptr<DADrawableView> initWithFrame(const ui::Rect& frame, const ui::Color& rectangleFillColor,
                                                         const ui::Color& rectangleEdgeColor);
    DADrawableView(const ui::Rect& frame, const ui::Color& fillColor, const ui::Color& edgeColor);

    const ui::Color& rectangleEdgeColor() const { return m_rectangleEdgeColor; }
    const ui::Color& rectangleFillColor() const { return m_rectangleFillColor; }
    const ui::Point& originPoint() const { return m_originPoint; }
    void setOriginPoint(const ui::Point& point) { m_originPoint = point; }
    const ui::Rect& rectangle() const { return m_rectangle; }
    void setRectangle(const ui::Rect& rectangle) { m_rectangle = rectangle; }
    bool shouldDraw() const { return m_shouldDraw; }
    void setShouldDraw(bool draw) { m_shouldDraw = draw; }

    void drawRect(ui::GraphicsContext& context, const ui::Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    ui::Color m_rectangleEdgeColor;
    ui::Color m_rectangleFillColor;
    ui::Point m_originPoint;
    ui::Rect m_rectangle;
    bool m_shouldDraw = false;
};
