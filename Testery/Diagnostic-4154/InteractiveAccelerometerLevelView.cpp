/*
 * Builds and moves the layers of the level. The constructor creates the tree once with sizes
 * scaled from the root's width, layout() centres the parts whenever the bounds change, and place()
 * then shifts and turns them by transforms alone. Positions and transforms stay separate, so a new
 * layout does not disturb the current pose. The ground goes in first and the circles, number and
 * tics after it, since their exclusive-or needs something beneath to act on.
 */
#include <Testery/Diagnostic-4154/InteractiveAccelerometerLevelView.h>

#include <UI/Font.h>
#include <UI/Transform3D.h>
#include <cmath>

namespace {

// Scales a size given for a width of 320 and rounds it to a whole number, halves away from zero:
// at width 320, 40.5 becomes 41 and 1.5 becomes 2.
double rounded(double w, double numerator)
{
    return std::round(static_cast<float>(w * numerator / 320));
}

// Two such circles cancel where they overlap, so a larger and a smaller one on the same centre
// leave a ring.
std::shared_ptr<ui::ShapeLayer> circle(double diameter)
{
    auto layer = ui::ShapeLayer::create();
    layer->setFrame({0, 0, diameter, diameter});
    layer->setPath(ui::Path::ellipse({0, 0, diameter, diameter}));
    layer->setFillColor(ui::Color::blackColor());
    layer->setCompositingFilter(ui::BlendMode::Xor);
    return layer;
}

std::shared_ptr<ui::View> container(const ui::Rect& bounds)
{
    auto view = std::make_shared<ui::View>(bounds);
    view->setBackgroundColor(ui::Color::clearColor());
    view->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    return view;
}

}

InteractiveAccelerometerLevelView::InteractiveAccelerometerLevelView(const std::shared_ptr<ui::View>& view, double k)
    : root(view)
{
    ui::Rect b = root->bounds();
    double w = root->frame().size.width;
    // At width 320 and k = 1 the diameters are 200 and 195, which leaves a ring 2.5 wide. The
    // factor k comes after the rounding, so the products can be fractional: 195 x 0.85 is 165.75.
    double d200 = rounded(w, 200) * k, d195 = rounded(w, 195) * k;
    double tic = rounded(w, 40.5) * k, ticThickness = rounded(w, 1.5) * k;
    fontSize = rounded(w, 81) * k;

    root->setClipsToBounds(true);
    root->setBackgroundColor(ui::Color::whiteColor());
    filterContainer = container(b);
    filterContainer->setClipsToBounds(true);
    root->addSubview(filterContainer);
    levelContainer = container(b);
    levelHoldContainer = container(b);
    bubbleContainer = container(b);
    levelBottom = ui::Layer::create();
    // The anchor is the middle of the top edge, so placing the layer at the screen's centre puts
    // the horizon there and rotation pivots on it.
    levelBottom->setAnchorPoint({0.5, 0});
    // The ground reaches one screen width past both sides and is three heights deep, so it still
    // covers its part of the screen when turned or slid.
    levelBottom->setFrame({b.origin.x - b.size.width, b.origin.y + b.size.height / 2, 3 * b.size.width,
                           3 * b.size.height});
    levelBottom->setBackgroundColor(ui::Color::blackColor());
    levelContainer->layer()->addSublayer(levelBottom);
    levelContainer->addSubview(levelHoldContainer);
    filterContainer->addSubview(levelContainer);

    topOuterCircle = circle(d200);
    topInnerCircle = circle(d195);
    bottomOuterCircle = circle(d200);
    bottomInnerCircle = circle(d195);
    for (const auto& c : {topOuterCircle, topInnerCircle, bottomOuterCircle, bottomInnerCircle})
        filterContainer->layer()->addSublayer(c);

    // A provisional frame: setDegreesText() fits the label to its text and centres it again.
    degreesLabel = ui::Label::create({0, 0, 100, 100});
    degreesLabel->setFont(ui::Font::monospacedDigitSystemFont(fontSize));
    degreesLabel->setTextColor(ui::Color::blackColor());
    degreesLabel->layer()->setCompositingFilter(ui::BlendMode::Xor);
    filterContainer->addSubview(degreesLabel);

    // The tics share one container, so a single rotation turns both about the centre.
    ticContainer = container(b);
    ticContainer->layer()->setCompositingFilter(ui::BlendMode::Xor);
    rightLevelTic = ui::Layer::create();
    leftLevelTic = ui::Layer::create();
    for (const auto& t : {rightLevelTic, leftLevelTic}) {
        t->setFrame({0, 0, tic, ticThickness});
        t->setBackgroundColor(ui::Color::blackColor());
        ticContainer->layer()->addSublayer(t);
    }
    filterContainer->addSubview(ticContainer);
}

// Sets centres and positions instead of frames, because place() leaves transforms on these layers.
void InteractiveAccelerometerLevelView::layout()
{
    ui::Rect b = root->bounds();
    ui::Point middle{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    degreesLabel->setCenter(middle);
    for (const auto& c : {topOuterCircle, topInnerCircle, bottomOuterCircle, bottomInnerCircle})
        c->setPosition(middle);
    double half = leftLevelTic->bounds().size.width / 2;
    leftLevelTic->setPosition({b.minX() + half, middle.y});
    rightLevelTic->setPosition({b.maxX() - half, middle.y});
    levelBottom->setPosition(middle);
}

// The second argument has no effect; the colour passed in decides alone.
void InteractiveAccelerometerLevelView::setColor(const ui::Color& color, bool)
{
    levelBottom->setBackgroundColor(color);
    for (const auto& c : {topInnerCircle, topOuterCircle, bottomInnerCircle, bottomOuterCircle})
        c->setFillColor(color);
    degreesLabel->setTextColor(color);
    leftLevelTic->setBackgroundColor(color);
    rightLevelTic->setBackgroundColor(color);
}

void InteractiveAccelerometerLevelView::setTicsHidden(bool hidden)
{
    leftLevelTic->setHidden(hidden);
    rightLevelTic->setHidden(hidden);
}

// With s = 1 both bottom circles have offset 0 and form the ring, while the top ones sit at -2 and
// +2 spreads; with s = -1 the pairs swap roles. With s = 0 all four lie one spread from the
// centre. The ground moves by -s x travel: up over the screen for s = 1, down out of it for s =
// -1.
void InteractiveAccelerometerLevelView::place(double theta, double s, double spread, double travel, double ticAngle)
{
    auto r = ui::Transform3D::rotation(theta, 0, 0, -1);
    auto moved = [&](double dy) { return ui::Transform3D::translation(0, dy, 0).concat(r); };
    levelBottom->setTransform(moved(-s * travel));
    bottomOuterCircle->setTransform(moved(-spread * (s - 1)));
    bottomInnerCircle->setTransform(moved(spread * (s - 1)));
    topOuterCircle->setTransform(moved(-spread * (s + 1)));
    topInnerCircle->setTransform(moved(spread * (s + 1)));
    degreesLabel->layer()->setTransform(r);
    ticContainer->layer()->setTransform(ui::Transform3D::rotation(ticAngle, 0, 0, 1));
}

void InteractiveAccelerometerLevelView::setDegreesText(const std::string& text)
{
    degreesLabel->setText(text);
    // Fitting changes the label's size, so the centre has to be set again afterwards.
    degreesLabel->sizeToFit();
    degreesLabel->setCenter({root->bounds().size.width / 2, root->bounds().size.height / 2});
}
