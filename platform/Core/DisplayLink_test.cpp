/*
 * Drives links on the current run loop by advancing virtual time, so that frame counts and
 * timestamps follow from the time advanced and not from real delays.
 */
#include <Core/DisplayLink.h>

#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <gtest/gtest.h>
#include <vector>

using namespace core;

TEST(DisplayLink, DeliversSixtyFramesASecondWithTheirTimestamps)
{
    VirtualTime time;
    double start = time.monotonic();
    std::vector<double> frames;
    double target = 0;
    auto link = DisplayLink::create([&](DisplayLink& l) {
        frames.push_back(l.timestamp() - start);
        target = l.targetTimestamp() - l.timestamp();
    });
    link->addToRunLoop(RunLoop::current());
    time.advance(1.0);
    // Frames fall at 1/60, 2/60 and so on up to 60/60, so the one due exactly at the end of the
    // advance is included.
    ASSERT_EQ(frames.size(), 60u);
    EXPECT_NEAR(frames.front(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(frames.back(), 1.0, 1e-9);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i] - frames[i - 1], 1.0 / 60, 1e-9);
    EXPECT_NEAR(target, 1.0 / 60, 1e-12);
    link->invalidate();
}

TEST(DisplayLink, PausedDeliversNothingAndOwesNothingOnResume)
{
    VirtualTime time;
    int frames = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++frames; });
    link->addToRunLoop(RunLoop::current());
    time.advance(0.5);
    EXPECT_EQ(frames, 30);
    link->setPaused(true);
    time.advance(2);
    EXPECT_EQ(frames, 30);
    link->setPaused(false);
    time.advance(0.25);
    // 0.25 s at 60 Hz adds 15 frames to the 30 before the pause; the 2 s paused would have added
    // 120 more. One frame of slack allows for a tick at the very edge.
    EXPECT_NEAR(frames, 45, 1);
    link->invalidate();
}

TEST(DisplayLink, InvalidateFromItsOwnCallbackEndsIt)
{
    VirtualTime time;
    int frames = 0;
    auto link = DisplayLink::create([&](DisplayLink& l) {
        if (++frames == 5)
            l.invalidate();
    });
    link->addToRunLoop(RunLoop::current());
    time.advance(1);
    // The other 55 ticks of this second must not arrive.
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(link->isValid());
    link->setPaused(false);   // no way back once invalidated
    time.advance(1);
    EXPECT_EQ(frames, 5);
}
