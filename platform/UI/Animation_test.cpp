// platform/UI/Animation_test.cpp
#include <Core/VirtualClock.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationEngine.h>
#include <UI/AnimationKeyframe.h>
#include <UI/AnimationSpring.h>
#include <UI/ScrollView.h>
#include <UI/ShapeLayer.h>
#include <UI/Window.h>
#include <UI/Transaction.h>
#include <UI/View.h>
#include <UI/ViewAnimation.h>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {
// Records what the delegate hears, with the media time it heard it at.
class Recorder : public AnimationDelegate {
public:
    // Checks timing curves, explicit animations, implicit transactions, view animations and the
    // scroll indicator flash against numbers worked out by hand. Tests that depend on time make a
    // virtual clock first, add animations, advance the clock and then read the presentation value,
    // which may differ from the model value. Delegates and completion blocks write what they hear
    // into local lists, so both the order and the moment of callbacks can be compared. Where an
    // implicit animation is wanted, the layer is made first and Transaction::flush ends the
    // transaction it was made in. Animations hold their delegates weakly, so the tests keep them
    // alive.
    struct Event {
        std::string what;
        std::shared_ptr<Animation> animation;
        double time;
    };
    void animationDidStart(const std::shared_ptr<Animation>& a) override
    {
        events.push_back({"start", a, Animation::currentMediaTime()});
    }
    void animationDidStop(const std::shared_ptr<Animation>& a, bool finished) override
    {
        // Keeps natural ends and early removals apart by name, so one list of strings can check
        // both order and outcome.
        events.push_back({finished ? "finished" : "stopped", a, Animation::currentMediaTime()});
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.what);
        return out;
    }
    std::vector<Event> events;
};

double presented(const Layer& layer, const std::string& key)
{
    // std::get throws when the property does not hold a double, so this is for numeric properties
    // such as strokeEnd and opacity only.
    return std::get<double>(AnimationEngine::shared().presentationValue(layer, key));
}

std::shared_ptr<AnimationBasic> strokeAnimation(double from, double to, double duration,
                                                const std::shared_ptr<Recorder>& delegate)
{
    // No timing function is set, and the tests read the progress as linear: 0.25 s into a 0.5 s
    // run from 0 to 1 they expect 0.5.
    auto a = AnimationBasic::create("strokeEnd");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    a->setDelegate(delegate);
    return a;
}

// A layer that exists since before this turn's implicit transaction, so that its changes may animate.
std::shared_ptr<ShapeLayer> settledShapeLayer()
{
    auto layer = std::make_shared<ShapeLayer>();
    // Without the flush the layer would still be in the transaction it was made in, and a change
    // would jump instead of animating.
    Transaction::flush();
    return layer;
}
}

TEST(AnimationTimingFunction, CurvesHaveTheirShape)
{
    struct Case { std::shared_ptr<AnimationTimingFunction> f; double at, expected, tolerance; };
    // Ease-in and ease-out mirror each other, so their values at 0.5 add up to 1: 0.3153 + 0.6847.
    // The rows with tolerance 0 demand exact ends, and -1 and 2 check that times outside 0..1 are
    // clamped.
    const Case cases[] = {
        {AnimationTimingFunction::linear(), 0.3, 0.3, 1e-9},
        {AnimationTimingFunction::easeInEaseOut(), 0.5, 0.5, 1e-6},
        {AnimationTimingFunction::easeIn(), 0.5, 0.3153, 1e-3},
        {AnimationTimingFunction::easeOut(), 0.5, 0.6847, 1e-3},
        {AnimationTimingFunction::create(0.3, 0.003, 0.536, 0.944), 0, 0, 0},
        {AnimationTimingFunction::create(0.3, 0.003, 0.536, 0.944), 1, 1, 0},
        {AnimationTimingFunction::easeOut(), -1, 0, 0},
        {AnimationTimingFunction::easeOut(), 2, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.f->valueAt(c.at), c.expected, c.tolerance) << c.at;
    // Monotonic for a curve with control points inside the unit square.
    auto f = AnimationTimingFunction::create(0.3, 0.003, 0.536, 0.944);
    // Compares each sample with the one 0.01 before it, so a search that settled on a wrong root
    // would show up as a step backwards.
    for (double t = 0.01; t <= 1; t += 0.01)
        EXPECT_GE(f->valueAt(t), f->valueAt(t - 0.01));
    // Compares pointers, not curves: the lookup by name must hand out the same shared object as
    // the direct call.
    EXPECT_EQ(AnimationTimingFunction::named("easeOut"), AnimationTimingFunction::easeOut());
    EXPECT_FALSE(AnimationTimingFunction::named("bouncy"));
}

TEST(Animation, ReplacingUnderAKeyReportsNotFinished)
{
    core::VirtualTime time;
    auto layer = std::make_shared<ShapeLayer>();
    auto delegate = std::make_shared<Recorder>();
    auto first = strokeAnimation(0, 1, 1.0, delegate);
    auto second = strokeAnimation(0, 1, 0.5, delegate);
    layer->addAnimation(first, "strokeEndAnimation");
    // The first animation is 0.4 s into its 1 s run, so it has been heard to start and is still
    // running when it is replaced.
    time.advance(0.4);
    EXPECT_EQ(layer->animationForKey("strokeEndAnimation"), first);
    layer->addAnimation(second, "strokeEndAnimation");
    // The replaced one hears at once that it did not finish; the new one runs its own course.
    ASSERT_EQ(delegate->names(), (std::vector<std::string>{"start", "stopped"}));
    // The stop must carry the replaced animation, not the new one that now holds the key.
    EXPECT_EQ(delegate->events[1].animation, first);
    EXPECT_EQ(layer->animationForKey("strokeEndAnimation"), second);
    // The second starts over from its own from value of 0, although the first was showing 0.4 at
    // this moment.
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 0.0, 1e-9);
    // Half of the second's 0.5 s has passed, so a linear run shows 0.5. The first would be at 0.65
    // had it gone on.
    time.advance(0.25);
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 0.5, 1e-9);
    time.advance(0.25);
    ASSERT_EQ(delegate->names(), (std::vector<std::string>{"start", "stopped", "start", "finished"}));
    EXPECT_EQ(delegate->events[3].animation, second);
    // Measured from the second's own start, which shows that the time the first had used does not
    // shorten its run.
    EXPECT_NEAR(delegate->events[3].time - delegate->events[2].time, 0.5, 1e-9);
    EXPECT_FALSE(layer->animationForKey("strokeEndAnimation"));   // removed on completion
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 1.0, 1e-9);      // the model value again
}

