// Testery/Diagnostic-3983/DAArcLayer.h
#pragma once
#include <UI/Path.h>
#include <UI/ShapeLayer.h>
#include <memory>

// The ring's base: a full circle stroked around `center` with `radius`, from the top clockwise. A change of
// line width, radius or bounds asks for a layout, which rebuilds the path.
class DAArcLayer : public ui::ShapeLayer {
public:
    static std::shared_ptr<DAArcLayer> create();
    DAArcLayer();
    std::shared_ptr<ui::Layer> copyLayer() const override { return std::make_shared<DAArcLayer>(*this); }

    double radius() const { return m_radius; }
    void setRadius(double radius);
    ui::Point center() const { return m_center; }
    void setCenter(ui::Point center) { m_center = center; }
    double arcStart() const { return m_arcStart; }

    void setLineWidth(double width) override;
    void setBounds(const ui::Rect& bounds) override;
    void layoutSublayers() override;
    void setNeedsRegeneration() { setNeedsLayout(); }
    void _regeneratePath();
    static ui::Path newArcLayerPathWithArcStart(double arcStart, ui::Point center, double radius);
    void animatePathCenter(ui::Point center, double radius, double lineWidth, double duration);
    std::shared_ptr<ui::Animation> actionForKey(const std::string& key) override;

private:
    double m_arcStart;
    double m_radius = 0;
    ui::Point m_center;
};
