// Testery/Diagnostic-4154/InteractiveAccelerometerLevelView.h
#pragma once
#include <UI/Color.h>
#include <UI/Label.h>
#include <UI/Layer.h>
#include <UI/ShapeLayer.h>
#include <UI/View.h>
#include <memory>

// The orientation test's level: a white screen, a black ground whose edge is a horizon through the centre,
// four circles that meet in a thin ring at the centre when the watch lies flat, two tics at the edges and the
// offset in whole degrees. The circles, the number and the tics are composited with exclusive-or inside the
// filter container, so each shows inverted over what lies beneath it; everything turns green while level.
class InteractiveAccelerometerLevelView {
public:
    // Builds the tree into `root` (W its width; k 0.85 on watches with the compact level, else 1).
    InteractiveAccelerometerLevelView(const std::shared_ptr<ui::View>& root, double k);

    void layout();
    void setColor(const ui::Color& color, bool green);
    void setTicsHidden(bool hidden);
    // One frame's placement: the shown rotation θ, the slide s (-1 face down ... 1 face up), the circles'
    // spread D, the ground's travel H and the tics' angle.
    void place(double theta, double s, double spread, double travel, double ticAngle);
    void setDegreesText(const std::string& text);

    std::shared_ptr<ui::View> root, filterContainer, levelContainer, levelHoldContainer, bubbleContainer, ticContainer;
    std::shared_ptr<ui::ShapeLayer> bottomOuterCircle, bottomInnerCircle, topOuterCircle, topInnerCircle;
    std::shared_ptr<ui::Label> degreesLabel;
    std::shared_ptr<ui::Layer> levelBottom, leftLevelTic, rightLevelTic;
    double fontSize = 0;
};
