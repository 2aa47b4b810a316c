/*
 * Drives the slide-to-act control in a window and checks where its knob ends up, what its delegate
 * hears, and how its label, geometry and track masks behave. A stage puts a slider in a window and
 * connects a recorder that logs the delegate's calls. Slide tests feed Began, Changed and Ended or
 * Cancelled samples straight to the gesture handler, then advance the watch's time so the release
 * animation can finish before the results are read. One test sends injected touches through the
 * window instead. The watch must be created before the stage and outlive it.
 */
#include <UI/Label.h>
#include <UI/PanGestureRecognizer.h>
#include <UI/ShapeLayer.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <battery/PWRGUIActionSlider.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using State = ui::GestureRecognizerState;

// Leaves the should-begin callback at its default, which returns true, so the recorder never
// blocks a slide. Position updates go to a separate list, which keeps the begin, complete and
// cancel sequence easy to compare.
struct SlideRecorder : PWRGUIActionSliderDelegate {
    std::vector<std::string> calls;
    std::vector<double> values;
    void actionSliderDidBeginSlide(PWRGUIActionSlider&) override { calls.push_back("begin"); }
    void actionSliderDidUpdateSlideWithValue(PWRGUIActionSlider&, double v) override { values.push_back(v); }
    void actionSliderDidCompleteSlide(PWRGUIActionSlider&) override { calls.push_back("complete"); }
    void actionSliderDidCancelSlide(PWRGUIActionSlider&) override { calls.push_back("cancel"); }
    // Returns an empty string before the first call, because back() on an empty vector is
    // undefined.
    std::string last() const { return calls.empty() ? "" : calls.back(); }
};

// A slider on the full track (266 x 75: knob 65, insets 3.5, so 194 points of travel), in a window.
struct SliderStage {
    explicit SliderStage(GaugetteTestWatch& w, ui::Rect frame = {0, 0, 266, 75}) : watch(w)
    {
        window = ui::Window::createOnMainScreen();
        slider = PWRGUIActionSlider::create(frame);
        // Text style 1 comes first because trackLabel() throws under any other text style.
        slider->setTextStyle(1);
        slider->setTrackText("Power Reserve");
        slider->setDelegate(recorder);
        window->addSubview(slider);
        window->makeKeyAndVisible();
        // Lays the control out now, so tests start from settled geometry.
        window->layoutIfNeeded();
    }
    ~SliderStage() { window->setHidden(true); }
    // Began on the knob, one move `fraction` of the travel further along the track, ended. (Right to left the
    // knob's resting x is its left edge, and the track lies left of it.)
    void slide(double fraction, double velocity, bool cancel = false)
    {
        bool rtl = slider->shouldReverseLayoutDirection();
        // With the default frame the left-to-right start is 3.5 + 32.5 = 36, the knob's centre.
        // Right to left the knob rests at 266 - 3.5 - 65 = 197.5 and the touch starts at 195.5.
        double start = rtl ? slider->knobMinimumX() - 2 : slider->knobMinimumX() + slider->knobWidth() / 2;
        // A fraction of 0.6 covers 0.6 x 194 = 116.4 points, so the touch ends at 152.4 left to
        // right and at 79.1 right to left.
        double end = start + (rtl ? -1 : 1) * fraction * slider->availableTravel();
        slider->handleSlide({State::Began, start, 0});
        slider->handleSlide({State::Changed, end, velocity});
        // Read before the gesture ends, since the release moves the knob on to 0 or 1.
        positionWhileDragging = slider->knobPosition();
        slider->handleSlide({cancel ? State::Cancelled : State::Ended, end, velocity});
        watch.time.advance(1);
        window->layoutIfNeeded();
    }

    // Held by reference, so the watch has to be declared before the stage in each test.
    GaugetteTestWatch& watch;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PWRGUIActionSlider> slider;
    // The slider keeps its delegate weakly; this pointer is what keeps the recorder alive.
    std::shared_ptr<SlideRecorder> recorder = std::make_shared<SlideRecorder>();
    double positionWhileDragging = 0;
};
}

