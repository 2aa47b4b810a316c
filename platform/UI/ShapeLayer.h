// platform/UI/ShapeLayer.h
#pragma once
#include <UI/GraphicsContext.h>
#include <UI/Layer.h>
#include <UI/Path.h>

namespace ui {

// A layer that draws a path: filled, then stroked between strokeStart and strokeEnd (fractions of its length).
class ShapeLayer : public Layer {
public:
    ShapeLayer() = default;
    ShapeLayer(const ShapeLayer&) = default;
    static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }
    // Copies through the defaulted copy constructor, so path, colours and stroke settings go
    // along. A subclass needs its own override, or its copies come out as plain ShapeLayers.
    std::shared_ptr<Layer> copyLayer() const override { return std::make_shared<ShapeLayer>(*this); }

    const Path& path() const { return m_path; }
    void setPath(const Path& path);
    const Color& fillColor() const { return m_fillColor; }
    void setFillColor(const Color& c);
    const Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const Color& c);
    double lineWidth() const { return m_lineWidth; }
    // The one setter here that a subclass can override.
    virtual void setLineWidth(double width);
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin join);
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit);
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double v);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double v);
    bool evenOddFill() const { return m_evenOdd; }
    void setEvenOddFill(bool on);

    void drawInContext(GraphicsContext& context) const override;
    LayerValue valueForKey(const std::string& key) const override;
    bool setValueForKey(const std::string& key, const LayerValue& value) override;

private:
    Path m_path;
    Color m_fillColor = Color::blackColor();
    // With a black fill and a clear stroke, a new layer shows only its fill until a stroke colour
    // is set, although the line width is already 1.
    Color m_strokeColor = Color::clearColor();
    double m_lineWidth = 1;
    LineCap m_lineCap = LineCap::Butt;
    LineJoin m_lineJoin = LineJoin::Miter;
    // By the usual meaning, the ratio of miter length to line width: at 10, corners sharper than
    // about 11.5 degrees are bevelled.
    double m_miterLimit = 10;
    // 0 and 1 stroke the whole outline; 0.25 and 0.75 would stroke its middle half.
    double m_strokeStart = 0;
    double m_strokeEnd = 1;
    bool m_evenOdd = false;
};

}
