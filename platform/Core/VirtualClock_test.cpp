/*
 * Checks the virtual clock together with timers, run loops, dispatch queues and deadline waits,
 * with scheduled times passing without being waited for. Most cases schedule work, advance to just
 * before a due time, check that nothing ran early, and then step onto it. The test thread's own
 * run loop is driven by the advance itself, while LoopThread supplies a loop that runs on another
 * thread.
 */
#include <Core/VirtualClock.h>

#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <Core/Timer.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace core;

namespace {

// A thread that runs its own run loop until the fixture goes; `loop` is ready (and running) on return.
struct LoopThread {
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<Thread> thread;
    LoopThread()
    {
        auto started = Semaphore::create();
        // Filled in by the new thread and captured by reference, which holds because the
        // constructor goes no further than the wait below until the write is done.
        std::shared_ptr<RunLoop> made;
        thread = Thread::create("test.loop", [&made, started] {
            auto own = RunLoop::current();
            made = own;
            // Queued before run(), so the signal proves that the loop is serving. An advance would
            // not wait for a loop that has not started.
            own->performBlock([started] { started->signal(); });   // signals from inside run()
            own->run();
        });
        started->wait();
        loop = made;
    }
    ~LoopThread()
    {
        // Stopping from a block on the loop itself lets it finish what it is running. The join
        // then keeps the thread from outliving this object.
        loop->performBlock([l = loop] { l->stop(); });
        thread->join();
    }
};

}

