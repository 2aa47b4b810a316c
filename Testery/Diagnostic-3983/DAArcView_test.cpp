/*
 * Checks the ring and arrow views by setting values and reading back fill, layers and paths,
 * without comparing any drawing. Ring cases each build a fresh view with the shared helper, which
 * lays it out before anything is read. The last case covers the arrow view, whose held path is
 * emptied between two presentations.
 */
#include <Core/VirtualClock.h>
#include <Testery/Diagnostic-3983/DAArcView.h>
#include <Testery/Diagnostic-3983/DAArrowView.h>
#include <UI/Image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The 122-point square puts the centre at (61, 61), which the expected coordinates below build on.
// With the 10-wide line the ring reaches 53.375 + 5 = 58.375 from there, inside the frame.
std::shared_ptr<DAArcView> ring(int64_t segments = 1)
{
    auto view = DAArcView::create({0, 0, 122, 122});
    view->setRadius(53.375);
    view->setLineWidth(10);
    view->setArcStart(-std::numbers::pi / 2);
    view->setNumberOfSegments(segments);
    view->layoutIfNeeded();
    return view;
}

}

TEST(DAArcView, FillsAreHeldBetweenATraceAndAFullRing)
{
    struct Case {
        double asked, shown;
    };
    const Case cases[] = {{0, 0.001}, {-3, 0.001}, {std::nan(""), 0.001}, {0.25, 0.25}, {1, 1}, {7, 1}};
    auto view = ring();
    for (const auto& c : cases) {
        view->setPercentageFull(c.asked, false);
        EXPECT_DOUBLE_EQ(view->percentageFull(), c.shown) << c.asked;
    }
}

TEST(DAArcView, SegmentsFillByWholeStepsAndLoseTheTopTickOnceFilled)
{
    auto view = ring(12);
    view->setShouldDrawSegmented(true);
    view->setPercentageFull(0, false);
    ASSERT_NE(view->segmentLayer(), nullptr);
    EXPECT_EQ(view->segmentLayer()->tickCount(), 11u) << "0 is drawn as 0.001, above 0: the top tick goes";
    // Writing to the segment layer directly goes round the view's floor of 0.001, so an exact 0
    // brings the twelfth tick back.
    view->segmentLayer()->setPercentageFull(0);
    EXPECT_EQ(view->segmentLayer()->tickCount(), 12u);
    struct Case {
        int64_t count;
        double fill;
    };
    // The expected fills are count / 12, the helper's total staying in place: 3 / 12 = 0.25, 20 /
    // 12 is held to 1, -1 / 12 to 0.001, and 12 / 12 = 1.
    for (const auto& c : {Case{3, 0.25}, Case{20, 1}, Case{-1, 0.001}, Case{12, 1}}) {
        view->setNumberOfSegments(c.count, false);
        EXPECT_DOUBLE_EQ(view->percentageFull(), c.fill) << c.count;
    }
    view->setShouldDrawSegmented(false);
    view->setPercentageFull(0.5, false);
    view->setNumberOfSegments(3, false);
    EXPECT_DOUBLE_EQ(view->percentageFull(), 0.5) << "without ticks segment steps do nothing";
    EXPECT_EQ(view->segmentLayer()->superlayer(), nullptr);
}

TEST(DAArcView, NoSegmentsDrawNoTicksAndFillNothing)
{
    for (int64_t count : {0, -1, -1000}) {
        auto view = ring(count);
        view->setShouldDrawSegmented(true);
        EXPECT_EQ(view->segmentLayer()->tickCount(), 0u) << count;
        EXPECT_TRUE(view->segmentLayer()->path().isEmpty());
        view->setNumberOfSegments(2, false);   // n / 0 or n / negative
        // In floating point 2 / 0 is infinite and 2 / -1 is negative, so only the floor and not
        // being NaN can be asked of both.
        EXPECT_GE(view->percentageFull(), 0.001) << count;
        EXPECT_FALSE(std::isnan(view->percentageFull()));
    }
}

