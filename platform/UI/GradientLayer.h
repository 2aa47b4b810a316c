// platform/UI/GradientLayer.h
#pragma once
#include <UI/Layer.h>
#include <vector>

namespace ui {

// A layer filled with a linear gradient between startPoint and endPoint (unit coordinates of the bounds; by
// default from the top edge's middle to the bottom edge's). Without locations the colours are spread evenly.
class GradientLayer : public Layer {
public:
    GradientLayer() = default;
    GradientLayer(const GradientLayer&) = default;
    static std::shared_ptr<GradientLayer> create() { return std::make_shared<GradientLayer>(); }
    std::shared_ptr<Layer> copyLayer() const override { return std::make_shared<GradientLayer>(*this); }

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(const std::vector<Color>& colors);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(const std::vector<double>& locations);
    const Point& startPoint() const { return m_startPoint; }
    void setStartPoint(const Point& p);
    const Point& endPoint() const { return m_endPoint; }
    void setEndPoint(const Point& p);

    void drawInContext(GraphicsContext& context) const override;
    LayerValue valueForKey(const std::string& key) const override;
    bool setValueForKey(const std::string& key, const LayerValue& value) override;

private:
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
    Point m_startPoint{0.5, 0};
    Point m_endPoint{0.5, 1};
};

}
