// Diagnostics/Shared/Views/QPProgressIndicatorView_test.cpp
#include <Core/TempFiles.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <Diagnostics/Shared/Views/QPProgressSheetArtist.h>
#include <Diagnostics/Shared/Views/testing/CWScreenFixture.h>
#include <UI/AnimationEngine.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using V = QPProgressIndicatorView;

class Recorder : public QPProgressIndicatorViewDelegate {
public:
    void activityIndicatorViewWillAnimateIn(QPProgressIndicatorView&, double d) override { add("willIn", d); }
    void activityIndicatorViewDidAnimateIn(QPProgressIndicatorView&) override { add("didIn"); }
    void activityIndicatorViewWillAnimateOut(QPProgressIndicatorView&, double d) override { add("willOut", d); }
    void activityIndicatorViewDidAnimateOut(QPProgressIndicatorView&) override { add("didOut"); }
    void activityIndicatorViewWillTransitionToDeterminateProgress(QPProgressIndicatorView&) override { add("willRing"); }
    void activityIndicatorViewDidTransitionToDeterminateProgress(QPProgressIndicatorView&) override { add("didRing"); }
    std::vector<std::string> events;

private:
    // A negative duration marks a message that carries none. Others are cut to whole milliseconds,
    // so 8/15 s is recorded as "willIn 533".
    void add(const std::string& what, double d = -1)
    {
        events.push_back(d < 0 ? what : what + " " + std::to_string(int(d * 1000)));
    }
};

// A progress ring in a window, with the sheets drawn into a private folder.
class ProgressRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side from deleting each other's
        // sheets.
        folder = std::filesystem::temp_directory_path() / ("qp-sheets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(QPProgressSheetArtist::writeSheets(folder.string()));
        // This must follow the writing and come before a ring is created, because a new ring
        // already has its sheet as layer contents.
        V::setSheetBundle(std::make_shared<ui::ResourceBundle>(folder.string()));
    }
    void TearDown() override
    {
        // The bundle is static and outlives the test, so it is cleared before its folder is
        // removed.
        V::setSheetBundle(nullptr);
        std::filesystem::remove_all(folder);
    }
    // A second call replaces the ring and window but keeps the same recorder, so a test that uses
    // two rings clears the events in between.
    std::shared_ptr<V> ringInWindow(int style = 0)
    {
        ring = V::create(style);
        ring->setFrame({40, 40, 27, 29.5});
        ring->setDelegate(recorder);
        window = screen.windowWith(ring);
        return ring;
    }
    // Reads the contents rectangle as displayed at the current virtual time, with running
    // animations applied, rather than the layer's stored value.
    ui::Rect shownFrame() const
    {
        return std::get<ui::Rect>(
            ui::AnimationEngine::shared().presentationValue(*ring->contentView()->layer(), "contentsRect"));
    }
    int shownSheetFrames() const
    {
        auto sheet = ring->contentView()->layer()->contents();
        // Dividing the sheet's width by one frame's width gives the frame count, and 0.5 rounds
        // it: 621 / 27 is 23. A layer without contents gives 0.
        return sheet ? int(sheet->size().width / V::sizeForStyle(ring->activityIndicatorViewStyle()).width + 0.5) : 0;
    }

    // Members are destroyed in reverse order, so the window and ring go while the virtual clock
    // and main screen are still in place.
    CWScreenFixture screen{true};
    core::VirtualTime time;
    std::filesystem::path folder;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<V> ring;
    std::shared_ptr<ui::Window> window;
};

}

TEST_F(ProgressRingTest, CreationHidesTheViewAndSizesItByStyle)
{
    struct Case {
        int style;
        ui::Size size;
        const char* sheet;
    };
    // Style 7 stands for an unknown style: it takes the smallest size but has no sheet name, so
    // its layer stays without contents.
    for (const auto& c : {Case{0, {27, 29.5}, V::kIndeterminateSheet}, Case{1, {13.5, 14.5}, V::kMediumSheet},
                          Case{2, {9, 10}, V::kSmallSheet}, Case{7, {9, 10}, ""}}) {
        auto view = V::create(c.style);
        EXPECT_TRUE(view->isHidden()) << c.style;
        EXPECT_EQ(view->frame().size, c.size) << c.style;
        EXPECT_EQ(view->intrinsicContentSize(), c.size);
        EXPECT_EQ(view->sizeThatFits({300, 300}), c.size);
        EXPECT_EQ(V::sheetNameFor(0, c.style), c.sheet);
        EXPECT_EQ(view->percentComplete(), -1);
        EXPECT_EQ(bool(view->contentView()->layer()->contents()), *c.sheet != 0) << c.style;
    }
    // With 3 or 5 as the first argument the sheet no longer depends on the style: small styles get
    // the same transition and determinate sheets.
    EXPECT_EQ(V::sheetNameFor(3, 2), V::kTransitionSheet);
    EXPECT_EQ(V::sheetNameFor(5, 1), V::kDeterminateSheet);
    EXPECT_NE(V::create(0)->description().find("animating:not animating"), std::string::npos);
}