TEST(DAArcView, TheFillRunsClockwiseOrCounterClockwiseFromTheTop)
{
    for (bool counterClockwise : {false, true}) {
        auto view = ring();
        view->fillRingCounterClockwise(counterClockwise);
        view->setPercentageFull(0.25, false);
        // The direction lies in the path itself, so its first quarter shows where the fill goes;
        // the half point around the centre at 61 is tolerance.
        auto shown = view->arcMaskLayer()->path().trimmed(0, 0.25).boundingBox();
        // A quarter from 12 o'clock: the right half (3 o'clock) or the left (9 o'clock).
        if (counterClockwise)
            EXPECT_LE(shown.maxX(), 61.5);
        else
            EXPECT_GE(shown.minX(), 60.5);
        EXPECT_LE(shown.maxY(), 61.5) << "the top half";
    }
}

TEST(DAArcView, TheIndicatorSitsInTheMaskBeyondTheFill)
{
    auto view = ring();
    view->setShouldDrawIndicator(true);
    view->setIndicatorPercentage(0.5);
    view->setPercentageFull(0.3, false);
    ASSERT_NE(view->coloredDotIndicatorLayer(), nullptr);
    EXPECT_EQ(view->coloredDotIndicatorLayer()->superlayer(), view->arcMaskLayer());
    EXPECT_NEAR(view->coloredDotIndicatorLayer()->position().y, 61 + 53.375, 1e-9) << "6 o'clock";
    // The fill now passes the dot at 0.5, so a white dot in the view's own layer replaces the one
    // in the mask.
    view->setPercentageFull(0.6, false);
    ASSERT_NE(view->whiteDotIndicatorLayer(), nullptr);
    EXPECT_EQ(view->whiteDotIndicatorLayer()->superlayer(), view->layer());
    EXPECT_EQ(view->coloredDotIndicatorLayer()->superlayer(), nullptr);
    view->setShouldDrawIndicator(false);
    EXPECT_EQ(view->whiteDotIndicatorLayer()->superlayer(), nullptr);
}

TEST(DAArcView, AnimatedFillsTakeHalfASecondAndCompleteInZero)
{
    core::VirtualTime time;
    auto view = ring();
    bool completed = false;
    // The clock is not advanced before the check, so the callback has to run inside the call.
    view->setPercentageFull(0.8, 0.0, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_DOUBLE_EQ(view->percentageFull(), 0.8);
    view->setPercentageFull(0.2, true);
    EXPECT_NE(view->arcMaskLayer()->animationForKey("strokeEnd"), nullptr);
    time.advance(0.6);
    EXPECT_EQ(view->arcMaskLayer()->animationForKey("strokeEnd"), nullptr);
}

TEST(DAArcView, IconOpacityFollowsTheFlag)
{
    auto view = ring();
    auto icon = std::make_shared<ui::Image>(20, 20, 2.0);
    view->setIcon(icon);
    ASSERT_NE(view->iconLayer(), nullptr);
    // The flag starts as true, yet a new icon layer shows 0.8 until the setter is called.
    EXPECT_DOUBLE_EQ(view->iconLayer()->opacity(), 0.8);
    view->setShouldShowIcon(true);
    EXPECT_DOUBLE_EQ(view->iconLayer()->opacity(), 1);
    view->setIcon(nullptr);
    EXPECT_EQ(view->iconLayer(), nullptr);
}

TEST(DAArrowView, ArrowsFitTheirScaledBox)
{
    auto arrow = DAArrowView::create({0, 0, 16, 24}, 0.8);
    arrow->presentUpArrow();
    arrow->hideArrow();
    EXPECT_EQ(arrow->arrow()->strokeEnd(), 0);
    arrow->presentDownArrow();
    // The box covers the path's points without the stroke width: 20 x 30 times 0.8 is 16 x 24.
    auto box = arrow->arrowPath().boundingBox();
    EXPECT_DOUBLE_EQ(box.size.width, 16);
    EXPECT_DOUBLE_EQ(box.size.height, 24);
    EXPECT_EQ(arrow->arrow()->lineWidth(), 5);
    EXPECT_EQ(arrow->arrow()->strokeEnd(), 1);
}