TEST(Animation, RemovingByKeyOrAllStopsWithoutFinishing)
{
    core::VirtualTime time;
    auto layer = std::make_shared<ShapeLayer>();
    auto delegate = std::make_shared<Recorder>();
    // All three animate the same property under different keys, so they sit side by side instead
    // of replacing one another.
    layer->addAnimation(strokeAnimation(0, 1, 2, delegate), "a");
    layer->addAnimation(strokeAnimation(0, 1, 2, delegate), "b");
    layer->addAnimation(strokeAnimation(0, 1, 2, delegate), "c");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"a", "b", "c"}));
    layer->removeAnimationForKey("b");
    // Removing a key that is not there must change nothing and send no event; the count of three
    // stops below would show it.
    layer->removeAnimationForKey("missing");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"a", "c"}));
    layer->removeAllAnimations();
    EXPECT_FALSE(layer->hasAnimations());
    // No time has passed since the animations were added, so none was heard to start, yet each one
    // reports its stop.
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"stopped", "stopped", "stopped"}));
    // Goes past the 2 s the animations would have taken, so a start or end still queued for a
    // removed one would be heard.
    time.advance(3);   // nothing left to start or finish
    EXPECT_EQ(delegate->events.size(), 3u);
}

TEST(Animation, BeginTimeFillModeAndRemovalOnCompletion)
{
    // A check mark's draw-in: 0 -> 1 over 0.375 s starting 0.15 s from now, filled both ways.
    core::VirtualTime time;
    auto layer = std::make_shared<ShapeLayer>();
    layer->setStrokeEnd(1);
    auto delegate = std::make_shared<Recorder>();
    auto draw = strokeAnimation(0, 1, 0.375, delegate);
    draw->setFillMode(AnimationFillMode::Both);
    // The begin time is a point on the media clock, not a delay, hence the current time is added.
    draw->setBeginTime(Animation::currentMediaTime() + 0.15);
    draw->setTimingFunction(AnimationTimingFunction::easeInEaseOut());
    layer->addAnimation(draw, "strokeEndAnimation");

    struct Step { double advance; double shown; size_t events; };
    // The advances add up to 0.1, 0.3375 and 0.525 s. The draw-in runs from 0.15 to 0.525 s, so
    // the second row lies 0.1875 s into 0.375 s, where the symmetric curve gives 0.5.
    const Step steps[] = {
        {0.1, 0.0, 0},              // before its begin: holds the first value (backwards fill)
        {0.05 + 0.1875, 0.5, 1},    // half-way, symmetric curve; it has started
        {0.1875, 1.0, 2},           // finished and taken off: the model value shows
    };
    for (const auto& s : steps) {
        time.advance(s.advance);
        EXPECT_NEAR(presented(*layer, "strokeEnd"), s.shown, 1e-6);
        EXPECT_EQ(delegate->events.size(), s.events);
    }
    // The steps moved the clock by 0.525 s in all, so subtracting that gives the moment of adding;
    // the start must be heard 0.15 s after it.
    EXPECT_NEAR(delegate->events[0].time - (time.monotonic() - 0.525), 0.15, 1e-9);

    // Kept after completion without a forwards fill: it stays on the layer but shows nothing.
    auto kept = strokeAnimation(0, 0.5, 0.2, delegate);
    kept->setRemovedOnCompletion(false);
    layer->addAnimation(kept, "kept");
    // The animation lasts 0.2 s, so it is over by now, but it still holds its key.
    time.advance(0.3);
    EXPECT_EQ(layer->animationForKey("kept"), kept);
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 1.0, 1e-9);
    // Changing the fill mode after the end shows at once, because the value is worked out when it
    // is asked for. The end value 0.5 now covers the model value 1.
    kept->setFillMode(AnimationFillMode::Forwards);
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 0.5, 1e-9);
}

