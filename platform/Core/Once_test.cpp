/*
 * Exercises Once with semaphores that hold a block open while other threads call, with a throwing
 * block, and with a nested call in a death test.
 */
#include <Core/Once.h>

#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <vector>

using namespace core;

TEST(Once, ConcurrentCallersWaitForTheOneRunToFinish)
{
    Once once;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    auto inside = Semaphore::create();
    auto release = Semaphore::create();
    auto first = Thread::create("test.first", [&] {
        once.call([&] {
            ++runs;
            inside->signal();
            release->wait();
            finished = true;
        });
    });
    // Past this point the first block is running, so the other threads' calls must wait or, if
    // they come late, return at once.
    inside->wait();
    std::vector<std::shared_ptr<Thread>> others;
    std::atomic<int> sawUnfinished{0};
    for (int i = 0; i < 4; ++i)
        others.push_back(Thread::create("test.other", [&] {
            once.call([&] { ++runs; });
            // Read after call returns: false here means the caller did not wait for the block.
            if (!finished)
                ++sawUnfinished;
        }));
    release->signal();
    first->join();
    for (auto& t : others)
        t->join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawUnfinished, 0) << "a caller returned before the block had finished";
    EXPECT_TRUE(once.hasRun());
}

TEST(Once, ResetForTestingAndAThrowingBlock)
{
    Once once;
    int runs = 0;
    EXPECT_THROW(once.call([&] {
        ++runs;
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    EXPECT_FALSE(once.hasRun());
    once.call([&] { ++runs; });
    once.call([&] { ++runs; });
    // One run that threw and one that succeeded; the third call found Done and was skipped.
    EXPECT_EQ(runs, 2);
    once.resetForTesting();
    once.call([&] { ++runs; });
    EXPECT_EQ(runs, 3);
}

TEST(OnceDeathTest, CallFromItsOwnBlockAborts)
{
    // Runs the death test in a freshly executed process instead of a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Once once;
            once.call([&] { once.call([] {}); });
        },
        "from inside its own block");
}
