// Testery/Diagnostic-3983/DAArcMaskLayer.h
#pragma once
#include <UI/Path.h>
#include <UI/ShapeLayer.h>
#include <memory>

// The mask that reveals the ring's gradient along the filled fraction: a full circle from `arcStart`, clockwise
// (or counter-clockwise), stroked in white from the stroke start to the stroke end, which is the fill. A change
// of radius, bounds or direction rebuilds the path; the start and centre are only stored until then.
class DAArcMaskLayer : public ui::ShapeLayer {
public:
    static std::shared_ptr<DAArcMaskLayer> create();
    DAArcMaskLayer();
    std::shared_ptr<ui::Layer> copyLayer() const override { return std::make_shared<DAArcMaskLayer>(*this); }

    bool needsDisplayForKey(const std::string& key) const override;
    double radius() const { return m_radius; }
    void setRadius(double radius);
    void setBounds(const ui::Rect& bounds) override;
    bool isFillRingCounterClockwise() const { return m_counterClockwise; }
    void fillRingCounterClockwise(bool counterClockwise);
    void setFillRingCounterClockwise(bool counterClockwise) { m_counterClockwise = counterClockwise; }
    double arcStart() const { return m_arcStart; }
    void setArcStart(double arcStart) { m_arcStart = arcStart; }
    ui::Point center() const { return m_center; }
    void setCenter(ui::Point center) { m_center = center; }

    void _regeneratePath();
    ui::Path newArcMaskLayerPathWithArcStart(double arcStart, ui::Point center, double radius) const;
    void animatePathCenter(ui::Point center, double radius, double lineWidth, double duration);
    std::shared_ptr<ui::Animation> actionForKey(const std::string& key) override;

private:
    bool m_counterClockwise = false;
    double m_arcStart = 0;
    double m_radius = 0;
    ui::Point m_center;
};
