/*
 * Checks counting, waking and timing out through what wait returns. Two of the tests hold a
 * VirtualTime, so their deadlines are measured on virtual rather than real time; the two others
 * block for real and need another thread's signal to finish. Results that threads share are read
 * after the join, so no assertion races with a waiter.
 */
#include <Core/Semaphore.h>

#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <gtest/gtest.h>
#include <Core/Condition.h>
#include <atomic>
#include <limits>

using namespace core;

TEST(Semaphore, CountsSignalsAndTimesOutAtItsDeadline)
{
    VirtualTime time;
    Semaphore s(2);
    EXPECT_TRUE(s.wait(Deadline::after(0)));
    EXPECT_TRUE(s.wait(Deadline::after(0)));
    EXPECT_FALSE(s.wait(Deadline::after(0))) << "a passed deadline with no signal must time out";
    EXPECT_FALSE(s.wait(Deadline::after(-1)));
    s.signal();
    EXPECT_TRUE(s.wait(Deadline::after(0))) << "a signal given before the wait is kept";
}

TEST(Semaphore, SignalFromAnotherThreadWakesAWaitWithoutLimit)
{
    auto s = Semaphore::create();
    auto done = Semaphore::create();
    std::atomic<bool> woke{false};
    auto waiter = Thread::create("test.semwait", [&] {
        woke = s->wait();
        done->signal();
    });
    // Works in either order: if the waiter has not yet called wait, the count stays at 1 until it
    // does.
    s->signal();
    done->wait();
    waiter->join();
    EXPECT_TRUE(woke);
}

TEST(Semaphore, OneSignalReleasesOneOfTwoWaiters)
{
    VirtualTime time;
    auto s = Semaphore::create();
    // One absolute deadline shared by both threads, so a waiter that starts only after the advance
    // finds it already passed and either takes the signal or times out.
    auto deadline = Deadline::after(10);
    std::atomic<int> got{0}, timedOut{0};
    auto wait = [&] { (s->wait(deadline) ? got : timedOut)++; };
    auto a = Thread::create("test.a", wait);
    auto b = Thread::create("test.b", wait);
    s->signal();
    time.advance(10);
    a->join();
    b->join();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(timedOut, 1);
}

TEST(Semaphore, HugeTimeoutsWaitInsteadOfPassingAtOnce)
{
    // Real clock: time-outs far beyond any representable wait must still wait (here until signalled).
    const double timeouts[] = {1e10, 1e300, std::numeric_limits<double>::infinity()};
    for (double timeout : timeouts) {
        auto s = Semaphore::create();
        auto signaller = Thread::create("test.semsignal", [s] {
            Semaphore::create()->wait(Deadline::after(0.02));   // a short real pause
            s->signal();
        });
        EXPECT_TRUE(s->wait(Deadline::after(timeout))) << timeout;
        signaller->join();

        auto condition = Condition::create();
        bool ready = false;
        auto notifier = Thread::create("test.condnotify", [&] {
            Semaphore::create()->wait(Deadline::after(0.02));
            // Set under the condition's mutex, so the change cannot fall between the waiter's
            // check of `ready` and its sleep, where the notification would be lost.
            std::lock_guard lock(condition->mutex());
            ready = true;
            condition->notifyAll();
        });
        {
            std::unique_lock lock(condition->mutex());
            EXPECT_TRUE(condition->waitForRealSeconds(lock, timeout, [&] { return ready; })) << timeout;
        }
        notifier->join();
    }
}
