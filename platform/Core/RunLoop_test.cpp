#include <Core/RunLoop.h>

#include <Core/Condition.h>
#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <Core/Timer.h>
#include <Core/VirtualClock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

using namespace core;

TEST(RunLoop, MainThreadAndItsLoop)
{
    EXPECT_TRUE(isMainThread());
    EXPECT_EQ(RunLoop::current(), RunLoop::main());
    std::shared_ptr<RunLoop> workerLoop;
    bool workerIsMain = true;
    Thread::create("test.other", [&] {
        workerLoop = RunLoop::current();
        workerIsMain = isMainThread();
    })->join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_NE(workerLoop, RunLoop::main());
    EXPECT_FALSE(workerLoop->isCurrent());
}

TEST(RunLoop, PerformedBlocksRunInOrderAndLaterOnesWaitForTheNextPass)
{
    VirtualTime time;
    auto loop = RunLoop::current();
    std::vector<std::string> order;
    loop->performBlock([&] {
        order.push_back("a");
        loop->performBlock([&] {
            order.push_back("c");
            loop->stop();
        });
    });
    loop->performBlock([&] { order.push_back("b"); });
    loop->run();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RunLoop, StopFromAnotherThreadEndsRun)
{
    auto loop = RunLoop::current();
    auto stopper = Thread::create("test.stopper", [loop] {
        // Perform first so the stop lands while run() is in progress.
        auto inside = Semaphore::create();
        loop->performBlock([inside] { inside->signal(); });
        inside->wait();
        loop->stop();
    });
    loop->run();   // returns only through the other thread's stop
    stopper->join();
    EXPECT_FALSE(loop->isRunning());
}

namespace {

// Performs `rounds` blocks on `loop` from another thread, each once the one before ran, every fourth after a
// pause long enough for the loop to be asleep, then stops the loop right after the last one (it has just run
// out of work). Runs the loop meanwhile; answers how many ran, or -1 when one was not run within 5 s.
int performFromAnotherThread(const std::shared_ptr<RunLoop>& loop, int rounds)
{
    std::atomic<int> ran{0};
    bool allAnswered = true;
    auto sender = Thread::create("test.sender", [&] {
        auto answered = Semaphore::create();
        auto never = Semaphore::create();
        for (int i = 0; i < rounds; ++i) {
            if (i % 4 == 3)
                never->wait(Deadline::after(0.0005));
            loop->performBlock([&, answered] {
                ++ran;
                answered->signal();
            });
            if (!answered->wait(Deadline::after(5))) {
                allAnswered = false;
                break;
            }
        }
        loop->stop();
    });
    loop->run();
    sender->join();
    return allAnswered ? ran.load() : -1;
}

}

// Under the real clock, work and stops performed from another thread just after the loop ran out of work
// (before it sleeps) and later (once it sleeps) must both be seen.
TEST(RunLoop, WorkAndStopsArrivingJustAfterTheLoopRanOutAreNeverMissed)
{
    auto loop = RunLoop::current();
    EXPECT_EQ(performFromAnotherThread(loop, 400), 400);
    EXPECT_FALSE(loop->isRunning());
}

TEST(RunLoop, StopEndsOnlyTheInnermostRunAndIsForgottenWhenNotRunning)
{
    VirtualTime time;
    double start = time.monotonic();
    auto loop = RunLoop::current();
    loop->stop();   // not running: no effect on the next run
    std::vector<std::string> order;
    auto outer = Timer::scheduled(1, false, [&](Timer&) {
        order.push_back("outer fired");
        auto inner = Timer::scheduled(0.5, false, [&](Timer&) { loop->stop(); });
        loop->runFor(5);   // nested: ended by the inner timer at 1.5
        order.push_back("inner returned at " + std::to_string(Clock::current()->monotonic() - start));
    });
    loop->runFor(3);
    EXPECT_EQ(order, (std::vector<std::string>{"outer fired", "inner returned at 1.500000"}));
    EXPECT_DOUBLE_EQ(time.monotonic() - start, 3) << "the outer run must go on to its own date";
}

TEST(RunLoop, TimersFireUnderTheRealClock)
{
    // No timing asserted: the loop returns once a short real timer stopped it.
    auto loop = RunLoop::current();
    int fires = 0;
    auto timer = Timer::scheduled(0.01, true, [&](Timer& self) {
        if (++fires == 3) {
            self.invalidate();
            loop->stop();
        }
    });
    loop->run();
    EXPECT_EQ(fires, 3);
    bool delayed = false;
    loop->performAfter(0.01, [&] {
        delayed = true;
        loop->stop();
    });
    loop->runFor(30);   // a safety limit only: the delayed block stops it
    EXPECT_TRUE(delayed);
}

TEST(RunLoopDeathTest, RunningAnotherThreadsLoopAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::shared_ptr<RunLoop> other;
            Thread::create("test.owner", [&] { other = RunLoop::current(); })->join();
            other->runFor(0);
        },
        "does not own the run loop");
}

TEST(RunLoop, TheIdleObserverHearsOnceAllQueuedWorkIsDone)
{
    // Blocks that queue more blocks run first; the observer hears when nothing is left, once per idle moment.
    auto loop = core::RunLoop::current();
    std::vector<std::string> seen;
    loop->performBlock([&] {
        seen.push_back("a");
        loop->performBlock([&] { seen.push_back("b"); });
    });
    int idles = 0;
    loop->setIdleObserver([&] {
        seen.push_back("idle");
        if (++idles == 1)
            loop->performBlock([&] { seen.push_back("c"); });   // work from the observer runs, then idle again
        else
            loop->stop();
    });
    loop->run();
    loop->setIdleObserver({});
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "idle", "c", "idle"}));
    EXPECT_FALSE(loop->hasPerformedBlocks());
}