TEST(Animation, RepeatAndAutoreverse)
{
    core::VirtualTime time;
    auto layer = std::make_shared<Layer>();
    auto a = AnimationBasic::create("opacity");
    a->setFromValue(0.0);
    a->setToValue(1.0);
    a->setDuration(1);
    // With autoreverse each repeat takes 1 s forward and 1 s back, so two repeats last 4 s.
    a->setRepeatCount(2);
    a->setAutoreverses(true);
    layer->addAnimation(a, "pulse");
    struct Step { double at; double opacity; };
    // 0.25 is on the first way up and 1.25 on the way back, at 1 - 0.25. 2.5 is half-way up in the
    // second repeat, and 3.75 is on its way back, at 1 - 0.75.
    const Step steps[] = {{0.25, 0.25}, {1.25, 0.75}, {2.5, 0.5}, {3.75, 0.25}};
    double elapsed = 0;
    for (const auto& s : steps) {
        // The table holds times since the start, while advance takes a difference, so the time
        // already elapsed is taken off.
        time.advance(s.at - elapsed);
        elapsed = s.at;
        EXPECT_NEAR(presented(*layer, "opacity"), s.opacity, 1e-9) << s.at;
    }
    EXPECT_TRUE(layer->hasAnimations());
    time.advance(0.25);   // 2 x (1 + 1) seconds
    EXPECT_FALSE(layer->hasAnimations());
}

TEST(Animation, DiscreteKeyframesStepThroughSpriteFrames)
{
    // Frames 0..7 of a 23-frame sheet at 15 frames per second, shown through the contents rectangle.
    core::VirtualTime time;
    auto layer = std::make_shared<Layer>();
    auto frames = AnimationKeyframe::create("contentsRect");
    std::vector<LayerValue> values;
    std::vector<double> keyTimes;
    for (int f = 0; f <= 7; ++f) {
        // The width is the difference of the two edges, so that each frame ends exactly where the
        // next one is computed to begin.
        values.push_back(Rect{f / 23.0, 0, (f + 1) / 23.0 - f / 23.0, 1});
        keyTimes.push_back(f / 8.0);
    }
    // Eight discrete values need nine key times. The last one closes the interval of frame 7;
    // without it the count would not match and the times would be spread evenly instead.
    keyTimes.push_back(1.0);
    frames->setValues(values);
    frames->setKeyTimes(keyTimes);
    frames->setCalculationMode(AnimationCalculationMode::Discrete);
    // Eight frames at 1/15 s each, so a key time step of 1/8 is one frame.
    frames->setDuration(8.0 / 15.0);
    // The model already holds the last frame, so nothing jumps when the animation is taken off.
    // The layer was made in this turn, so setting it starts no implicit animation.
    layer->setContentsRect(std::get<Rect>(values.back()));   // rests on the last frame
    layer->addAnimation(frames, "spin-up");
    struct Step { double at; int frame; };
    // At 4.2/15 s the fraction is 4.2/8 = 0.525, between the key times 0.5 and 0.625, so frame 4
    // shows. The last row is past the end at 8/15 s and reads the model value.
    const Step steps[] = {{0.01, 0}, {1.5 / 15, 1}, {4.2 / 15, 4}, {7.9 / 15, 7}, {9.0 / 15, 7}};
    double elapsed = 0;
    for (const auto& s : steps) {
        time.advance(s.at - elapsed);
        elapsed = s.at;
        auto shown = std::get<Rect>(AnimationEngine::shared().presentationValue(*layer, "contentsRect"));
        EXPECT_NEAR(shown.x(), s.frame / 23.0, 1e-12) << s.at;
    }
    EXPECT_FALSE(layer->hasAnimations());
}

TEST(Animation, LinearKeyframesBlendWithinSegments)
{
    core::VirtualTime time;
    auto layer = std::make_shared<Layer>();
    auto a = AnimationKeyframe::create("opacity");
    a->setValues({0.0, 1.0, 0.5});
    // Over 4 s the first segment takes 1 s and the second 3 s, so the two run at different speeds.
    a->setKeyTimes({0, 0.25, 1});
    a->setDuration(4);
    layer->addAnimation(a, "k");
    struct Step { double at; double opacity; };
    // At 2.5 s the fraction is 0.625, half-way through the second segment, between 1 and 0.5:
    // 0.75. At 3.5 s there is 0.5 s of 3 s left, so a sixth of the 0.5 drop is still to come.
    const Step steps[] = {{0.5, 0.5}, {1.0, 1.0}, {2.5, 0.75}, {3.5, 0.5 + 0.5 * (0.5 / 3)}};
    double elapsed = 0;
    for (const auto& s : steps) {
        time.advance(s.at - elapsed);
        elapsed = s.at;
        EXPECT_NEAR(presented(*layer, "opacity"), s.opacity, 1e-9) << s.at;
    }
}

