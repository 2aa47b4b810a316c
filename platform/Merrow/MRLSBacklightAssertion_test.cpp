/*
 * Checks how a backlight assertion ends: by time-out, by invalidation, by losing its last owner,
 * or not at all when it has no time-out. The tests advance a virtual clock by hand, so timers on
 * the main run loop fire without real waiting. Results are read from two sides, the assertion
 * itself and the shared BacklightState, to show that the display's record goes together with the
 * object's validity.
 */
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Merrow/BacklightState.h>
#include <Merrow/MRLSBacklightAssertion.h>
#include <gtest/gtest.h>

using core::VirtualTime;

namespace {

class BacklightAssertionTest : public ::testing::Test {
protected:
    // BacklightState is shared by the whole process, so a record left behind by one test would
    // make lit() true in the next.
    void TearDown() override { merrow::BacklightState::shared().removeAllForTesting(); }
    static bool lit() { return merrow::BacklightState::shared().isScreenOffPrevented(kMRLSMainDisplayBacklight); }
};

// What an app delegate does with its assertion: renew the one it holds, or take a new one whose time-out
// drops it.
struct Holder {
    // Empty until the first renew and again after a time-out; this alone decides whether renew
    // extends or creates.
    std::shared_ptr<MRLSBacklightAssertion> assertion;
    int made = 0;
    int timeouts = 0;
    bool timeoutOnMainThread = false;

    void renew()
    {
        if (assertion) {
            assertion->renew();
            return;
        }
        ++made;
        // The block captures this holder by raw pointer. That holds because the holder owns the
        // assertion, and destroying the assertion stops its timer.
        assertion = MRLSBacklightAssertion::initWithReason("Sarnet Diagnostics: UI Update", kMRLSMainDisplayBacklight,
                                                           true, false, 8, [this] {
                                                               ++timeouts;
                                                               timeoutOnMainThread = core::isMainThread();
                                                               // Drops the only outside reference while the
                                                               // time-out is still being handled. The timer's block
                                                               // holds its own strong pointer, so the assertion is
                                                               // destroyed only after timerFired returns.
                                                               assertion.reset();
                                                           });
    }
};

}

TEST_F(BacklightAssertionTest, TimeOutEndsTheAssertionThenRunsTheBlockOnTheMainThread)
{
    VirtualTime time;
    Holder holder;
    holder.renew();
    EXPECT_TRUE(lit());

    time.advance(7.9);
    EXPECT_EQ(holder.timeouts, 0);
    EXPECT_TRUE(lit());

    // 7.9 + 0.2 = 8.1 s, just past the 8 s time-out.
    time.advance(0.2);
    EXPECT_EQ(holder.timeouts, 1);
    EXPECT_TRUE(holder.timeoutOnMainThread);
    EXPECT_FALSE(holder.assertion);
    EXPECT_FALSE(lit());

    time.advance(30);
    EXPECT_EQ(holder.timeouts, 1) << "a one-shot time-out";
}

TEST_F(BacklightAssertionTest, RenewingRestartsTheTimeOutAndMakesNoSecondAssertion)
{
    VirtualTime time;
    Holder holder;
    holder.renew();
    time.advance(6);
    holder.renew();   // 8 seconds from now
    time.advance(6);
    EXPECT_EQ(holder.timeouts, 0) << "12 s after taking it, 6 s after the renewal";
    EXPECT_EQ(holder.made, 1);
    EXPECT_EQ(holder.assertion->renewCount(), 1u);
    EXPECT_EQ(merrow::BacklightState::shared().held().size(), 1u);

    // The renewal at 6 s moved the end to 14 s; the clock now goes from 12 to 14.1 s.
    time.advance(2.1);
    EXPECT_EQ(holder.timeouts, 1);

    holder.renew();   // after the time-out dropped it: a new one
    EXPECT_EQ(holder.made, 2);
    EXPECT_TRUE(lit());
    // The second assertion was taken at 14.1 s and is due at 22.1 s; this reaches 22.2 s.
    time.advance(8.1);
    EXPECT_EQ(holder.timeouts, 2);
}

TEST_F(BacklightAssertionTest, EndedAssertionsCannotBeRenewedAndInvalidatingRunsNoBlock)
{
    VirtualTime time;
    int fired = 0;
    auto a = MRLSBacklightAssertion::initWithReason("r", kMRLSMainDisplayBacklight, true, false, 5, [&] { ++fired; });
    // The test keeps its pointer, so what makes the renewal fail is the cleared record and not a
    // missing object.
    a->invalidate();
    EXPECT_FALSE(a->isValid());
    EXPECT_FALSE(a->renew());
    time.advance(10);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(lit());

    auto b = MRLSBacklightAssertion::initWithReason("r", kMRLSMainDisplayBacklight, true, false, 5, [&] { ++fired; });
    time.advance(5.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(b->renew()) << "timed out";
}

TEST_F(BacklightAssertionTest, DroppingTheObjectReleasesTheDisplay)
{
    VirtualTime time;
    int fired = 0;
    {
        // The scope holds the only reference. Leaving it runs the destructor, which must lift both
        // the screen and the gesture prevention and stop the 30 s timer.
        auto a = MRLSBacklightAssertion::initWithReason("test", kMRLSMainDisplayBacklight, true, true, 30, [&] { ++fired; });
        EXPECT_TRUE(lit());
        EXPECT_TRUE(merrow::BacklightState::shared().areGesturesPrevented(kMRLSMainDisplayBacklight));
    }
    EXPECT_FALSE(lit());
    EXPECT_FALSE(merrow::BacklightState::shared().areGesturesPrevented(kMRLSMainDisplayBacklight));
    time.advance(31);
    EXPECT_EQ(fired, 0);
}

TEST_F(BacklightAssertionTest, WithoutATimeOutItHoldsUntilInvalidated)
{
    VirtualTime time;
    // A time-out of 0 makes armTimer return before it creates a timer, so even an hour changes
    // nothing.
    auto a = MRLSBacklightAssertion::initWithReason("no time-out", kMRLSMainDisplayBacklight, true, false, 0);
    time.advance(3600);
    EXPECT_TRUE(a->isValid());
    EXPECT_TRUE(lit());
}

TEST_F(BacklightAssertionTest, AssertionTakenOnAnotherThreadTimesOutOnTheMainThread)
{
    VirtualTime time;
    std::shared_ptr<MRLSBacklightAssertion> a;
    bool onMain = false;
    std::thread worker([&] {
        a = MRLSBacklightAssertion::initWithReason("worker", kMRLSMainDisplayBacklight, true, false, 2,
                                                   [&] { onMain = core::isMainThread(); });
    });
    // Joining first makes the worker's write to the pointer visible here and shows that the
    // time-out does not depend on the worker still running.
    worker.join();
    time.advance(2.5);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(a->isValid());
}
