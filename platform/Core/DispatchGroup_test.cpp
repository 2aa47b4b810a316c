/*
 * Exercises the group with real workers, under virtual time and in a child process that must
 * abort. Semaphores and deadlines fixed in advance, rather than sleeps, make the outcomes
 * independent of thread scheduling.
 */
#include <Core/DispatchGroup.h>

#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <gtest/gtest.h>
#include <atomic>

using namespace core;

TEST(DispatchGroup, NotifyRunsOnItsQueueOnceEveryTaskLeft)
{
    auto group = DispatchGroup::create();
    auto gate = Semaphore::create();
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i)
        group->async(DispatchQueue::global(), [&] {
            gate->wait();
            ++done;
        });
    group->enter();   // a task tracked by hand
    int doneAtNotify = -1;
    bool onMain = false;
    // The count is 6 here, five blocks held at the gate plus the manual `enter`, so the block is
    // stored and not submitted yet.
    group->notify(DispatchQueue::main(), [&] {
        doneAtNotify = done;
        onMain = isMainThread();
        RunLoop::main()->stop();
    });
    for (int i = 0; i < 5; ++i)
        gate->signal();
    DispatchQueue::global()->async([group] { group->leave(); });
    RunLoop::main()->run();
    EXPECT_EQ(doneAtNotify, 5);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(group->wait());

    // on an empty group, notify is submitted at once
    auto empty = DispatchGroup::create();
    auto q = DispatchQueue::create("test.flush");
    bool ran = false;
    empty->notify(q, [&] { ran = true; });
    q->sync([] {});   // runs after the notify block
    EXPECT_TRUE(ran);
    EXPECT_TRUE(empty->wait(Deadline::after(0)));
}

TEST(DispatchGroup, WaitWithDeadlineTimesOutOnlyAsVirtualTimePasses)
{
    VirtualTime time;
    auto group = DispatchGroup::create();
    group->enter();
    // An absolute time fixed before the thread starts, so advancing by 2 and then 1 reaches it
    // however late the waiter gets going.
    auto deadline = Deadline::after(3);
    std::atomic<int> result{-1};
    auto waiter = Thread::create("test.groupwait", [&] { result = group->wait(deadline) ? 1 : 0; });
    time.advance(2);
    EXPECT_EQ(result, -1);
    time.advance(1);
    waiter->join();
    EXPECT_EQ(result, 0);

    std::atomic<int> second{-1};
    auto finisher = Thread::create("test.groupwait2", [&] { second = group->wait(Deadline::after(3)) ? 1 : 0; });
    // No time is advanced for this wait; it must return true through `leave` alone, whether it
    // began before or after it.
    group->leave();
    finisher->join();
    EXPECT_EQ(second, 1);
}

TEST(DispatchGroupDeathTest, LeaveWithoutEnterAborts)
{
    // The threadsafe style runs the test binary afresh for the child instead of only forking a
    // process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DispatchGroup::create()->leave(), "leave without a matching enter");
}
