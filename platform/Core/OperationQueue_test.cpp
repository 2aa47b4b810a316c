/*
 * Checks the concurrency limit, the order and cancelling of a serial queue, the main queue's
 * thread and the abort on a self-wait. In the first two tests blocks park on semaphores, so the
 * test decides when operations overlap instead of relying on timing. One semaphore reports that a
 * block has begun and a second lets it go on.
 */
#include <Core/OperationQueue.h>

#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <vector>

using namespace core;

namespace {

// Records how many operations ran at once.
struct Overlap {
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    void enter()
    {
        int now = ++inside;
        int seen = peak.load();
        // Raises peak to now unless another thread already stored as much; a failed exchange
        // reloads seen, so the comparison is made afresh.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --inside; }
};

}

TEST(OperationQueue, MaxConcurrencyIsHonoured)
{
    struct Case { long max; int operations; int expectedPeak; };
    const Case cases[] = {{1, 8, 1}, {2, 8, 2}, {3, 3, 3}};
    for (const auto& c : cases) {
        auto queue = OperationQueue::create("test.ops");
        queue->setMaxConcurrentOperationCount(c.max);
        Overlap overlap;
        auto arrived = Semaphore::create();
        auto release = Semaphore::create();
        for (int i = 0; i < c.operations; ++i)
            queue->addOperation([&] {
                overlap.enter();
                arrived->signal();
                release->wait();
                overlap.leave();
            });
        for (int i = 0; i < c.expectedPeak; ++i)
            arrived->wait();    // as many as allowed run at once (fewer would hang here)
        // One signal for each operation: those still pending also wait on release once a place
        // frees up.
        for (int i = 0; i < c.operations; ++i)
            release->signal();
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(overlap.peak, c.expectedPeak) << "max " << c.max;
        EXPECT_EQ(queue->operationCount(), 0u);
    }
}

TEST(OperationQueue, SerialQueueKeepsOrderAndCancelDropsPendingOperations)
{
    auto queue = OperationQueue::create("test.serialops");
    queue->setMaxConcurrentOperationCount(1);
    std::mutex m;
    std::vector<int> ran;
    auto started = Semaphore::create();
    auto release = Semaphore::create();
    queue->addOperation([&] {
        started->signal();
        release->wait();
        std::lock_guard lock(m);
        ran.push_back(0);
    });
    for (int i = 1; i <= 5; ++i)
        queue->addOperation([&, i] {
            std::lock_guard lock(m);
            ran.push_back(i);
        });
    started->wait();
    // One parked operation and five pending.
    EXPECT_EQ(queue->operationCount(), 6u);
    queue->cancelAllOperations();
    EXPECT_EQ(queue->operationCount(), 1u) << "the running operation stays";
    queue->addOperation([&] {
        std::lock_guard lock(m);
        ran.push_back(9);
    });
    release->signal();
    queue->waitUntilAllOperationsAreFinished();
    // Operations 1 to 5 were dropped before starting; 9 was added after the cancel and so still
    // ran.
    EXPECT_EQ(ran, (std::vector<int>{0, 9}));
}

TEST(OperationQueue, MainQueueOperationsRunOnTheMainThread)
{
    auto queue = OperationQueue::mainQueue();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 1);
    // Needs no lock: the operations run one after another on the main thread, which reads it
    // afterwards.
    std::vector<bool> onMain;
    for (int i = 0; i < 3; ++i)
        queue->addOperation([&] { onMain.push_back(isMainThread()); });
    // Added last to a serial queue, so the loop stops only after the three operations have run.
    queue->addOperation([] { RunLoop::main()->stop(); });
    RunLoop::main()->run();
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

TEST(OperationQueueDeathTest, WaitingFromOneOfItsOwnOperationsAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The outer wait keeps the statement from ending before the operation has reached its own wait
    // and aborted.
    EXPECT_DEATH(
        {
            auto queue = OperationQueue::create("test.self");
            queue->addOperation([queue] { queue->waitUntilAllOperationsAreFinished(); });
            queue->waitUntilAllOperationsAreFinished();
        },
        "would deadlock");
}