TEST(AnimationSpring, MotionFollowsItsParameters)
{
    struct Case { double mass, stiffness, damping, velocity; bool overshoots; double settlesBefore; };
    // The damping ratio, damping / (2 * sqrt(stiffness * mass)), is about 0.82, 1, 2 and 0.1 for
    // these rows, so the three branches of progressAt are all run.
    const Case cases[] = {
        {2, 300, 40, 0, true, 0.91},   // an alert sheet's slide: comes to rest within its 0.91 s
        {1, 100, 20, 0, false, 1.0},   // critically damped: never passes the end
        {1, 100, 40, 0, false, 3.0},   // overdamped
        {1, 100, 2, 0, true, 8.0},     // lightly damped: rings
    };
    for (const auto& c : cases) {
        auto spring = AnimationSpring::create("position");
        spring->setMass(c.mass);
        spring->setStiffness(c.stiffness);
        spring->setDamping(c.damping);
        spring->setInitialVelocity(c.velocity);
        double peak = 0;
        // Looks for the highest point reached in 5 s. Row one passes the end by only about 1 %, so
        // the samples have to be fine.
        for (double t = 0; t < 5; t += 0.001)
            peak = std::max(peak, spring->progressAt(t));
        EXPECT_EQ(peak > 1.0 + 1e-6, c.overshoots) << c.stiffness << "/" << c.damping;
        EXPECT_LT(spring->settlingDuration(), c.settlesBefore) << c.stiffness << "/" << c.damping;
        // Just after the settling time the spring must be within the same 0.1 % that
        // settlingDuration uses.
        EXPECT_NEAR(spring->progressAt(spring->settlingDuration() + 0.01), 1.0, 1e-3);
        EXPECT_EQ(spring->progressAt(0), 0.0);
    }
    // A push toward the end gets there sooner.
    auto slow = AnimationSpring::create(), fast = AnimationSpring::create();
    // With the default mass 1 and stiffness 100, damping 20 is critical, so neither spring rings
    // and the initial velocity is the only difference.
    slow->setDamping(20);
    fast->setDamping(20);
    fast->setInitialVelocity(10);
    // At 0.05 s the slow one has made 1 - 1.5 * exp(-0.5), about 0.09 of the change, the pushed
    // one 1 - exp(-0.5), about 0.39.
    EXPECT_GT(fast->progressAt(0.05), slow->progressAt(0.05));
}

TEST(Transaction, CompletionRunsWhenItsAnimationsEnd)
{
    core::VirtualTime time;
    auto mask = settledShapeLayer();
    bool completed = false;
    Transaction::begin();
    Transaction::setAnimationDuration(0.5);
    Transaction::setAnimationTimingFunction(AnimationTimingFunction::easeOut());
    // Set before the change, so that the transaction already has its completion when the animation
    // is made.
    Transaction::setCompletionBlock([&] { completed = true; });
    mask->setStrokeEnd(0.6);
    Transaction::commit();
    EXPECT_EQ(mask->strokeEnd(), 0.6);   // the model value changes at once
    // Half of the 0.5 s: ease-out has made about 0.685 of the change, so about 0.726 shows on the
    // way from 1 to 0.6.
    time.advance(0.25);
    double eased = AnimationTimingFunction::easeOut()->valueAt(0.5);
    EXPECT_NEAR(presented(*mask, "strokeEnd"), 1.0 + (0.6 - 1.0) * eased, 1e-9);
    EXPECT_FALSE(completed);
    // At 0.45 s the animation is still running. Together with the check at 0.5 s this pins the
    // completion to the end of the animation.
    time.advance(0.2);
    EXPECT_FALSE(completed);
    time.advance(0.05);
    EXPECT_TRUE(completed);
    EXPECT_NEAR(presented(*mask, "strokeEnd"), 0.6, 1e-9);
}

TEST(Transaction, DisabledActionsJumpAndStillComplete)
{
    core::VirtualTime time;
    auto mask = settledShapeLayer();
    int completions = 0;
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setAnimationDuration(0);
    Transaction::setCompletionBlock([&] { ++completions; });
    mask->setStrokeEnd(0.001);
    Transaction::commit();
    // The clock has not moved: with no animation to wait for, the completion has run by the time
    // commit returns, and just once.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(mask->hasAnimations());
    EXPECT_NEAR(presented(*mask, "strokeEnd"), 0.001, 1e-12);

    // Nested: the inner setting ends with the inner transaction; the outer duration applies again.
    Transaction::begin();
    Transaction::setAnimationDuration(2);
    Transaction::begin();
    Transaction::setDisableActions(true);
    mask->setStrokeEnd(0.2);
    Transaction::commit();
    // The layer is settled and the outer duration is 2, so only the inner transaction's disabled
    // actions can have kept this change from animating.
    EXPECT_FALSE(mask->hasAnimations());
    mask->setLineWidth(4);
    Transaction::commit();
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(mask->animationForKey("lineWidth"));
    EXPECT_EQ(mask->animationForKey("lineWidth")->duration(), 2);
}

