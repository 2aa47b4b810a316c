// Diagnostics/Shared/Views/DACheckAnimationView.h
#pragma once
#include <UI/Animation.h>
#include <UI/AnimationDelegate.h>
#include <UI/Color.h>
#include <UI/ShapeLayer.h>
#include <UI/View.h>
#include <functional>
#include <memory>

// A check mark whose stroke is drawn in by an animation. The view's own layer is the shape layer that strokes
// the mark: two strokes in a 24 x 18 point box, scaled by the scale given at creation.
//
//     auto check = DACheckAnimationView::create({}, ui::Color::whiteColor(), 1.0);
//     check->playCheckAnimationWithCompletion([](bool finished) { ... });   // visible after 0.525 s
class DACheckAnimationView : public ui::View, public ui::AnimationDelegate {
public:
    using Completion = std::function<void(bool finished)>;
    static constexpr double kLineWidth = 5;
    static constexpr double kDelay = 0.15;
    static constexpr double kDuration = 0.375;
    static constexpr const char* kAnimationKey = "strokeEndAnimation";

    // initWithFrame:color:scale:
    static std::shared_ptr<DACheckAnimationView> create(const ui::Rect& frame, const ui::Color& color, double scale);
    // initWithColor:lineWidth:scale:
    static std::shared_ptr<DACheckAnimationView> createWithLineWidth(const ui::Color& color, double lineWidth,
                                                                     double scale);
    DACheckAnimationView(const ui::Rect& frame, const ui::Color& color, double scale);

    void hideCheck();
    void playCheckAnimationWithCompletion(Completion completion);
    void animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished) override;

    std::shared_ptr<ui::ShapeLayer> check() const { return m_check; }
    void setCheck(std::shared_ptr<ui::ShapeLayer> check) { m_check = std::move(check); }
    const Completion& animationCompletion() const { return m_animationCompletion; }
    void setAnimationCompletion(Completion completion) { m_animationCompletion = std::move(completion); }

    // The mark's path for a scale, in view coordinates.
    static ui::Path checkPath(double scale);

private:
    std::shared_ptr<ui::ShapeLayer> m_check;
    Completion m_animationCompletion;
};
