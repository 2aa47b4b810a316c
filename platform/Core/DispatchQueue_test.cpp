/*
 * Covers ordering, the current queue, hops to the main run loop, growth of the global pool and the
 * abort on a `sync` that would deadlock. The test bodies run on the main thread, so blocks for the
 * main queue run only while a test runs `RunLoop::main()`, and such blocks stop the loop to let
 * the test go on. Locals are captured by reference, which relies on each test waiting for its
 * blocks before it returns.
 */
#include <Core/DispatchQueue.h>

#include <Core/DispatchGroup.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <vector>

using namespace core;

TEST(DispatchQueue, SerialQueueRunsOneBlockAtATimeInOrder)
{
    auto queue = DispatchQueue::create("test.serial");
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<int> order;   // written only by the queue's blocks
    std::vector<std::shared_ptr<Thread>> posters;
    constexpr int kPosters = 4, kEach = 200;
    std::vector<std::vector<int>> perPoster(kPosters);
    for (int p = 0; p < kPosters; ++p)
        posters.push_back(Thread::create("test.poster", [&, p] {
            for (int i = 0; i < kEach; ++i)
                queue->async([&, p, i] {
                    // `fetch_add` returns the value before the addition, so anything but 0 means
                    // another block of this queue is still running.
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    // Poster and index share one number: poster 2's block 17 is stored as 2017 and
                    // split below into 2 and 17. This needs `kEach` to stay at or below 1000.
                    order.push_back(p * 1000 + i);
                    inside.fetch_sub(1);
                });
        }));
    for (auto& t : posters)
        t->join();
    queue->sync([] {});   // everything posted before has run
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(order.size(), size_t(kPosters * kEach));
    // Blocks of different posters may interleave freely; only the order within one poster is
    // promised, so the list is split before it is checked.
    for (int v : order)
        perPoster[v / 1000].push_back(v % 1000);
    for (int p = 0; p < kPosters; ++p)
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(perPoster[p][i], i) << "poster " << p << " lost its order";
}

TEST(DispatchQueue, CurrentQueueInsideBlocks)
{
    auto queue = DispatchQueue::create("com.tamber.Diagnostics.accessoryObservationQueue");
    std::string seen;
    bool current = false;
    std::shared_ptr<DispatchQueue> inGlobal;
    queue->sync([&] {
        seen = DispatchQueue::current()->label();
        current = queue->isCurrent() && !DispatchQueue::main()->isCurrent();
    });
    // A `sync` onto the global queue runs in place, here on the main thread, yet the current queue
    // must read as global while it does.
    DispatchQueue::global()->sync([&] { inGlobal = DispatchQueue::current(); });
    EXPECT_EQ(seen, "com.tamber.Diagnostics.accessoryObservationQueue");
    EXPECT_TRUE(current);
    EXPECT_EQ(inGlobal, DispatchQueue::global());
    EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main());   // the test body runs on the main thread
    EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueue, MainQueueHopRunsOnTheMainRunLoop)
{
    auto loop = RunLoop::main();
    std::atomic<bool> onMain{false};
    DispatchQueue::global()->async([&] {
        DispatchQueue::main()->async([&] {
            onMain = isMainThread();
            loop->stop();
        });
    });
    loop->run();
    EXPECT_TRUE(onMain);

    // sync onto the main queue from a worker waits for the main thread to run it
    int value = 0;
    auto worker = Thread::create("test.syncmain", [&] {
        DispatchQueue::main()->sync([&] { value = 42; });
        // Queued only after the `sync` has returned, so `value` is set before the loop stops.
        DispatchQueue::main()->async([loop] { loop->stop(); });
    });
    loop->run();
    worker->join();
    EXPECT_EQ(value, 42);
}

TEST(DispatchQueue, GlobalQueueGrowsWhileWorkersBlock)
{
    // One block waits without limit; the others must still run, all at the same time.
    constexpr int kBlocked = 40;
    auto release = Semaphore::create();
    auto group = DispatchGroup::create();
    std::atomic<int> started{0};
    auto allStarted = Semaphore::create();
    group->async(DispatchQueue::global(), [release] { release->wait(); });
    for (int i = 0; i < kBlocked; ++i)
        group->async(DispatchQueue::global(), [&] {
            if (++started == kBlocked)
                allStarted->signal();
            // One signal passes through all 40 blocks: the last to start gives it, and each block
            // that takes it gives it back for the next. A pool that stopped growing early would
            // hang here.
            allStarted->wait();   // nobody proceeds until every one of them runs
            allStarted->signal();
        });
    // The test takes the same signal and returns it, since blocks may still be waiting for it.
    allStarted->wait();
    allStarted->signal();
    std::atomic<bool> otherRan{false};
    auto serial = DispatchQueue::create("test.proceeds");
    // A serial queue also needs a pool worker, and the first block is still holding one.
    serial->sync([&] { otherRan = true; });
    EXPECT_TRUE(otherRan);
    release->signal();
    // Also keeps the captured locals alive until the blocks that use them have finished.
    EXPECT_TRUE(group->wait());
}

TEST(DispatchQueueDeathTest, SyncOntoTheRunningQueueAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto a = DispatchQueue::create("test.a");
    auto b = DispatchQueue::create("test.b");
    EXPECT_DEATH(a->sync([&] { a->sync([] {}); }), "sync onto queue \"test.a\".*deadlock");
    // The cycle closes through another queue: the inner block carries the list a, b, so the last
    // `sync` finds a in it although it runs on b's worker.
    EXPECT_DEATH(a->sync([&] { b->sync([&] { a->sync([] {}); }); }), "sync onto queue \"test.a\".*deadlock");
    // No block is running here; being on the main thread is enough to be refused.
    EXPECT_DEATH(DispatchQueue::main()->sync([] {}), "sync onto queue \"main\".*deadlock");
    EXPECT_DEATH(
        {
            DispatchQueue::main()->async([] { DispatchQueue::main()->sync([] {}); });
            RunLoop::main()->runFor(30);
        },
        "sync onto queue \"main\".*deadlock");
}

TEST(DispatchQueue, SyncOntoOtherQueuesAndTheGlobalQueueNests)
{
    auto a = DispatchQueue::create("test.outer");
    auto b = DispatchQueue::create("test.inner");
    // Needs no lock: each `sync` waits for its block, so the appends happen strictly one after
    // another.
    std::vector<std::string> trail;
    a->sync([&] {
        trail.push_back(DispatchQueue::current()->label());
        b->sync([&] {
            trail.push_back(DispatchQueue::current()->label());
            DispatchQueue::global()->sync([&] { trail.push_back(DispatchQueue::current()->label()); });
        });
        trail.push_back(DispatchQueue::current()->label());
    });
    EXPECT_EQ(trail, (std::vector<std::string>{"test.outer", "test.inner", "global", "test.outer"}));
}