TEST(Transaction, ReplacedAnimationsStillCompleteTheTransaction)
{
    core::VirtualTime time;
    auto layer = settledShapeLayer();
    std::vector<bool> results;
    Transaction::begin();
    // The first animation goes from 1 to 0.5 in 1 s, so the interruption comes half-way in time.
    Transaction::setAnimationDuration(1);
    Transaction::setCompletionBlockWithFinished([&](bool finished) { results.push_back(finished); });
    layer->setStrokeEnd(0.5);
    Transaction::commit();
    time.advance(0.5);
    Transaction::begin();
    Transaction::setAnimationDuration(1);
    layer->setStrokeEnd(0.0);   // replaces the running animation under "strokeEnd"
    Transaction::commit();
    // Heard without advancing the clock: replacing the animation is enough to complete the first
    // transaction, with false. The default curve is at about 0.80 by then, so the new animation
    // starts from about 0.60.
    ASSERT_EQ(results, (std::vector<bool>{false}));
    // It starts from what was on screen half-way through the first one (default timing).
    EXPECT_NEAR(presented(*layer, "strokeEnd"), 1 - 0.5 * AnimationTimingFunction::defaultTiming()->valueAt(0.5), 1e-9);
}

TEST(Transaction, LayersDoNotAnimateInTheTurnTheyWereMadeIn)
{
    core::VirtualTime time;
    auto fresh = std::make_shared<ShapeLayer>();
    // This change belongs to the same implicit transaction as the layer's creation, so it only
    // sets the model value.
    fresh->setStrokeEnd(0.3);
    EXPECT_FALSE(fresh->hasAnimations());
    Transaction::flush();
    fresh->setStrokeEnd(0.6);
    EXPECT_TRUE(fresh->animationForKey("strokeEnd"));
    // No transaction set a duration, so this is the default for implicit animations.
    EXPECT_EQ(fresh->animationForKey("strokeEnd")->duration(), 0.25);

    // The turn of the main run loop ends the implicit transaction as well.
    auto later = std::make_shared<ShapeLayer>();
    later->setStrokeEnd(0.5);
    EXPECT_FALSE(later->hasAnimations());
    // Advancing the clock lets the main run loop turn, which ends the transaction without an
    // explicit flush.
    time.advance(0.01);
    later->setStrokeEnd(0.2);
    EXPECT_TRUE(later->animationForKey("strokeEnd"));

    // A view's own layer animates only inside a view animation block.
    auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
    Transaction::flush();
    // The view was flushed too, so a fresh layer is not the reason that nothing animates here;
    // being a view's own layer is.
    view->setAlpha(0.5);
    EXPECT_FALSE(view->layer()->hasAnimations());
    // Setting alpha shows up as an animation of the layer's opacity, under that key.
    View::animate(0.3, [&] { view->setAlpha(0.2); });
    EXPECT_TRUE(view->layer()->animationForKey("opacity"));
}

TEST(ViewAnimation, FrameAnimatesAndCompletesWithFinished)
{
    core::VirtualTime time;
    auto view = std::make_shared<View>(Rect{0, 0, 20, 20});
    Transaction::flush();
    std::vector<bool> results;
    View::animate(1.0, 0, ViewAnimationOption::CurveLinear, [&] { view->setFrame({100, 40, 40, 20}); },
                  [&](bool finished) { results.push_back(finished); });
    EXPECT_EQ(view->frame(), (Rect{100, 40, 40, 20}));   // model at once
    time.advance(0.5);
    auto shown = view->layer()->presentationLayer();
    // The frame change moves the layer's position, its centre here, from x = 10 to 100 + 40 / 2 =
    // 120. Half-way on a linear curve that is 65.
    EXPECT_NEAR(shown->position().x, (10 + 120) / 2.0, 1e-9);
    // The width goes from 20 to 40, so position and bounds must be in step at the middle.
    EXPECT_NEAR(shown->bounds().width(), 30, 1e-9);
    EXPECT_TRUE(results.empty());
    time.advance(0.5);
    EXPECT_EQ(results, (std::vector<bool>{true}));

    // Interrupted by another block on the same property: the first completion hears finished NO.
    View::animate(1.0, [&] { view->setAlpha(0); }, [&](bool finished) { results.push_back(finished); });
    // The fade to 0 has 0.8 s left, so the next block interrupts it.
    time.advance(0.2);
    View::animate(0.2, [&] { view->setAlpha(1); }, [&](bool finished) { results.push_back(finished); });
    // The false arrives before the clock moves again, and the second block's own completion is not
    // heard yet.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    // Completes the 0.2 s of the second block. The first, already told, must not be heard again.
    time.advance(0.2);
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));

    // Nothing animatable changed: completion at once, finished.
    View::animate(1.0, [] {}, [&](bool finished) { results.push_back(finished); });
    // The clock has not moved since the call, so the completion ran without waiting for the 1 s
    // given.
    EXPECT_EQ(results.size(), 4u);
    EXPECT_TRUE(results.back());
}

