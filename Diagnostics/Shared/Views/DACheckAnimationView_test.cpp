// Diagnostics/Shared/Views/DACheckAnimationView_test.cpp
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/DACheckAnimationView.h>
#include <Diagnostics/Shared/Views/testing/CWScreenFixture.h>
#include <UI/AnimationEngine.h>
#include <UI/Renderer.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads the value the animation shows at this moment, while check()->strokeEnd() gives the layer's
// own value, which is already 1 once playing starts.
double shownStrokeEnd(const DACheckAnimationView& view)
{
    return std::get<double>(ui::AnimationEngine::shared().presentationValue(*view.check(), "strokeEnd"));
}

}

TEST(DACheckAnimationView, MarkIsTwoStrokesScaledAndInvisibleUntilPlayed)
{
    CWScreenFixture screen(true);
    struct Case {
        double scale;
        ui::Size span;
    };
    // The spans are the path's 24 by 18 points times the scale, for example 24 x 0.8 = 19.2 and 18
    // x 0.8 = 14.4. The stroke's width is not part of the box.
    for (const auto& c : {Case{1, {24, 18}}, Case{2, {48, 36}}, Case{0.8, {19.2, 14.4}}}) {
        auto view = DACheckAnimationView::create({}, ui::Color::whiteColor(), c.scale);
        auto layer = view->check();
        ASSERT_EQ(layer, view->layer()) << "the view's own layer strokes the mark";
        auto box = layer->path().boundingBox();
        EXPECT_DOUBLE_EQ(box.width(), c.span.width) << c.scale;
        EXPECT_DOUBLE_EQ(box.height(), c.span.height) << c.scale;
        const auto& e = layer->path().elements();
        // One move and two lines. Asserted because the next line indexes the third element.
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[2].p, (ui::Point{24 * c.scale, 0}));
        EXPECT_EQ(layer->lineWidth(), 5) << "the line width does not scale";
        EXPECT_EQ(layer->strokeEnd(), 0);
        EXPECT_EQ(layer->strokeStart(), 0);
        EXPECT_TRUE(layer->fillColor().isClear());
        EXPECT_EQ(layer->lineCap(), ui::LineCap::Round);
        EXPECT_EQ(layer->lineJoin(), ui::LineJoin::Round);
    }
    auto thin = DACheckAnimationView::createWithLineWidth(ui::Color::redColor(), 2.5, 1);
    EXPECT_EQ(thin->check()->lineWidth(), 2.5);
    EXPECT_EQ(thin->check()->strokeColor(), ui::Color::redColor());
}

TEST(DACheckAnimationView, DrawInWaitsThenStrokesAndReportsOnce)
{
    CWScreenFixture screen(true);
    // In place before the mark is played, so that its begin time and the advances below are
    // counted on the same clock.
    core::VirtualTime time;
    auto view = DACheckAnimationView::create({0, 0, 24, 18}, ui::Color::whiteColor(), 1);
    std::vector<bool> calls;
    view->playCheckAnimationWithCompletion([&](bool finished) { calls.push_back(finished); });
    EXPECT_EQ(view->check()->strokeEnd(), 1) << "the final state is the model value at once";
    EXPECT_NEAR(shownStrokeEnd(*view), 0, 1e-9) << "held at its first value during the delay";
    time.advance(0.1);
    EXPECT_NEAR(shownStrokeEnd(*view), 0, 1e-9);
    // The clock now stands at 0.3375 s. Less the 0.15 s delay that is 0.1875 s, half of the 0.375
    // s stroke, and the easing curve is symmetric, so the value is near 0.5.
    time.advance(0.1875 + 0.05);   // half-way through the stroke, eased
    EXPECT_NEAR(shownStrokeEnd(*view), 0.5, 0.02);
    EXPECT_TRUE(calls.empty());
    // 0.5375 s, just past the end at 0.15 + 0.375 = 0.525 s.
    time.advance(0.2);
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    EXPECT_NEAR(shownStrokeEnd(*view), 1, 1e-9);
}

// Playing stores the new completion before it adds the animation that pushes out the old one, so
// the old one's stop already reaches the second callback and the first is never called.
TEST(DACheckAnimationView, ReplayingReportsTheReplacedOneToTheNewestCallback)
{
    CWScreenFixture screen(true);
    core::VirtualTime time;
    auto view = DACheckAnimationView::create({}, ui::Color::whiteColor(), 1);
    std::vector<std::string> calls;
    view->playCheckAnimationWithCompletion([&](bool f) { calls.push_back(f ? "first finished" : "first stopped"); });
    // 0.05 s into the first stroke, so the second play interrupts a running animation.
    time.advance(0.2);
    view->playCheckAnimationWithCompletion([&](bool f) { calls.push_back(f ? "second finished" : "second stopped"); });
    // The second animation ends 0.525 s after it starts, at 0.725 s on the clock, well inside this
    // step.
    time.advance(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second stopped", "second finished"}));
}

TEST(DACheckAnimationView, HideDuringDrawInVanishesWhenTheAnimationEnds)
{
    CWScreenFixture screen(true);
    core::VirtualTime time;
    auto view = DACheckAnimationView::create({}, ui::Color::whiteColor(), 1);
    bool finished = false;
    view->playCheckAnimationWithCompletion([&](bool f) { finished = f; });
    // Halfway through the time of the stroke's first 0.3 s, with 0.15 s of drawing done, so part
    // of the mark is showing when it is hidden.
    time.advance(0.3);
    view->hideCheck();
    EXPECT_TRUE(view->check()->animationForKey(DACheckAnimationView::kAnimationKey)) << "nothing is removed";
    EXPECT_GT(shownStrokeEnd(*view), 0);
    time.advance(0.3);
    EXPECT_TRUE(finished);
    // Compared exactly: the animation is over, so this is the 0 written by hideCheck() and not an
    // interpolated value.
    EXPECT_EQ(shownStrokeEnd(*view), 0);
}

TEST(DACheckAnimationView, RenderedMarkLightsItsPathOnlyOnceDrawn)
{
    for (bool compact : {true, false}) {
        CWScreenFixture screen(compact);
        core::VirtualTime time;
        auto view = DACheckAnimationView::create({20, 20, 48, 36}, ui::Color::whiteColor(), 2);
        auto window = screen.windowWith(view);
        // An empty completion is allowed, as animationDidStop() tests it before calling.
        view->playCheckAnimationWithCompletion({});
        auto before = window->snapshot();
        // Still at time zero, within the delay, so the mark must not flash up although the layer's
        // own stroke end is already 1.
        EXPECT_EQ(CWScreenFixture::litPixels(*before, {20, 20, 48, 36}), 0);
        time.advance(0.6);
        auto after = window->snapshot();
        screen.save(after, "check-mark");
        // The corner of the mark at (10, 18) x 2 and a point on the long stroke are lit; the box's top left is not.
        EXPECT_TRUE(CWScreenFixture::lit(*after, 20 + 20, 20 + 35));
        // The long stroke runs from (20, 36) to (48, 0) inside the view. Its midpoint is (34, 18),
        // and the view's origin adds 20 to each.
        EXPECT_TRUE(CWScreenFixture::lit(*after, 20 + 34, 20 + 18));
        EXPECT_FALSE(CWScreenFixture::lit(*after, 22, 22));
    }
}
