// Testery/Diagnostic-3983/DAArcSegmentLayer.h
#pragma once
#include <UI/ShapeLayer.h>
#include <cstdint>
#include <memory>

// The ring's segment ticks: `numberOfSegments` short black strokes across the ring, the first at the top,
// following clockwise. The top tick goes as soon as the fill is above 0. A count of 0 or less draws none.
class DAArcSegmentLayer : public ui::ShapeLayer {
public:
    static std::shared_ptr<DAArcSegmentLayer> create();
    DAArcSegmentLayer();
    std::shared_ptr<ui::Layer> copyLayer() const override { return std::make_shared<DAArcSegmentLayer>(*this); }

    double radius() const { return m_radius; }
    void setRadius(double radius);
    int64_t numberOfSegments() const { return m_numberOfSegments; }
    void setNumberOfSegments(int64_t count);
    double percentageFull() const { return m_percentageFull; }
    void setPercentageFull(double percentage);
    double arcLineWidth() const { return m_arcLineWidth; }
    void setArcLineWidth(double width);
    void setBounds(const ui::Rect& bounds) override;
    void _regeneratePath();
    std::shared_ptr<ui::Animation> actionForKey(const std::string& key) override;

    // The number of ticks the path holds now.
    size_t tickCount() const { return m_ticks; }

private:
    double m_radius = 0;
    int64_t m_numberOfSegments = 0;
    double m_percentageFull = 0;
    double m_arcLineWidth = 0;
    size_t m_ticks = 0;
};
