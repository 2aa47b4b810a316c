/*
 * Checks with two objects on two queues that airplane mode is a single setting and that each
 * delegate is called on its own object's queue. One object ignores its own changes, the other
 * hears them all, so the call counts tell the two modes apart.
 */
#include <Core/DispatchQueue.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Radios/RadioPreferences.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
struct Counter : RadioPreferencesDelegate {
    std::atomic<int> calls{0};
    std::atomic<bool> onQueue{true};
    std::shared_ptr<core::DispatchQueue> queue;
    void airplaneModeChanged() override
    {
        // Records a call on the wrong queue and never sets the flag back, so one stray call fails
        // the final check.
        if (!queue->isCurrent())
            onQueue = false;
        ++calls;
    }
};

// Waits for an empty block, so notifications queued earlier on a queue that runs in order are done
// before the counts are read.
void drain(const std::shared_ptr<core::DispatchQueue>& queue)
{
    queue->sync([] {});
}
}

TEST(RadioPreferences, AirplaneModeIsOneSettingAndChangesReachEveryObjectOnItsQueue)
{
    core::TemporaryWatchRoot root;
    auto queueA = core::DispatchQueue::create("radio a");
    auto queueB = core::DispatchQueue::create("radio b");
    auto a = RadioPreferences::create(queueA);
    auto b = RadioPreferences::create(queueB);
    auto heardA = std::make_shared<Counter>();
    heardA->queue = queueA;
    auto heardB = std::make_shared<Counter>();
    heardB->queue = queueB;
    a->setDelegate(heardA);
    b->setDelegate(heardB);
    a->setNotifyForExternalChangesOnly(true);

    EXPECT_FALSE(b->airplaneMode());
    queueA->sync([&] { a->setAirplaneMode(true); });
    drain(queueA);
    drain(queueB);
    EXPECT_TRUE(b->airplaneMode());
    EXPECT_EQ(heardA->calls, 0) << "its own change, external changes only";
    EXPECT_EQ(heardB->calls, 1);

    RadioPreferences::externalAirplaneModeChange(false);
    drain(queueA);
    drain(queueB);
    EXPECT_EQ(heardA->calls, 1);
    EXPECT_EQ(heardB->calls, 2);
    EXPECT_FALSE(a->airplaneMode());
    EXPECT_TRUE(heardA->onQueue && heardB->onQueue);
}