TEST_F(ProgressRingTest, SpinsUpThenRepeatsOneSecondTurns)
{
    ringInWindow();
    ring->setAnimating(true);
    EXPECT_FALSE(ring->isHidden());
    EXPECT_EQ(ring->state(), V::Beginning);
    EXPECT_EQ(shownFrame(), V::frameRect(0, 23));
    time.advance(0.3);   // spin-up at 15 frames a second: frame 4
    EXPECT_EQ(shownFrame(), V::frameRect(4, 23));
    // The extra millisecond steps past the end of the 8-frame spin-up, so that its completion has
    // been handled when the state is read.
    time.advance(8 / 15.0 - 0.3 + 0.001);
    EXPECT_EQ(ring->state(), V::Indeterminate);
    time.advance(0.5);
    // Half a second at 15 frames a second is 7.5, so the turn shows its frame 7, which lies after
    // the 8 spin-up frames on the sheet.
    EXPECT_EQ(shownFrame(), V::frameRect(8 + 7, 23));
    time.advance(3);
    EXPECT_EQ(ring->state(), V::Indeterminate) << "each turn starts the next";
    // Later turns report nothing: there is one didIn, however long the ring spins.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willIn 533", "didIn"}));
}

TEST_F(ProgressRingTest, StoppingByStyle)
{
    // Style 0 stops at once and hides; style 1 stopped during its spin-up finishes it, then fades for 0.5 s.
    ringInWindow(0);
    ring->setAnimating(true);
    time.advance(1);
    ring->setAnimating(false);
    EXPECT_EQ(ring->state(), V::NotAnimating);
    EXPECT_TRUE(ring->isHidden());
    EXPECT_FALSE(ring->contentView()->layer()->hasAnimations());
    EXPECT_EQ(recorder->events.back(), "didOut");

    recorder->events.clear();
    ringInWindow(1);
    ring->setAnimating(true);
    time.advance(0.2);
    // Stopping during the spin-up changes just the next state; the running animation's end then
    // moves the ring on to it.
    ring->setAnimating(false);
    EXPECT_EQ(ring->state(), V::Beginning);
    EXPECT_EQ(ring->nextState(), V::Ending);
    time.advance(8 / 15.0 - 0.2 + 0.001);
    EXPECT_EQ(ring->state(), V::Ending);
    EXPECT_FALSE(ring->isHidden());
    time.advance(0.5);
    EXPECT_EQ(ring->state(), V::NotAnimating);
    EXPECT_TRUE(ring->isHidden());
    // There is no didIn, because the spin-up's end led straight into the fade.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willIn 533", "willOut 500", "didOut"}));
}

TEST_F(ProgressRingTest, ValueMidTurnBecomesTheRingAtTheTurnsEnd)
{
    ringInWindow();
    ring->setAnimating(true);
    time.advance(1);   // spinning
    ring->setPercentComplete(50);
    EXPECT_EQ(ring->state(), V::Indeterminate);
    EXPECT_EQ(ring->nextState(), V::TransitionToDeterminate);
    // The first turn began at 0.533 s and ends at 1.533 s; this step reaches 1.6 s.
    time.advance(0.6);   // the turn ends: the 33-frame change starts on its own sheet
    EXPECT_EQ(ring->state(), V::TransitionToDeterminate);
    EXPECT_EQ(shownSheetFrames(), 33);
    time.advance(0.55);
    EXPECT_EQ(ring->state(), V::Determinate);
    EXPECT_EQ(shownSheetFrames(), 135);
    time.advance(2);
    // Integer arithmetic gives the frame: 50 * 135 / 100 is 67, less 1 is 66.
    EXPECT_EQ(shownFrame(), V::frameRect(50 * 135 / 100 - 1, 135)) << "rests on the value's frame";
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"willIn 533", "didIn", "willRing", "didRing"}));
}