TEST(PWRGUIActionSlider, DragTableToCompletedOrSprungBack)
{
    struct Case {
        double fraction;
        double velocity;   // points per second, positive to the right
        bool rightToLeft;
        bool completes;
        double dragged;    // the knob's position while dragging
    };
    // Rows sit on both sides of the limits: exactly 0.6 completes with no velocity, and exactly
    // 150 points per second already counts as fast, while 0.59 at 149 misses both conditions.
    const Case cases[] = {
        {0.6, 0, false, true, 0.6},        // 0.6 x travel / (travel x 0.6) = 1
        {0.59, 149, false, false, 0.59},   // short and not fast enough
        {0.45, 150, false, true, 0.45},    // fast and past 0.4
        {0.35, 5000, false, false, 0.35},  // fast but short
        {0.39, 200, false, false, 0.39},
        {1.5, 0, false, true, 1},          // beyond the end: clamped while dragging
        {-0.2, 0, false, false, 0},        // back before the start
        {0.6, 0, true, true, 0.6},         // right to left counts leftwards
        {0.45, -200, true, true, 0.45},    // fast leftwards is fast right to left
        {0.45, 200, true, false, 0.45},    // moving right is not a fast slide right to left
        {0.35, 0, true, false, 0.35},
    };
    for (const auto& c : cases) {
        GaugetteTestWatch watch;
        // The direction is set before the stage is built, so the slider's first layout already
        // runs right to left.
        if (c.rightToLeft)
            ui::Application::shared()->setUserInterfaceLayoutDirectionForTesting(ui::UserInterfaceLayoutDirection::RightToLeft);
        SliderStage stage(watch);
        stage.slide(c.fraction, c.velocity);
        std::string what = "fraction " + std::to_string(c.fraction) + " velocity " + std::to_string(c.velocity) +
                           (c.rightToLeft ? " rtl" : "");
        // The touch point is computed from the fraction and the travel, so a small rounding error
        // is allowed here; the settled position is exactly 0 or 1.
        EXPECT_NEAR(stage.positionWhileDragging, c.dragged, 1e-9) << what;
        EXPECT_EQ(stage.recorder->last(), c.completes ? "complete" : "cancel") << what;
        EXPECT_DOUBLE_EQ(stage.slider->knobPosition(), c.completes ? 1 : 0) << what;
        EXPECT_EQ(stage.recorder->calls.front(), "begin");
        EXPECT_DOUBLE_EQ(stage.recorder->values.back(), c.completes ? 1 : 0) << "the spring's value is reported";
    }
}