namespace {

// Waits on a condition of its own, as the socket loop waits on its descriptors: counts the waits it was given.
class CountingIdleWaiter : public IdleWaiter {
public:
    void waitIdle(std::optional<double> deadline) override
    {
        std::unique_lock lock(m_condition->mutex());
        ++m_waits;
        if (deadline)
            ++m_withDeadline;
        m_condition->waitUntil(lock, deadline, [&] { return m_woken; });
        m_woken = false;
    }
    void wake() override
    {
        std::lock_guard lock(m_condition->mutex());
        m_woken = true;
        m_condition->notifyAll();
    }
    int waits()
    {
        std::lock_guard lock(m_condition->mutex());
        return m_waits;
    }
    int withDeadline()
    {
        std::lock_guard lock(m_condition->mutex());
        return m_withDeadline;
    }

private:
    std::shared_ptr<Condition> m_condition = Condition::create();
    bool m_woken = false;
    int m_waits = 0;
    int m_withDeadline = 0;
};

}

// An idle waiter takes the loop's waits under the system clock: every block, stop and timer is still seen
// (a wake-up it missed would leave the loop asleep), and a virtual clock's runs never use it.
TEST(RunLoop, AnIdleWaiterTakesTheRealClocksWaitsAndMissesNothing)
{
    auto loop = RunLoop::current();
    auto waiter = std::make_shared<CountingIdleWaiter>();
    loop->setIdleWaiter(waiter);
    EXPECT_EQ(performFromAnotherThread(loop, 200), 200);
    EXPECT_GT(waiter->waits(), 0);

    // A timer's due time is the waiter's deadline; one added from another thread while the loop waits, too.
    int fires = 0;
    auto timer = Timer::scheduled(0.01, true, [&](Timer& self) {
        if (++fires == 3)
            self.invalidate();
    });
    auto adder = Thread::create("test.adder", [&] {
        loop->performAfter(0.05, [&] { loop->stop(); });
    });
    loop->runFor(30);   // a safety limit only: the other thread's timer stops it
    adder->join();
    EXPECT_EQ(fires, 3);
    EXPECT_GT(waiter->withDeadline(), 0);

    const int before = waiter->waits();
    {
        VirtualTime time;
        auto stopper = Thread::create("test.stopper", [loop] {
            auto pause = Condition::create();
            std::unique_lock lock(pause->mutex());
            pause->waitForRealSeconds(lock, 0.02, [] { return false; });   // the loop waits meanwhile
            loop->performBlock([loop] { loop->stop(); });
        });
        loop->run();
        stopper->join();
    }
    EXPECT_EQ(waiter->waits(), before) << "a virtual clock's run waited in the idle waiter";
    loop->setIdleWaiter(nullptr);
}

// A readable source: what another thread writes to a pipe is read on the loop's own thread, while blocks
// performed from elsewhere and timers still wake the loop as they do without a source. The loop waits on it
// before an idle waiter, and in that waiter again once the source is gone.
TEST(RunLoop, AReadableSourceIsServedOnTheLoopsThreadBesideBlocksAndTimers)
{
    auto loop = RunLoop::current();
    auto idle = std::make_shared<CountingIdleWaiter>();
    loop->setIdleWaiter(idle);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string read;
    bool onLoopThread = true;
    bool hungUp = false;
    loop->setReadableSource(pipeEnds[0], [&] {
        onLoopThread = onLoopThread && loop->isCurrent();
        char buffer[16];
        ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            read.append(buffer, static_cast<size_t>(n));
        } else {
            hungUp = true;
            loop->setReadableSource(-1, {});   // removed from its own handler
            loop->stop();
        }
    });
    std::vector<std::string> order;
    auto writer = Thread::create("test.writer", [&] {
        auto ran = Semaphore::create();
        loop->performBlock([&, ran] {
            order.push_back("block");
            ran->signal();
        });
        EXPECT_TRUE(ran->wait(Deadline::after(5))) << "a performed block must wake a loop waiting on its source";
        loop->performAfter(0.01, [&, ran] {
            order.push_back("timer");
            ran->signal();
        });
        EXPECT_TRUE(ran->wait(Deadline::after(5))) << "a timer must fire while the loop waits on its source";
        ASSERT_EQ(::write(pipeEnds[1], "ab", 2), 2);
        auto never = Semaphore::create();
        never->wait(Deadline::after(0.002));
        ASSERT_EQ(::write(pipeEnds[1], "c", 1), 1);
        never->wait(Deadline::after(0.002));
        ::close(pipeEnds[1]);
    });
    loop->runFor(30);   // a safety limit only: the hang-up stops it
    writer->join();
    ::close(pipeEnds[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "timer"}));
    EXPECT_EQ(read, "abc");
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(onLoopThread);
    EXPECT_EQ(idle->waits(), 0) << "the idle waiter waited while the source was set";

    // Without its source the loop waits in its idle waiter again.
    bool ran = false;
    loop->performAfter(0.01, [&] {
        ran = true;
        loop->stop();
    });
    loop->runFor(30);
    EXPECT_TRUE(ran);
    EXPECT_GT(idle->waits(), 0);
    loop->setIdleWaiter(nullptr);
}