TEST(VirtualClock, AdvanceMovesBothTimesAndUninstallRestoresTheSystemClock)
{
    {
        // A round start value makes the expected wall time easy to read: 1,700,000,000 + 12.5.
        VirtualTime time(Date::fromTimeIntervalSince1970(1'700'000'000));
        EXPECT_TRUE(Clock::current()->isVirtual());
        double mono = time.monotonic();
        time.advance(12.5);
        EXPECT_DOUBLE_EQ(time.monotonic(), mono + 12.5);
        EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince1970(), 1'700'000'012.5);
        time.clock()->setWallTime(Date::fromTimeIntervalSince1970(5));   // a wall jump leaves monotonic alone
        EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince1970(), 5);
        EXPECT_DOUBLE_EQ(time.monotonic(), mono + 12.5);
        time.advance(-3);   // time never goes back
        EXPECT_DOUBLE_EQ(time.monotonic(), mono + 12.5);
    }
    EXPECT_FALSE(Clock::current()->isVirtual());
    EXPECT_FALSE(VirtualClock::installed());
}

TEST(VirtualClock, TimersFireInDueOrderAtTheirOwnTimes)
{
    VirtualTime time;
    double start = time.monotonic();
    std::vector<std::pair<std::string, double>> fired;
    struct Case { const char* name; double interval; };
    // Deliberately out of order. "one" and "one-later" fall due together and must fire in the
    // order they were scheduled, and "eleven" lies beyond the first advance.
    const Case cases[] = {{"three", 3}, {"one", 1}, {"two", 2}, {"one-later", 1}, {"eleven", 11}};
    std::vector<std::shared_ptr<Timer>> timers;
    for (const auto& c : cases)
        timers.push_back(Timer::scheduled(c.interval, false, [&, name = std::string(c.name)](Timer&) {
            // Records the clock's time inside the callback, which shows that time stopped at each
            // due time instead of jumping straight to the target.
            fired.emplace_back(name, Clock::current()->monotonic() - start);
        }));
    time.advance(10);
    const std::vector<std::pair<std::string, double>> expected{{"one", 1}, {"one-later", 1}, {"two", 2}, {"three", 3}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(timers[0]->isValid());   // a one-shot timer ends once it fired
    EXPECT_TRUE(timers[4]->isValid());
    // Brings the total to 11, the due time of the last timer.
    time.advance(1);
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired.back().first, "eleven");
    EXPECT_DOUBLE_EQ(fired.back().second, 11);
}

TEST(VirtualClock, RepeatingTimerFiresEveryIntervalAndMayInvalidateItselfFromItsCallback)
{
    VirtualTime time;
    double start = time.monotonic();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::vector<double> at;
    auto timer = Timer::scheduled(0.5, true, [&at, start, captured](Timer& self) {
        at.push_back(Clock::current()->monotonic() - start);
        // The third firing, at 1.5, ends the timer, so an advance of 10 gives three entries and
        // not twenty.
        if (++*captured == 3)
            self.invalidate();
    });
    // Leaves the callback as the only owner, so the weak reference shows whether invalidating
    // released it.
    captured.reset();
    time.advance(10);
    EXPECT_EQ(at, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired()) << "invalidate must release what the callback captured";
}

TEST(VirtualClock, TimerMovedOrInvalidatedFromAnotherThread)
{
    VirtualTime time;
    int fired = 0;
    auto moved = Timer::scheduled(5, false, [&](Timer&) { ++fired; });
    // Adds 100 rather than 1, so a wrong firing could not be mistaken for the moved timer's.
    auto dropped = Timer::scheduled(1, false, [&](Timer&) { fired += 100; });
    Thread::create("test.invalidate", [&] {
        dropped->invalidate();
        // Moves the due time from 5 to 2, and the join makes sure this is done before any time
        // passes.
        moved->setFireDate(Date::now().addingTimeInterval(2));
    })->join();
    // Exact equality works because the virtual time stands still between the two calls to now().
    EXPECT_EQ(moved->fireDate(), Date::now().addingTimeInterval(2));
    EXPECT_FALSE(dropped->fireDate());
    time.advance(1.9);
    EXPECT_EQ(fired, 0);
    time.advance(0.1);
    EXPECT_EQ(fired, 1);
}

TEST(VirtualClock, WorkOfOtherThreadsRunLoopsHasRunWhenAdvanceReturns)
{
    VirtualTime time;
    LoopThread other;
    std::atomic<int> ran{0};
    std::atomic<bool> onOwnThread{false};
    other.loop->performAfter(1, [&] {
        onOwnThread = other.loop->isCurrent();
        ++ran;
    });
    auto repeating = std::make_shared<std::atomic<int>>(0);
    // Created without being scheduled and then added to the other thread's loop, so it does not
    // land on the test thread's.
    auto timer = Timer::create(0.25, true, [repeating](Timer&) { ++*repeating; });
    other.loop->addTimer(timer);
    time.advance(0.9);
    EXPECT_EQ(ran, 0);
    // Due at 0.25, 0.5 and 0.75 within 0.9; the fourth firing at 1.0 coincides with the delayed
    // perform.
    EXPECT_EQ(*repeating, 3);
    time.advance(0.1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onOwnThread);
    EXPECT_EQ(*repeating, 4);
    timer->invalidate();
}

TEST(VirtualClock, DeadlineWaitsEndOnlyAsVirtualTimePasses)
{
    VirtualTime time;
    auto never = Semaphore::create();
    // Fixed before the thread starts, so the deadline does not depend on how soon the waiter gets
    // going.
    auto deadline = Deadline::after(5);
    std::atomic<int> result{-1};
    // -1 means still waiting, 0 that the deadline passed and 1 that a signal came.
    auto waiter = Thread::create("test.waiter", [&] { result = never->wait(deadline) ? 1 : 0; });
    time.advance(4.9);
    EXPECT_EQ(result, -1) << "the wait ended before its virtual deadline";
    time.advance(0.2);
    // The clock is now at 5.1, past the deadline, so the wait ends even if the thread reaches it
    // only now.
    waiter->join();
    EXPECT_EQ(result, 0);
}

TEST(VirtualClock, RunForTwoSecondsReturnsAtOnceHavingFiredWhatFellDue)
{
    VirtualTime time;
    double start = time.monotonic();
    std::vector<double> fired;
    auto early = Timer::scheduled(1.5, false, [&](Timer&) { fired.push_back(1.5); });
    auto late = Timer::scheduled(2.5, false, [&](Timer&) { fired.push_back(2.5); });
    // Moves virtual time by itself to 2, which passes the timer at 1.5 but not the one at 2.5.
    RunLoop::current()->runFor(2);
    EXPECT_DOUBLE_EQ(time.monotonic() - start, 2);
    EXPECT_EQ(fired, std::vector<double>{1.5});
    // Ends at 3 and so picks up the timer at 2.5.
    RunLoop::current()->runUntil(time.now().addingTimeInterval(1));
    EXPECT_EQ(fired, (std::vector<double>{1.5, 2.5}));
    EXPECT_DOUBLE_EQ(time.monotonic() - start, 3);
    EXPECT_FALSE(RunLoop::current()->isRunning());
}

TEST(VirtualClock, RunForEndsEarlyWhenAnotherQueueStopsTheLoop)
{
    // A sample handler on a serial queue stops the waiting thread's run loop, as the run-loop checks do.
    VirtualTime time;
    double start = time.monotonic();
    auto loop = RunLoop::current();
    auto handlerQueue = DispatchQueue::create("test.samples");
    handlerQueue->after(0.3, [loop] { loop->stop(); });
    loop->runFor(2);
    // The loop must stop at 0.3 rather than run on to 2. A tolerance is used because the times are
    // sums of fractions.
    EXPECT_NEAR(time.monotonic() - start, 0.3, 1e-9);

    LoopThread other;   // and from another thread's run loop
    other.loop->performAfter(0.7, [loop] { loop->stop(); });
    loop->runFor(2);
    // The second run starts at 0.3 and is stopped 0.7 later, which gives 1.0.
    EXPECT_NEAR(time.monotonic() - start, 1.0, 1e-9);
}

TEST(VirtualClock, DelayedBlockOnTheMainQueueRunsOnTheMainThreadWhenDue)
{
    VirtualTime time;
    int ran = 0;
    bool onMain = false;
    DispatchQueue::main()->after(1.5, [&] {
        ++ran;
        onMain = isMainThread() && DispatchQueue::current() == DispatchQueue::main();
    });
    time.advance(1.4);
    EXPECT_EQ(ran, 0);
    time.advance(0.1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onMain);
}

TEST(VirtualClock, DelayedBlocksOnOtherQueuesHaveRunInOrderWhenAdvanceReturns)
{
    VirtualTime time;
    auto queue = DispatchQueue::create("test.delays");
    std::mutex m;
    std::vector<std::string> order;
    // The blocks run on different threads, so the list needs the mutex.
    auto record = [&](std::string what) {
        std::lock_guard lock(m);
        order.push_back(std::move(what));
    };
    // Scheduled before the block due at 1, so the expected order can only come from the due times.
    queue->after(3, [&] { record("serial 3"); });
    queue->after(1, [&] { record("serial 1"); });
    DispatchQueue::global()->after(2, [&] { record("global 2"); });
    // a delayed block that hops to the main queue: the hop runs within the same advance
    queue->after(4, [&] { DispatchQueue::main()->async([&] { record("main hop 4"); }); });
    time.advance(2.5);
    {
        // The lock ends with this block. Held across the next advance, it would stop the queue's
        // blocks from recording and the advance would wait for them.
        std::lock_guard lock(m);
        EXPECT_EQ(order, (std::vector<std::string>{"serial 1", "global 2"}));
    }
    // Reaches 4.5, past the blocks due at 3 and 4.
    time.advance(2);
    std::lock_guard lock(m);
    EXPECT_EQ(order, (std::vector<std::string>{"serial 1", "global 2", "serial 3", "main hop 4"}));
}

TEST(VirtualClock, WhatATestLeftScheduledIsDiscardedWithItsVirtualTime)
{
    auto fired = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<std::atomic<int>> watch = fired;
    std::shared_ptr<Timer> leftover;
    {
        VirtualTime time;
        // Three kinds of leftover share one counter: a timer, a block on the main queue and a
        // block on a serial queue. All are due at 5 and the scope ends at 1.
        leftover = Timer::scheduled(5, false, [fired](Timer&) { ++*fired; });
        DispatchQueue::main()->after(5, [fired] { ++*fired; });
        DispatchQueue::create("test.leftover")->after(5, [fired] { ++*fired; });
        time.advance(1);
    }
    EXPECT_FALSE(leftover->isValid());
    // Drops the test's own reference, so the counter is gone only if all three callbacks were
    // released, including that of the timer still held here.
    fired.reset();
    EXPECT_TRUE(watch.expired()) << "discarded work must release what it captured";
    VirtualTime next;
    // Goes past the point, 5 after the start, where the leftovers would have fired.
    next.advance(10);   // the next test's clock starts at the same monotonic time
    EXPECT_TRUE(watch.expired());
}

TEST(VirtualClock, AWorkerBlockedWithoutLimitDoesNotHoldUpOthersOrTheAdvance)
{
    VirtualTime time;
    auto release = Semaphore::create();
    auto blocked = Semaphore::create();
    // Captures the semaphores by value, because the block may still be returning from its wait
    // when the test ends.
    DispatchQueue::global()->async([=] {
        blocked->signal();
        release->wait();   // no deadline: nothing but the signal ends it
    });
    // Makes sure a worker is really occupied before the other work is scheduled.
    blocked->wait();
    std::atomic<int> proceeded{0};
    auto serial = DispatchQueue::create("test.proceeds");
    serial->after(1, [&] { ++proceeded; });
    DispatchQueue::global()->after(1.5, [&] { ++proceeded; });
    auto timer = Timer::scheduled(2, false, [&](Timer&) { ++proceeded; });
    time.advance(2);
    // One each from the serial queue at 1, the global queue at 1.5 and the timer at 2.
    EXPECT_EQ(proceeded, 3);
    release->signal();
}