TEST(ViewAnimation, DelayHoldsTheOldValueAndSpringSettlesInTime)
{
    core::VirtualTime time;
    auto view = std::make_shared<View>(Rect{0, 0, 20, 20});
    Transaction::flush();
    bool done = false;
    // With a delay of 0.5 s and a duration of 0.15 s the end is due at 0.65 s.
    View::animate(0.15, 0.5, 0, [&] { view->setAlpha(0.25); }, [&](bool) { done = true; });
    time.advance(0.4);
    // At 0.4 s the delay still runs. The model alpha is already 0.25, so the old value 1 has to
    // come from the animation.
    EXPECT_NEAR(std::get<double>(AnimationEngine::shared().presentationValue(*view->layer(), "opacity")), 1.0, 1e-9);
    time.advance(0.25);
    EXPECT_TRUE(done);

    bool sprung = false;
    // Stores the finished flag itself, so the later check fails both when the completion is
    // missing and when it reports an interruption.
    View::animate(0.5, 0, 1.0, 0, 0, [&] { view->setCenter({110, 10}); }, [&](bool f) { sprung = f; });
    time.advance(0.25);
    double x = view->layer()->presentationLayer()->position().x;
    EXPECT_GT(x, 10);
    EXPECT_LE(x, 110 + 1e-9);   // damping ratio 1: no overshoot
    time.advance(0.25);
    EXPECT_TRUE(sprung);
    // Exact equality holds because the animation is over and the model value shows, not the last
    // value of the spring.
    EXPECT_EQ(view->layer()->presentationLayer()->position().x, 110);
}

TEST(ViewAnimation, WithoutAnimationAndRemovingAll)
{
    core::VirtualTime time;
    auto parent = std::make_shared<View>(Rect{0, 0, 50, 50});
    auto child = std::make_shared<View>(Rect{0, 0, 5, 5});
    parent->addSubview(child);
    Transaction::flush();
    View::animate(1, [&] {
        // Inside the same block the parent's change is made without animation and the child's with
        // it, so the setting must end with the inner call.
        View::performWithoutAnimation([&] { parent->setAlpha(0.5); });
        child->setAlpha(0.5);
    });
    EXPECT_FALSE(parent->layer()->hasAnimations());
    EXPECT_TRUE(child->layer()->hasAnimations());
    // With false only the parent's own layer is cleared, so the child keeps its animation; with
    // true below the subviews are cleared as well.
    parent->_removeAllAnimations(false);
    EXPECT_TRUE(child->layer()->hasAnimations());
    parent->_removeAllAnimations(true);
    EXPECT_FALSE(child->layer()->hasAnimations());
}

namespace {
// Hears one animation's start and stop and hands them to the test.
class CallbackDelegate : public AnimationDelegate {
public:
    std::function<void()> onStart;
    std::function<void(bool finished)> onStop;
    void animationDidStart(const std::shared_ptr<Animation>&) override
    {
        // Either callback may be left unset, and calling an empty std::function would throw.
        if (onStart)
            onStart();
    }
    void animationDidStop(const std::shared_ptr<Animation>&, bool finished) override
    {
        if (onStop)
            onStop(finished);
    }
};

// A linear 0 -> 1 (even steps) or 1 -> 0 (odd steps) strokeEnd animation, so that mid-way it always shows 0.5.
std::shared_ptr<AnimationBasic> chainStep(int step, double duration, const std::shared_ptr<CallbackDelegate>& delegate)
{
    auto a = AnimationBasic::create("strokeEnd");
    // Each step starts from the value where the one before it ended, so a chain runs on without a
    // jump.
    a->setFromValue(step % 2 == 0 ? 0.0 : 1.0);
    a->setToValue(step % 2 == 0 ? 1.0 : 0.0);
    a->setDuration(duration);
    a->setTimingFunction(AnimationTimingFunction::linear());
    a->setDelegate(delegate);
    return a;
}
}