TEST_F(ProgressRingTest, ValuesAreClampedAndALowerValueRestartsTheRing)
{
    ringInWindow();
    ring->setAnimating(true, true, true);   // determinate at once; the caller unhides
    ring->setHidden(false);
    struct Case {
        int set, stored;
    };
    // Zero is stored as 1, not as -1, which stands for no value and means spinning. The order
    // matters too: 40 is the last value when 30 is set below.
    for (auto c : {Case{150, 100}, Case{0, 1}, Case{40, 40}}) {
        ring->setPercentComplete(c.set);
        EXPECT_EQ(ring->percentComplete(), c.stored) << c.set;
    }
    time.advance(2);
    ring->setPercentComplete(30);   // below the last value: from empty (frame -1) to frame 39
    // Looked up before time moves on, since a finished sequence no longer stays on the layer.
    auto sequence = std::dynamic_pointer_cast<ui::AnimationKeyframe>(
        ring->contentView()->layer()->animationForKey("spin-determinate"));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(std::get<ui::Rect>(sequence->values().front()), V::frameRect(-1, 135));
    EXPECT_EQ(std::get<ui::Rect>(sequence->values().back()), V::frameRect(39, 135));
    // Frames -1 to 39 are 41 steps, played at 60 a second.
    EXPECT_NEAR(sequence->duration(), 41 / 60.0, 1e-9);
}

TEST_F(ProgressRingTest, AnOutOfRangeValueSentAgainLeavesTheRingAlone)
{
    ringInWindow();
    ring->setAnimating(true, true, true);
    ring->setHidden(false);
    // A repeat has to be compared after clamping: 150 is stored as 100, so comparing the raw
    // number would see a change and replay the ring.
    for (int value : {150, 0}) {
        ring->setPercentComplete(value);
        time.advance(3);   // the ring has reached the clamped value
        // The sequence has ended by now and left the layer, so this is expected to be empty, and a
        // replay would show up as a new animation under the key.
        auto reached = ring->contentView()->layer()->animationForKey("spin-determinate");
        ring->setPercentComplete(value);
        EXPECT_EQ(ring->contentView()->layer()->animationForKey("spin-determinate"), reached)
            << value << ": the same value again started a new sequence";
        // 150 is held as 100, whose frame is 135 - 1 = 134, the last one. 0 is held as 1, and 135
        // / 100 - 1 gives frame 0.
        EXPECT_EQ(shownFrame(), V::frameRect(value > 100 ? 134 : 0, 135)) << value;
    }
}

TEST_F(ProgressRingTest, ReturningToSpinningDropsTheRingAndUsesTheSpinnerSheet)
{
    ringInWindow();
    ring->setAnimating(true, true, true);
    ring->setHidden(false);
    ring->setPercentComplete(80);
    // Filling to 80 ends on frame 107, about 1.8 s at 60 frames a second, so the sequence is still
    // running here.
    time.advance(0.3);   // the ring is still filling
    ASSERT_TRUE(ring->contentView()->layer()->animationForKey("spin-determinate"));
    ring->setPercentComplete(-1);
    EXPECT_EQ(ring->state(), V::Beginning);
    // A sequence left behind would go on moving the contents rectangle in steps of 1/135 across a
    // sheet divided into 23.
    EXPECT_FALSE(ring->contentView()->layer()->animationForKey("spin-determinate"));
    EXPECT_EQ(shownSheetFrames(), 23);
    EXPECT_EQ(shownFrame(), V::frameRect(0, 23));
    time.advance(3);
    EXPECT_EQ(ring->state(), V::Indeterminate);
    EXPECT_EQ(shownSheetFrames(), 23) << "no ring frames over the spinner";
}

TEST_F(ProgressRingTest, SpinningAgainAfterTheRingFadesUsesTheSpinnerSheet)
{
    ringInWindow();
    ring->setAnimating(true, true, true);
    ring->setHidden(false);
    ring->setPercentComplete(60);
    ring->setAnimating(false);   // recorded: the fade follows the running sequence
    EXPECT_EQ(ring->nextState(), V::Fading);
    // The fill to 60 ends on frame 80 and takes about 1.4 s, so the recorded fade has begun by
    // now.
    time.advance(1.5);
    EXPECT_EQ(ring->state(), V::Fading);
    ring->setAnimating(true);    // spin up again once the fade has finished
    EXPECT_EQ(ring->nextState(), V::Beginning);
    time.advance(0.6);
    EXPECT_EQ(ring->state(), V::Beginning);
    EXPECT_EQ(shownSheetFrames(), 23) << "the spin-up plays on the spinner's sheet, not the ring's";
    // Frame 8, the first of the turn, starts at 8/23 of the sheet's width, so a smaller x means
    // one of frames 0 to 7.
    EXPECT_LT(shownFrame().x(), 8.0 / 23) << "within the spin-up's frames";
}

