#include <Core/WorkerPool.h>

#include <Core/DispatchQueue.h>
#include <Core/Semaphore.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>

using namespace core;

TEST(WorkerPool, AWorkerPerBlockedBlockAndIdleOnesAreReused)
{
    WorkerPool pool;
    constexpr int kBlocked = 12;
    auto release = Semaphore::create();
    auto started = Semaphore::create();
    for (int i = 0; i < kBlocked; ++i)
        pool.submit([=] {
            started->signal();
            release->wait();
        });
    for (int i = 0; i < kBlocked; ++i)
        started->wait();   // every blocked block got its own worker
    EXPECT_EQ(pool.workerCount(), size_t(kBlocked));
    for (int i = 0; i < kBlocked; ++i)
        release->signal();
    // Once they are idle, new work goes to them instead of new threads.
    auto safety = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.idleCount() < size_t(kBlocked) && std::chrono::steady_clock::now() < safety)
        std::this_thread::yield();
    ASSERT_EQ(pool.idleCount(), size_t(kBlocked));
    auto back = Semaphore::create();
    std::atomic<int> ran{0};
    for (int round = 0; round < 3; ++round) {
        pool.submit([&] {
            ++ran;
            back->signal();
        });
        back->wait();
    }
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(pool.workerCount(), size_t(kBlocked));
}

TEST(WorkerPool, ShutdownHooksEndWorkThatNeverReturnsBeforeTheWorkersAreWaitedFor)
{
    // A block that serves until it is told to end: its hook tells it, and shutdown joins its worker instead of
    // leaving it blocked after the grace.
    WorkerPool pool;
    auto started = Semaphore::create();
    auto end = Semaphore::create();
    std::atomic<bool> ended{false};
    pool.submit([=, &ended] {
        started->signal();
        end->wait();
        ended.store(true);
    });
    started->wait();
    std::atomic<int> hooks{0};
    pool.addShutdownHook([&, end] {
        ++hooks;
        end->signal();
    });
    pool.shutdown();
    EXPECT_EQ(hooks.load(), 1);
    EXPECT_TRUE(ended.load()) << "the worker was not waited for after its hook ended it";
    EXPECT_EQ(pool.workerCount(), 0u);
    pool.addShutdownHook([&] { ++hooks; });   // after shutdown: dropped, never run
    pool.shutdown();
    EXPECT_EQ(hooks.load(), 1);
    end->signal();   // a pool whose hook did not run still gets its worker back before it goes
}

TEST(WorkerPool, WorkAfterShutdownIsDropped)
{
    WorkerPool pool;
    pool.shutdown();
    bool ran = false;
    EXPECT_FALSE(pool.submit([&] { ran = true; }));
    EXPECT_EQ(pool.workerCount(), 0u);
    EXPECT_FALSE(ran);
}

TEST(WorkerPoolDeathTest, ExitWhileWorkersAreBlockedNeitherHangsNorCrashes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto started = Semaphore::create();
            auto never = Semaphore::create();
            for (int i = 0; i < 3; ++i)
                DispatchQueue::global()->async([=] {
                    started->signal();
                    never->wait();
                });
            auto serial = DispatchQueue::create("test.blocked");
            serial->async([=] {
                started->signal();
                never->wait();
            });
            for (int i = 0; i < 4; ++i)
                started->wait();
            DispatchQueue::global()->after(100, [] {});   // the delay thread runs too
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}