TEST(Animation, AnimationsStartedFromStopCallbacksRunTheirCourseInTurn)
{
    // Each way of hearing that an animation stopped; the next step of the chain is started from inside it.
    using Done = std::function<void(bool)>;
    struct Case {
        const char* name;
        // Starts step `step` on the layer (or view) and calls `done` when it stops.
        std::function<void(int step, Done done)> start;
        // A reference, so the layer or view must outlive the table; both are locals declared
        // before it.
        const Layer& shown;   // where the steps show, under `key`
        const char* key;
    };
    core::VirtualTime time;
    auto layer = std::make_shared<ShapeLayer>();
    auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<std::shared_ptr<CallbackDelegate>> delegates;   // animations hold their delegates weakly
    auto byDelegate = [&](const std::string& key) {
        // The key is captured by value because the parameter is gone once byDelegate returns. The
        // rest are locals of the test that outlive the table.
        return [&, key](int step, Done done) {
            auto delegate = std::make_shared<CallbackDelegate>();
            delegate->onStop = std::move(done);
            delegates.push_back(delegate);
            // An empty key asks for a separate key per step (step0, step1, step2). Otherwise each
            // step is added under the key the stopped one had, from inside its stop callback.
            layer->addAnimation(chainStep(step, 0.5, delegate), key.empty() ? "step" + std::to_string(step) : key);
        };
    };
    const Case cases[] = {
        {"delegate, same key", byDelegate("chain"), *layer, "strokeEnd"},
        {"delegate, own keys", byDelegate(""), *layer, "strokeEnd"},
        {"transaction completion",
         [&](int step, Done done) {
             Transaction::begin();
             Transaction::setAnimationDuration(0.5);
             Transaction::setAnimationTimingFunction(AnimationTimingFunction::linear());
             Transaction::setCompletionBlockWithFinished(std::move(done));
             // The chain starts from a model value of 0, so every step changes the value; setting
             // an equal one would give nothing to animate.
             layer->setStrokeEnd(step % 2 == 0 ? 1.0 : 0.0);
             Transaction::commit();
         },
         *layer, "strokeEnd"},
        {"view animation completion",
         [&](int step, Done done) {
             View::animate(0.5, 0, ViewAnimationOption::CurveLinear,
                           [&] { view->setAlpha(step % 2 == 0 ? 1.0 : 0.0); }, std::move(done));
         },
         *view->layer(), "opacity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both models back to 0 without animating, since the cases share the layer and the
        // view. The flush then ends this transaction, which also settles the objects made above.
        Transaction::setDisableActions(true);
        layer->setStrokeEnd(0);
        view->setAlpha(0);
        Transaction::setDisableActions(false);
        Transaction::flush();

        struct Stop {
            int step;
            bool finished;
            double at;
        };
        std::vector<Stop> stops;
        // Stop times are taken relative to this, because the clock runs on from case to case.
        const double t0 = Animation::currentMediaTime();
        // The lambda calls itself through the variable it captures by reference, so startStep must
        // live until the chain has ended. The step number is copied into the inner callback, as
        // the parameter is gone when the stop arrives.
        std::function<void(int)> startStep = [&](int step) {
            c.start(step, [&, step](bool finished) {
                stops.push_back({step, finished, Animation::currentMediaTime() - t0});
                // Steps 0, 1 and 2 run. The next is started inside the callback, while the engine
                // is still reporting the stop of this one.
                if (step < 2)
                    startStep(step + 1);
            });
        };
        startStep(0);
        for (int step = 0; step < 3; ++step) {
            // Mid-way through each step: it is moving, and only the steps before it have stopped.
            time.advance(0.25);
            // Rising and falling steps both pass 0.5 half-way. A step that began late, or was
            // ended together with the one before it, would show another value.
            EXPECT_NEAR(std::get<double>(AnimationEngine::shared().presentationValue(c.shown, c.key)), 0.5, 1e-9)
                << "step " << step;
            EXPECT_EQ(stops.size(), static_cast<size_t>(step)) << "step " << step;
            // Reaches the end of the step, where its stop starts the next one at the same moment.
            time.advance(0.25);
        }
        // The loop below indexes three entries, so a shorter list has to end the test here.
        ASSERT_EQ(stops.size(), 3u);
        for (int step = 0; step < 3; ++step) {
            EXPECT_EQ(stops[step].step, step);
            EXPECT_TRUE(stops[step].finished) << "step " << step;
            // Stops are due at 0.5, 1.0 and 1.5 s, so a delay between steps would add up and be
            // seen.
            EXPECT_NEAR(stops[step].at, 0.5 * (step + 1), 1e-9) << "step " << step;
        }
        EXPECT_FALSE(c.shown.hasAnimations());
        EXPECT_FALSE(AnimationEngine::shared().hasRunningAnimations());
        // A further second without events shows that no step is reported twice and that no start
        // was left behind.
        time.advance(1);
        EXPECT_EQ(stops.size(), 3u);
    }
}

TEST(Animation, OnlyAnimationsThatCanBeSeenKeepTheScreenFromRest)
{
    // A spinner in a container: hiding either one (or both) leaves its running animation out of what is seen.
    core::VirtualTime time;
    auto container = std::make_shared<Layer>();
    auto spinner = std::make_shared<ShapeLayer>();
    container->addSublayer(spinner);
    spinner->addAnimation(strokeAnimation(0, 1, 2, nullptr), "spin");
    struct Case { bool containerHidden, spinnerHidden, seen; };
    // The animation runs in all four rows; hiding either layer is enough to make it unseen.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    auto& engine = AnimationEngine::shared();
    for (const auto& c : cases) {
        container->setHidden(c.containerHidden);
        spinner->setHidden(c.spinnerHidden);
        // Hidden or not, the animation still counts as running, so only the second query depends
        // on visibility.
        EXPECT_TRUE(engine.hasRunningAnimations());
        EXPECT_EQ(engine.hasVisibleRunningAnimations(), c.seen)
            << "container hidden " << c.containerHidden << ", spinner hidden " << c.spinnerHidden;
    }
    // Both are shown again before the end, so the final false comes from the animation having
    // ended and not from hiding.
    container->setHidden(false);
    spinner->setHidden(false);
    time.advance(3);   // it ends
    EXPECT_FALSE(engine.hasRunningAnimations());
    EXPECT_FALSE(engine.hasVisibleRunningAnimations());
}

TEST(Animation, RemovalFromInsideCallbacksReportsNotFinished)
{
    core::VirtualTime time;
    auto layer = std::make_shared<ShapeLayer>();
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<CallbackDelegate>> delegates;
    auto delegateFor = [&](const std::string& name) {
        auto d = std::make_shared<CallbackDelegate>();
        // Captures the list by reference and the name by value, since the name parameter does not
        // outlive the call.
        d->onStart = [&heard, name] { heard.push_back(name + " start"); };
        d->onStop = [&heard, name](bool finished) { heard.push_back(name + (finished ? " finished" : " stopped")); };
        delegates.push_back(d);
        return d;
    };
    const double t0 = Animation::currentMediaTime();
    auto companion = delegateFor("companion");
    auto first = delegateFor("first");
    auto second = delegateFor("second");
    auto third = delegateFor("third");
    std::vector<double> thirdStops;

    // The first's stop adds the second and removes the long companion; the second removes itself as it starts;
    // hearing that, its stop adds the third, which runs to its end.
    first->onStop = [&, record = first->onStop](bool finished) {
        // The capture copied the plain recording callback before it was replaced, so the event is
        // written down before the actions that it triggers.
        record(finished);
        layer->addAnimation(chainStep(1, 0.5, second), "second");
        // The companion has run 0.5 s of its 5 s, so its removal reports a stop that is not
        // finished, from inside another animation's stop.
        layer->removeAnimationForKey("companion");
    };
    second->onStart = [&, record = second->onStart] {
        record();
        // Removes the animation while its own start is being reported; the stop must still follow
        // the start.
        layer->removeAnimationForKey("second");
    };
    second->onStop = [&, record = second->onStop](bool finished) {
        record(finished);
        layer->addAnimation(chainStep(2, 0.5, third), "third");
    };
    third->onStop = [&, record = third->onStop](bool finished) {
        record(finished);
        thirdStops.push_back(Animation::currentMediaTime() - t0);
    };
    layer->addAnimation(chainStep(0, 5, companion), "companion");
    layer->addAnimation(chainStep(0, 0.5, first), "first");
    // The whole cascade takes place within this one advance, at the 0.5 s mark where the first
    // ends.
    time.advance(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"companion start", "first start", "first finished", "companion stopped",
                                               "second start", "second stopped", "third start"}));
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"third"}));
    // The third began at 0.5 s, so at 0.75 s it is half-way from 0 to 1.
    time.advance(0.25);
    EXPECT_NEAR(std::get<double>(AnimationEngine::shared().presentationValue(*layer, "strokeEnd")), 0.5, 1e-9);
    // Also passes the 5 s at which the companion would have ended, so a leftover end event would
    // be heard.
    time.advance(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"companion start", "first start", "first finished", "companion stopped",
                                               "second start", "second stopped", "third start", "third finished"}));
    ASSERT_EQ(thirdStops.size(), 1u);
    // Started at 0.5 s with a duration of 0.5 s, so the stop falls at 1.0 s, with no time lost in
    // the nested callbacks.
    EXPECT_NEAR(thirdStops[0], 1.0, 1e-9);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST(ScrollViewFlash, TheCrownIndicatorShowsAMomentThenFades)
{
    core::VirtualTime time;
    auto window = ui::Window::create({0, 0, 184, 224});
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 184, 224});
    // The content is twice as high as the 224 point view, which gives the proportion of one half
    // used below.
    scroll->setContentSize({184, 448});
    scroll->setShowsVerticalScrollIndicator(false);   // the flash shows whether or not the indicators do
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    scroll->flashCrownScrollIndicator();
    auto indicator = scroll->crownIndicatorLayer();
    // Checked before use, because the lines after it dereference the layer.
    ASSERT_TRUE(indicator);
    ASSERT_TRUE(indicator->animationForKey(ui::ScrollView::kCrownIndicatorFlashKey));
    auto shown = [&] {
        return std::get<double>(ui::AnimationEngine::shared().presentationValue(*indicator, "opacity"));
    };
    EXPECT_NEAR(shown(), 1, 0.05) << "shown at once";
    // 224 / 448 of the 224 point edge is 112.
    EXPECT_DOUBLE_EQ(indicator->frame().height(), 112);   // half the content is visible: half the edge
    EXPECT_DOUBLE_EQ(indicator->frame().minX(), 180);
    // Half-way the fade must be under way but not over; the wide bounds leave the exact curve
    // open.
    time.advance(ui::ScrollView::kCrownIndicatorFlashSeconds / 2);
    EXPECT_GT(shown(), 0.05);
    EXPECT_LT(shown(), 0.95);
    // One and a half flash lengths have passed since the start, well beyond the end.
    time.advance(ui::ScrollView::kCrownIndicatorFlashSeconds);
    EXPECT_FALSE(indicator->animationForKey(ui::ScrollView::kCrownIndicatorFlashKey));
    // With the animation gone the model opacity shows, so it must be 0 for the indicator to stay
    // invisible.
    EXPECT_DOUBLE_EQ(shown(), 0) << "gone once the flash is over";
}
