/*
 * Checks that indexes are visited exactly once, that the width bounds the threads used, and that a
 * stop takes effect early. The bodies run concurrently, so they touch only atomics or data under a
 * mutex.
 */
#include <Testery/Common/DAConcurrentEnumeration.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(DAConcurrentEnumeration, VisitsEveryIndexOnceAndReturnsAfterAllBodies)
{
    // Width 1 takes the path without a queue, the others the shared counter.
    for (size_t width : {1u, 3u, 16u}) {
        std::vector<std::atomic<int>> visits(1000);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        DAConcurrentEnumeration::enumerate(visits.size(), width, [&](size_t i) {
            visits[i].fetch_add(1);
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            return false;
        });
        for (size_t i = 0; i < visits.size(); ++i)
            ASSERT_EQ(visits[i].load(), 1) << "index " << i << " width " << width;
        EXPECT_LE(threads.size(), width);
    }
}

TEST(DAConcurrentEnumeration, StopsStartingIndexesOnceABodyAsks)
{
    std::atomic<size_t> ran{0};
    DAConcurrentEnumeration::enumerate(100000, 4, [&](size_t i) {
        ran.fetch_add(1);
        return i >= 10;
    });
    // Indexes are drawn in ascending order and a drawn one always runs. The first stop needs index
    // 10 or higher, so at least 0 to 10, eleven bodies, have run.
    EXPECT_GE(ran.load(), 11u);
    EXPECT_LT(ran.load(), 1000u) << "at most a few bodies per thread run after the stop";

    size_t calls = 0;
    DAConcurrentEnumeration::enumerate(0, 4, [&](size_t) { return ++calls, false; });
    EXPECT_EQ(calls, 0u);
}
