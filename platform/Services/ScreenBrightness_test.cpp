/*
 * Checks the clamping of brightness values and the course of an animation, moving virtual time by
 * hand so that each value on the way can be worked out beforehand.
 */
#include <Core/VirtualClock.h>
#include <Services/ScreenBrightness.h>
#include <cmath>
#include <gtest/gtest.h>

using services::ScreenBrightness;

TEST(ScreenBrightness, ValuesAreHeldToTheScreensRange)
{
    struct Case {
        double asked;
        bool accepted;
        double result;
    };
    const Case cases[] = {{1.0, true, 1.0}, {0.25, true, 0.25}, {1.7, true, 1.0}, {-0.3, true, 0.0},
                          {std::nan(""), false, 0.0}};
    auto screen = std::make_shared<ScreenBrightness>();
    for (const auto& c : cases) {
        // Each case starts from 0, so the refused NaN must leave this 0 in place.
        screen->setBrightness(0.0, false);
        EXPECT_EQ(screen->setBrightness(c.asked, false), c.accepted) << c.asked;
        EXPECT_DOUBLE_EQ(screen->brightness(), c.result) << c.asked;
    }
}

TEST(ScreenBrightness, AnimatedChangesMoveEvenlyUnderTheVirtualClock)
{
    core::VirtualTime time;
    auto screen = std::make_shared<ScreenBrightness>();
    screen->setBrightness(0.2, false);
    screen->setBrightness(0.8, true);
    EXPECT_DOUBLE_EQ(screen->targetBrightness(), 0.8);
    EXPECT_TRUE(screen->isAnimating());
    time.advance(ScreenBrightness::kAnimationDuration / 2);
    EXPECT_NEAR(screen->brightness(), 0.5, 1e-9);
    // A new animation starts from the value reached.
    screen->setBrightness(0.0, true);
    time.advance(ScreenBrightness::kAnimationDuration / 2);
    // Half of the way from 0.5 to 0; a start from the old target 0.8 would give 0.4.
    EXPECT_NEAR(screen->brightness(), 0.25, 1e-9);
    // Goes past the end, where the target itself is returned without interpolation.
    time.advance(ScreenBrightness::kAnimationDuration);
    EXPECT_DOUBLE_EQ(screen->brightness(), 0.0);
    EXPECT_FALSE(screen->isAnimating());
}
