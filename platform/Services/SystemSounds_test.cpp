/*
 * Plays two sounds through the free function and reads them back from the instance installed as
 * the shared one.
 */
#include <Core/VirtualClock.h>
#include <Services/SystemSounds.h>
#include <gtest/gtest.h>

TEST(SystemSounds, EverySoundPlayedIsRecordedInOrderWithItsTime)
{
    core::VirtualTime time;
    auto sounds = std::make_shared<services::SystemSounds>();
    services::SystemSounds::setShared(sounds);
    services::playSystemSound(1457);
    time.advance(1.5);
    services::playSystemSound(1409);
    auto played = sounds->played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(sounds->playedIDs(), (std::vector<uint32_t>{1457, 1409}));
    // Compares the distance between the times, so the clock's starting value does not matter.
    EXPECT_DOUBLE_EQ(played[1].monotonic - played[0].monotonic, 1.5);
    sounds->clear();
    EXPECT_TRUE(sounds->played().empty());
    services::SystemSounds::setShared(nullptr);
}
