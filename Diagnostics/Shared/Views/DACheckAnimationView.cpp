// Diagnostics/Shared/Views/DACheckAnimationView.cpp
#include <Diagnostics/Shared/Views/DACheckAnimationView.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationTimingFunction.h>

// Draws a check mark by animating how far the stroke reaches along a fixed path. After creation
// the stroke end is 0, so nothing shows; playing sets the layer's own value to 1 at once and lays
// an animation from 0 to 1 over it. When an animation stops, the view is told as its delegate and
// calls the completion stored last. Playing again before that replaces both the completion and the
// animation under the same key.
std::shared_ptr<DACheckAnimationView> DACheckAnimationView::create(const ui::Rect& frame, const ui::Color& color,
                                                                   double scale)
{
    return std::make_shared<DACheckAnimationView>(frame, color, scale);
}

std::shared_ptr<DACheckAnimationView> DACheckAnimationView::createWithLineWidth(const ui::Color& color,
                                                                                double lineWidth, double scale)
{
    // An empty frame is enough, since the mark's size comes from the scale alone and the path
    // never reads the frame.
    auto view = create({}, color, scale);
    view->m_check->setLineWidth(lineWidth);
    return view;
}

DACheckAnimationView::DACheckAnimationView(const ui::Rect& frame, const ui::Color& color, double scale)
    : ui::View(frame, ui::ShapeLayer::create())
    , m_check(layerAs<ui::ShapeLayer>())
{
    m_check->setPath(checkPath(scale));
    m_check->setStrokeColor(color);
    m_check->setFillColor(ui::Color::clearColor());
    m_check->setLineWidth(kLineWidth);
    m_check->setLineCap(ui::LineCap::Round);
    m_check->setLineJoin(ui::LineJoin::Round);
    m_check->setStrokeStart(0);
    m_check->setStrokeEnd(0);
}

ui::Path DACheckAnimationView::checkPath(double scale)
{
    ui::Path path;
    path.moveTo({0 * scale, 10 * scale});
    // At scale 2 the points are (0, 20), (20, 36) and (48, 0), with y growing downwards: a short
    // stroke down to the corner, then a long one up.
    path.lineTo({10 * scale, 18 * scale});
    path.lineTo({24 * scale, 0 * scale});
    return path;
}

void DACheckAnimationView::hideCheck()
{
    // Changes only the layer's own value, so an animation still running goes on being shown until
    // it ends.
    m_check->setStrokeEnd(0);
}

void DACheckAnimationView::playCheckAnimationWithCompletion(Completion completion)
{
    m_animationCompletion = std::move(completion);
    // Without this the mark would vanish as soon as the animation ends and the layer's own value
    // shows again.
    m_check->setStrokeEnd(1);
    auto animation = ui::AnimationBasic::create("strokeEnd");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(kDuration);
    // Holds the first value, 0, during the delay. Otherwise the layer's own value of 1 would show
    // the full mark before the drawing starts.
    animation->setFillMode(ui::AnimationFillMode::Both);
    animation->setBeginTime(ui::Animation::currentMediaTime() + kDelay);
    animation->setTimingFunction(ui::AnimationTimingFunction::easeInEaseOut());
    animation->setRepeatCount(1);
    // shared_from_this() needs a view already owned by a shared_ptr, so views come from the create
    // functions; on any other view it throws.
    animation->setDelegate(std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this()));
    m_check->addAnimation(animation, kAnimationKey);
}

void DACheckAnimationView::animationDidStop(const std::shared_ptr<ui::Animation>&, bool finished)
{
    // The replaced animation reports here too, and runs the newest completion: one callback per stop.
    if (m_animationCompletion) {
        // Runs a copy, because the completion may play the mark again and so replace the stored
        // function while it executes.
        auto completion = m_animationCompletion;
        completion(finished);
    }
}
