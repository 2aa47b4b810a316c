/*
 * Checks that two overlapping assertions keep the gestures off until both have ended, one by
 * destruction and one by invalidate().
 */
#include <Services/AccessibilityAssertion.h>
#include <gtest/gtest.h>

using services::AccessibilityAssertion;

TEST(AccessibilityAssertion, SystemGesturesStayOffUntilTheLastAssertionEnds)
{
    EXPECT_FALSE(AccessibilityAssertion::disableSystemGestures(""));
    auto first = AccessibilityAssertion::disableSystemGestures("com.tamber.Checkwell");
    auto second = AccessibilityAssertion::disableSystemGestures("com.tamber.Other");
    EXPECT_TRUE(AccessibilityAssertion::areSystemGesturesDisabled());
    EXPECT_EQ(AccessibilityAssertion::holders(), (std::vector<std::string>{"com.tamber.Checkwell", "com.tamber.Other"}));
    // This is the sole owner, so the reset runs the destructor, which takes the assertion out of
    // the registry and leaves one holder.
    first.reset();
    EXPECT_TRUE(AccessibilityAssertion::areSystemGesturesDisabled());
    second->invalidate();
    EXPECT_FALSE(AccessibilityAssertion::areSystemGesturesDisabled());
    EXPECT_FALSE(second->isValid());
}
