// Testery/Diagnostic-3983/DAArcView.h
#pragma once
#include <Testery/Diagnostic-3983/DAArcLayer.h>
#include <Testery/Diagnostic-3983/DAArcMaskLayer.h>
#include <Testery/Diagnostic-3983/DAArcSegmentLayer.h>
#include <UI/GradientLayer.h>
#include <UI/Image.h>
#include <UI/View.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A progress ring: a thin base ring in a flat colour and over it the same ring in a two-colour gradient,
// revealed along the filled fraction from `arcStart`, clockwise or counter-clockwise; optionally segment ticks,
// a dot indicator and an icon at the top. Angles in radians, 0 pointing right, growing clockwise; -π/2 is the
// top. The fill is the mask layer's stroke end, kept between 0.001 and 1 (NaN counts as 0.001).
//
//     auto ring = DAArcView::create(frame);
//     ring->setArcStart(-M_PI / 2);
//     ring->setLineWidth(10);
//     ring->setRadius(53.375);
//     ring->setPercentageFull(0.25, false);   // the top-right quarter
class DAArcView : public ui::View {
public:
    static constexpr double kFillMinimum = 0.001;
    static std::shared_ptr<DAArcView> create(const ui::Rect& frame);
    explicit DAArcView(const ui::Rect& frame);

    double radius() const { return m_radius; }
    void setRadius(double radius) { setRadius(radius, false); }
    void setRadius(double radius, bool animated);
    double lineWidth() const;
    void setLineWidth(double width);
    double arcStart() const { return m_arcMaskLayer->arcStart(); }
    void setArcStart(double arcStart);
    void fillRingCounterClockwise(bool counterClockwise);

    double percentageFull() const { return m_arcMaskLayer->strokeEnd(); }
    void setPercentageFull(double percentage) { setPercentageFull(percentage, false); }
    void setPercentageFull(double percentage, bool animated);
    void setPercentageFull(double percentage, double duration, std::function<void()> completion = {});
    void setPercentageUnfull(double percentage, double duration);

    int64_t numberOfSegments() const { return m_numberOfSegments; }
    void setNumberOfSegments(int64_t count);
    void setNumberOfSegments(int64_t count, bool animated);
    bool shouldDrawSegmented() const { return m_shouldDrawSegmented; }
    void setShouldDrawSegmented(bool draw);
    bool shouldDrawIndicator() const { return m_shouldDrawIndicator; }
    void setShouldDrawIndicator(bool draw);
    double indicatorPercentage() const { return m_indicatorPercentage; }
    void setIndicatorPercentage(double percentage);
    bool shouldShowIcon() const { return m_shouldShowIcon; }
    void setShouldShowIcon(bool show);

    void setBaseColor(const ui::Color& color);
    void setGradientColors(const std::vector<ui::Color>& colors);
    void setIcon(std::shared_ptr<const ui::Image> icon);
    void animateToCenter(ui::Point center, double radius, double lineWidth, double duration);
    void layoutSubviews() override;

    const std::shared_ptr<DAArcLayer>& baseRing() const { return m_baseRing; }
    const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return m_gradientLayer; }
    const std::shared_ptr<DAArcMaskLayer>& arcMaskLayer() const { return m_arcMaskLayer; }
    const std::shared_ptr<DAArcSegmentLayer>& segmentLayer() const { return m_segmentLayer; }
    const std::shared_ptr<ui::Layer>& whiteDotIndicatorLayer() const { return m_whiteDot; }
    const std::shared_ptr<ui::Layer>& coloredDotIndicatorLayer() const { return m_coloredDot; }
    const std::shared_ptr<ui::Layer>& iconLayer() const { return m_iconLayer; }

    static double clampedFill(double percentage);

private:
    std::shared_ptr<DAArcSegmentLayer> _segmentLayer();
    std::shared_ptr<ui::Layer> _whiteDotIndicatorLayer();
    std::shared_ptr<ui::Layer> _coloredDotIndicatorLayer();
    void _showSegmentsIfNecessary();
    void _showIndicatorIfNecessary();
    void _positionIndicator();
    ui::Point middle() const;

    double m_radius = 0;
    int64_t m_numberOfSegments = 1;
    bool m_shouldDrawSegmented = false;
    bool m_shouldDrawIndicator = false;
    bool m_shouldShowIcon = true;
    double m_indicatorPercentage = 0;
    std::shared_ptr<DAArcLayer> m_baseRing;
    std::shared_ptr<ui::GradientLayer> m_gradientLayer;
    std::shared_ptr<DAArcMaskLayer> m_arcMaskLayer;
    std::shared_ptr<DAArcSegmentLayer> m_segmentLayer;
    std::shared_ptr<ui::Layer> m_whiteDot;
    std::shared_ptr<ui::Layer> m_coloredDot;
    std::shared_ptr<ui::Layer> m_iconLayer;
};