TEST_F(ProgressRingTest, StopAtRestOnlyRecordsTheFade)
{
    ringInWindow();
    ring->setAnimating(true, true, true);
    ring->setHidden(false);
    ring->setPercentComplete(20);
    // Filling to 20 ends on frame 26 in about half a second, so unlike in the previous test
    // nothing is running when the stop arrives.
    time.advance(2);
    ASSERT_FALSE(ring->contentView()->layer()->hasAnimations());
    ring->setAnimating(false);
    EXPECT_EQ(ring->state(), V::Determinate);
    EXPECT_EQ(ring->nextState(), V::Fading);
    EXPECT_FALSE(ring->isHidden());
    time.advance(5);   // nothing runs at rest: the fade waits for an animation to finish
    EXPECT_EQ(ring->state(), V::Determinate);
    EXPECT_EQ(ring->nextState(), V::Fading);
    EXPECT_FALSE(ring->isHidden());
}

TEST_F(ProgressRingTest, WindowMembershipStartsAndClears)
{
    ring = V::create(0);
    // In no window the request changes the state and unhides the view; joining the window below is
    // what starts the spin-up.
    ring->setAnimating(true);
    EXPECT_FALSE(ring->isHidden()) << "shown without animation while in no window";
    EXPECT_FALSE(ring->contentView()->layer()->hasAnimations());
    window = screen.windowWith(ring);
    EXPECT_EQ(ring->state(), V::Beginning);
    EXPECT_TRUE(ring->contentView()->layer()->animationForKey("spin-up"));
    ring->removeFromSuperview();
    // Leaving the window takes the animations off the layer but does not count as a stop.
    EXPECT_FALSE(ring->contentView()->layer()->hasAnimations());
    EXPECT_EQ(ring->state(), V::Beginning) << "leaving keeps the state";

    auto hidden = V::create(0);
    hidden->setAnimating(true, false, true);
    EXPECT_TRUE(hidden->isHidden()) << "the determinate start leaves unhiding to the caller";
    EXPECT_EQ(hidden->state(), V::Determinate);
}

TEST_F(ProgressRingTest, TintingLeavesWhiteUntouched)
{
    ringInWindow();
    auto plain = ring->contentView()->layer()->contents();
    ring->setColor(ui::Color::whiteColor());
    // Images are compared by pointer: white hands back the very same sheet, while another colour
    // makes a new one. Its size must match, or the frame rectangles would no longer fit.
    EXPECT_EQ(ring->contentView()->layer()->contents(), plain);
    ring->setColor(ui::Color::redColor());
    auto tinted = ring->contentView()->layer()->contents();
    ASSERT_TRUE(tinted);
    EXPECT_NE(tinted, plain);
    EXPECT_EQ(tinted->size(), plain->size());
}

TEST_F(ProgressRingTest, RenderedRingFillsWithItsValue)
{
    ringInWindow();
    ring->setAnimating(true, true, true);
    ring->setHidden(false);
    ring->setPercentComplete(25);
    // 25 rests on frame 32, drawn with 33/135 of the circle, just short of a quarter.
    time.advance(2);
    auto quarter = window->snapshot();
    screen.save(quarter, "progress-ring-25");
    // The ring fills clockwise from the top: its right side is lit at a quarter, its left side is not yet.
    const auto r = ring->frame();
    // The level of 200 ignores the dim track, which at a quarter of white over the black window is
    // about 64. The 4-point offset keeps the round cap at the top out of the measured area.
    EXPECT_GT(CWScreenFixture::litPixels(*quarter, {r.midX() + 4, r.minY(), r.width() / 2 - 4, r.height() / 2}, 200), 0);
    EXPECT_EQ(CWScreenFixture::litPixels(*quarter, {r.minX(), r.midY() - 4, r.width() / 2 - 4, 8}, 200), 0);
    ring->setPercentComplete(100);
    time.advance(3);
    auto full = window->snapshot();
    screen.save(full, "progress-ring-100");
    // The same patch on the left that was dark at 25 is lit once the arc has come round.
    EXPECT_GT(CWScreenFixture::litPixels(*full, {r.minX(), r.midY() - 4, r.width() / 2 - 4, 8}, 200), 0);
}