TEST(PWRGUIActionSlider, ATrackWithoutTravelNeverCompletes)
{
    // The track is exactly the knob and its insets: no room to slide.
    for (double fraction : {0.0, 0.6, 5.0}) {
        GaugetteTestWatch watch;
        // 72 points is 65 for the knob plus 3.5 on each side, which leaves a travel of 0.
        SliderStage stage(watch, {0, 0, 72, 75});
        ASSERT_DOUBLE_EQ(stage.slider->availableTravel(), 0);
        double start = stage.slider->knobMinimumX() + 10;
        stage.slider->handleSlide({State::Began, start, 0});
        // Offsets are 0, 60 and 500 points, because a fraction of zero travel would never move the
        // touch. The velocity of 900 is far above the fast limit, so only the missing travel
        // prevents completion.
        stage.slider->handleSlide({State::Changed, start + fraction * 100, 900});
        EXPECT_DOUBLE_EQ(stage.slider->knobPosition(), 0);
        stage.slider->handleSlide({State::Ended, start + fraction * 100, 900});
        watch.time.advance(1);
        EXPECT_EQ(stage.recorder->last(), "cancel") << fraction;
        // Dividing by a travel of zero would give infinity or NaN, which must not reach the
        // delegate.
        for (double v : stage.recorder->values)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(PWRGUIActionSlider, TrackLabelHidesWhileDraggingAndComesBackAfterASpringBack)
{
    GaugetteTestWatch watch;
    SliderStage stage(watch);
    auto& label = stage.slider->trackLabel();
    double start = stage.slider->knobMinimumX() + 20;
    stage.slider->handleSlide({State::Began, start, 0});
    EXPECT_FALSE(stage.slider->showingTrackLabel()) << "a touch past the knob's rest hides the text";
    // The touch goes from 23.5 to -16.5, left of the knob's rest at 3.5, so the position clamps to
    // 0 and the text returns in mid-gesture.
    stage.slider->handleSlide({State::Changed, start - 40, 0});
    EXPECT_TRUE(stage.slider->showingTrackLabel()) << "dragged back before the start";
    EXPECT_DOUBLE_EQ(stage.slider->knobPosition(), 0);
    stage.slider->handleSlide({State::Changed, start + 50, 0});
    EXPECT_FALSE(stage.slider->showingTrackLabel());
    stage.slider->handleSlide({State::Cancelled, start + 50, 0});
    EXPECT_EQ(stage.recorder->last(), "cancel");
    watch.time.advance(0.1);
    EXPECT_FALSE(stage.slider->showingTrackLabel()) << "not before 0.15 s";
    // Now 0.2 s after the cancel, past the 0.15 s label delay.
    watch.time.advance(0.1);
    EXPECT_TRUE(stage.slider->showingTrackLabel());
    watch.time.advance(1);
    EXPECT_DOUBLE_EQ(label->alpha(), 1);
}

TEST(PWRGUIActionSlider, RealTouchesDragTheKnobToTheEnd)
{
    GaugetteTestWatch watch;
    SliderStage stage(watch);
    ui::TouchInjector touches(stage.window);
    double y = 37;
    double start = stage.slider->knobMinimumX() + 30;
    // 0.8 of the travel is 155.2 points, well beyond the required 0.6, so completion does not
    // depend on the release velocity.
    touches.drag({start, y}, {start + 0.8 * stage.slider->availableTravel(), y}, 0.4, 12);
    watch.time.advance(0.5);
    watch.time.advance(1);
    // Comparing the whole list also catches a repeated begin or complete.
    EXPECT_EQ(stage.recorder->calls, (std::vector<std::string>{"begin", "complete"}));
    EXPECT_DOUBLE_EQ(stage.slider->knobPosition(), 1);

    // A disabled control (the power reserve while charging) takes no slide.
    stage.slider->setKnobPosition(0);
    stage.recorder->calls.clear();
    stage.slider->setEnabled(false);
    touches.drag({start, y}, {start + 0.8 * stage.slider->availableTravel(), y}, 0.4, 12);
    watch.time.advance(1.5);
    EXPECT_TRUE(stage.recorder->calls.empty());
    EXPECT_DOUBLE_EQ(stage.slider->knobPosition(), 0);
}

TEST(PWRGUIActionSlider, KnobRestsAtTheLeadingEndAndStretchesInDragStyleOne)
{
    for (bool rtl : {false, true}) {
        GaugetteTestWatch watch;
        if (rtl)
            ui::Application::shared()->setUserInterfaceLayoutDirectionForTesting(ui::UserInterfaceLayoutDirection::RightToLeft);
        SliderStage stage(watch, {0, 0, 300, 75});   // wider than the track: the track is centred
        // The side margin is (300 - 266) / 2 = 17, which puts the track's right edge at 283.
        EXPECT_EQ(stage.slider->trackFrame(), (ui::Rect{17, 0, 266, 75}));
        ui::Rect knob = stage.slider->knobRect();
        EXPECT_DOUBLE_EQ(knob.x(), rtl ? 283 - 3.5 - 65 : 17 + 3.5);
        EXPECT_DOUBLE_EQ(knob.y(), 5);
        stage.slider->setKnobPosition(0.5);
        // Half the travel is 97 points. Both directions give x = 117.5, because a knob halfway
        // along a centred track sits in the middle.
        EXPECT_DOUBLE_EQ(stage.slider->knobRect().x(), rtl ? 214.5 - 97 : 20.5 + 97);
        stage.slider->setDragStyle(1);
        ui::Rect stretched = stage.slider->knobRect();
        // The width becomes 187 x 0.5 + 65 = 158.5. The leading edge stays at its resting place
        // while the other edge follows the drag: x remains 20.5 left to right, and right to left
        // the right edge remains at 279.5.
        EXPECT_DOUBLE_EQ(stretched.width(), (194 - 7) * 0.5 + 65);
        EXPECT_DOUBLE_EQ(stretched.x(), rtl ? 283 - 3.5 - stretched.width() : 20.5);
    }
}

TEST(PWRGUIActionSlider, StylesTextStyleAndTrackMasks)
{
    GaugetteTestWatch watch;
    SliderStage stage(watch);
    auto& slider = *stage.slider;
    slider.setTextStyle(0);
    EXPECT_THROW(slider.trackLabel(), std::logic_error);
    // EXPECT_THROW checks only the type, so the call is repeated to read the message. The check
    // above is also the one that fails if nothing is thrown.
    try {
        slider.trackLabel();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Can't call -trackLabel when -textStyle is not PWRGActionSliderTextStyleSolid");
    }
    slider.setTextStyle(1);

    slider.setStyle(1);
    // Setting the same style again must not add a second solid view.
    slider.setStyle(1);
    stage.window->layoutIfNeeded();
    size_t components = 0;
    // Follows the first child twice to reach the track's views, so the count depends on the order
    // in which the slider adds its subviews.
    for (const auto& view : slider.subviews().front()->subviews().front()->subviews())
        components += dynamic_cast<MRLUIActionSliderTrackComponentView*>(view.get()) ? 1 : 0;
    EXPECT_EQ(components, 1u) << "one solid view, the dodge view out";

    // Outside animations the track is masked with one bitmap, made again only when its width changes.
    uint64_t made = slider.trackMaskImagesMade();
    EXPECT_GE(made, 1u);
    double start = slider.knobMinimumX() + 30;
    slider.handleSlide({State::Began, start, 0});
    // Layout runs after each move, so a mask bitmap redrawn per drag step would raise the count.
    // The last move is 50 of 194 points, about 0.26, so the release springs back.
    for (int i = 1; i <= 10; ++i) {
        slider.handleSlide({State::Changed, start + i * 5.0, 0});
        stage.window->layoutIfNeeded();
    }
    EXPECT_EQ(slider.trackMaskImagesMade(), made) << "dragging remakes no mask bitmap";
    slider.handleSlide({State::Ended, start + 50, 0});
    EXPECT_TRUE(slider.animating());
    EXPECT_EQ(slider.trackMaskImagesMade(), made) << "while animating the masks are paths";
    watch.time.advance(1);
    stage.window->layoutIfNeeded();
    EXPECT_FALSE(slider.animating());
    EXPECT_EQ(slider.trackMaskImagesMade(), made + 1) << "the bitmap comes back after the animation";
    // Masks are paths during an animation, so the component view has to accept animating that key.
    EXPECT_TRUE(MRLUIActionSliderTrackComponentView().shouldAnimatePropertyWithKey("path"));
}

TEST(PWRGUIActionSlider, OpenAndCloseTheTrack)
{
    GaugetteTestWatch watch;
    SliderStage stage(watch);
    // No time is advanced after this call: without animation the width and the label must change
    // at once.
    stage.slider->closeTrackAnimated(false);
    EXPECT_DOUBLE_EQ(stage.slider->trackWidthProportion(), 0);
    EXPECT_FALSE(stage.slider->showingTrackLabel());
    stage.slider->openTrackAnimated(true);
    EXPECT_TRUE(stage.slider->animating());
    watch.time.advance(0.2);
    EXPECT_TRUE(stage.slider->showingTrackLabel()) << "the text is back 0.15 s after opening began";
    watch.time.advance(2);
    EXPECT_FALSE(stage.slider->animating());
    EXPECT_DOUBLE_EQ(stage.slider->trackWidthProportion(), 1);
}
