/*
 * Takes assertions, then asks the static queries what the server holds while they are valid, after
 * the holder gives them back and after a revocation. The held list is shared by the whole process,
 * so the exact counts here depend on nothing being left held by earlier code.
 */
#include <Services/DunmorProcessAssertion.h>
#include <gtest/gtest.h>

TEST(ProcessAssertion, HeldWhileValidAndGivenBackByInvalidateOrDrop)
{
    const std::string app = "com.tamber.Checkwell";
    // 0x2A is 32 + 8 + 2, so bits 5, 3 and 1 are set and bit 0, suspension, is clear. Only the
    // second assertion, with flags 1, can answer for suspension.
    auto throttle = RVSProcessAssertion::create(app, 0x2A, 4, app);
    auto suspend = RVSProcessAssertion::create(app, 1, 10004, app);
    EXPECT_TRUE(throttle->isValid());
    EXPECT_TRUE(RVSProcessAssertion::isPreventingThrottling(app));
    EXPECT_TRUE(RVSProcessAssertion::isPreventingSuspension(app));
    EXPECT_FALSE(RVSProcessAssertion::isPreventingSuspension("com.tamber.other"));
    auto held = RVSProcessAssertion::heldAssertions();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].flags, 0x2Au);
    EXPECT_EQ(held[0].reason, 4u);
    EXPECT_EQ(held[1].reason, 10004u);
    EXPECT_NE(throttle->description().find("flags=0x2a reason=4"), std::string::npos) << throttle->description();

    suspend->invalidate();
    suspend->invalidate();
    EXPECT_FALSE(suspend->isValid());
    EXPECT_FALSE(RVSProcessAssertion::isPreventingSuspension(app));
    // Dropping the last reference runs the destructor, which has to give the assertion back
    // without an explicit invalidate.
    throttle.reset();
    EXPECT_TRUE(RVSProcessAssertion::heldAssertions().empty());
}

TEST(ProcessAssertion, UntakeableAssertionsAreInvalidAndRevocationCallsTheHandler)
{
    EXPECT_FALSE(RVSProcessAssertion::create("", 1, 1, "name")->isValid());
    EXPECT_FALSE(RVSProcessAssertion::create("com.tamber.x", 1, 1, "")->isValid());

    int revoked = 0;
    auto a = RVSProcessAssertion::create("com.tamber.x", 1, 1, "x", [&] { ++revoked; });
    auto mine = RVSProcessAssertion::create("com.tamber.y", 1, 1, "y", [&] { ++revoked; });
    mine->invalidate();   // the holder's own invalidation calls nothing
    RVSProcessAssertion::revokeAllForTesting();
    EXPECT_EQ(revoked, 1);
    EXPECT_FALSE(a->isValid());
}
