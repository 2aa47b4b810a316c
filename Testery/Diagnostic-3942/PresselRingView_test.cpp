/*
 * Exercises PresselRingView on its own, without the controller, to pin down how a pressure ratio
 * sets the circle's radius and colour. The size and colour tests feed ratios through
 * updateCircleWithPressureRatio and read the circle back. The last test plays the closing
 * animation under a virtual clock and counts its completion calls.
 */
#include <Core/VirtualClock.h>
#include <Testery/Diagnostic-3942/ColorOptions.h>
#include <Testery/Diagnostic-3942/PresselRingView.h>
#include <Vexbase/VBColor.h>
#include <gtest/gtest.h>

namespace {

const ui::Color kStarting = *colorWithHexValue("2094FA", nullptr);
const ui::Color kSuccess = *colorWithHexValue("04DE71", nullptr);
const ui::Color kFailed = *colorWithHexValue("FF3B30", nullptr);
constexpr float kR = 40;

std::shared_ptr<PresselRingView> ring(float starting, float ending)
{
    return PresselRingView::create({0, 0, 184, 224}, {92, 112}, kR, starting, ending, kStarting, kSuccess, kFailed);
}

void expectColor(const ui::Color& actual, const ui::Color& expected)
{
    // The channels get a tolerance because they come out of interpolation, while alpha must be
    // exactly 1. The alpha of expected is not read, so a colour given by three channels will do.
    EXPECT_NEAR(actual.red, expected.red, 1e-6);
    EXPECT_NEAR(actual.green, expected.green, 1e-6);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-6);
    EXPECT_EQ(actual.alpha, 1.0);
}

}

TEST(PresselRingView, RadiusFollowsTheRatioBetweenTheTwoSizes)
{
    struct Case {
        float starting, ending, ratio;
        double radius;   // in units of R
    };
    // A growing ring's radius is the ratio held between the two sizes: 0.5 gives 0.5, 7 gives 1
    // and -2 gives 0.3. From 1.0 down to 0.3 it is one minus the ratio, so 0.7 already gives 0.3.
    const Case cases[] = {
        {0.3f, 1.0f, 0, 0.3},  {0.3f, 1.0f, 0.5f, 0.5}, {0.3f, 1.0f, 1, 1},    {0.3f, 1.0f, 7, 1},
        {1.0f, 0.3f, 0, 1},    {1.0f, 0.3f, 0.5f, 0.5}, {1.0f, 0.3f, 0.7f, 0.3}, {1.0f, 0.3f, 1, 0.3},
        {0.2f, 0.8f, 0.8f, 0.8}, {0.2f, 0.8f, 1, 0.8},  {0.3f, 1.0f, -2, 0.3},
    };
    for (const auto& c : cases) {
        auto view = ring(c.starting, c.ending);
        view->updateCircleWithPressureRatio(c.ratio);
        EXPECT_NEAR(view->circleRadius(), c.radius * kR, 1e-4) << c.starting << " " << c.ending << " " << c.ratio;
    }
    // An update with ratio 0 puts a shrinking ring at 1.0, as the table shows, yet before its
    // first update it has the smaller size.
    auto fresh = ring(1.0f, 0.3f);
    EXPECT_NEAR(fresh->circleRadius(), 0.3 * kR, 1e-4) << "made at its smallest size";
    EXPECT_EQ(fresh->pressureRatio(), 0);
    EXPECT_FALSE(fresh->ringShouldGrow());
}

TEST(PresselRingView, ColourKeepsMovingPastTheLargestSize)
{
    auto view = ring(0.2f, 0.8f);
    view->updateCircleWithPressureRatio(0.8f);
    double radius = view->circleRadius();
    view->updateCircleWithPressureRatio(1.0f);
    EXPECT_EQ(view->circleRadius(), radius);
    expectColor(view->circle()->fillColor(), kSuccess);
    expectColor(view->circle()->strokeColor(), kSuccess);

    // Timed out: the size stays, the colour is the failed one; cleared: the new ratio's colour.
    view->updateCircleWithPressureRatio(0.5f);
    double half = view->circleRadius();
    view->setTimedOut(true);
    view->updateCircleWithPressureRatio(0.9f);
    EXPECT_EQ(view->circleRadius(), half);
    EXPECT_EQ(view->pressureRatio(), 0.5f);
    expectColor(view->circle()->fillColor(), kFailed);
    view->setTimedOut(false);
    view->updateCircleWithPressureRatio(0.25f);
    expectColor(view->circle()->fillColor(), PresselRingView::colorInterpolationFromColor(kStarting, kSuccess, 0.25f));
}

TEST(PresselRingView, InterpolationOfTheDefaultColours)
{
    ColorOptions defaults;
    auto mid = PresselRingView::colorInterpolationFromColor(defaults.starting(), defaults.success(), 0.5f);
    // Midpoints on the 0 to 255 scale: (32 + 4) / 2 = 18, (148 + 222) / 2 = 185 and (250 + 113) /
    // 2 = 181.5.
    EXPECT_NEAR(mid.red * 255, 18, 1e-9);
    EXPECT_NEAR(mid.green * 255, 185, 1e-9);
    EXPECT_NEAR(mid.blue * 255, 181.5, 1e-9);
    EXPECT_EQ(mid.alpha, 1.0);
    expectColor(defaults.failed(), {1, 59 / 255.0, 48 / 255.0});
    auto options = ColorOptions::colorOptionsWithStarting(kFailed, kFailed, kStarting);
    expectColor(options->failed(), kStarting);
}

TEST(PresselRingView, ClosingAnimationShrinksAndCallsBackOnceFinished)
{
    core::VirtualTime time;
    auto view = ring(0.3f, 1.0f);
    view->updateCircleWithPressureRatio(1);
    int called = 0;
    view->playCircleAnimationWithCompletion([&] { ++called; });
    // The radius reads 0.3 * 40 = 12 as soon as the animation starts, while the completion waits
    // for its end, between 0.4 and 0.6 s.
    EXPECT_NEAR(view->circleRadius(), 0.3 * kR, 1e-4);
    EXPECT_EQ(view->circlePathAnimation()->keyPath(), "path");
    time.advance(0.4);
    EXPECT_EQ(called, 0);
    time.advance(0.2);
    EXPECT_EQ(called, 1);

    // Removed before its end: no call.
    view->playCircleAnimationWithCompletion([&] { called += 10; });
    time.advance(0.1);
    // A completion call here would bring the count to 11.
    view->circle()->removeAllAnimations();
    time.advance(1);
    EXPECT_EQ(called, 1);
}
