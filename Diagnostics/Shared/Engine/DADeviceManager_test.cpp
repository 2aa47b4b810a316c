/*
 * Checks that the shared manager makes its local device lazily and only once, hands out copies of
 * its list, and stands up to concurrent first calls. The fixture installs a factory that counts
 * its calls in `made`, which tells a test how many local devices were created. SetUp and TearDown
 * both drop the shared manager, so no test sees devices left by another.
 */
#include <Diagnostics/Shared/Engine/DADeviceManager.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testing_fakes;

namespace {

class DADeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory captures the fixture, so TearDown has to put the empty factory back before
        // `fx` and `made` are destroyed.
        DADeviceManager::resetSharedInstanceForTesting([this] {
            ++made;
            return DADevice::create(fx.context());
        });
    }
    void TearDown() override { DADeviceManager::resetSharedInstanceForTesting(); }

    DeviceFixture fx;
    std::atomic<int> made{0};
};

}

TEST_F(DADeviceManagerTest, TheLocalDeviceIsMadeOnceOnTheFirstRequest)
{
    auto manager = DADeviceManager::sharedInstance();
    EXPECT_EQ(manager, DADeviceManager::sharedInstance());
    EXPECT_EQ(made, 0);   // nothing before the list is asked for
    auto first = manager->devices();
    auto second = manager->devices();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(made, 1);
}

TEST_F(DADeviceManagerTest, AReturnedListIsACopy)
{
    auto manager = DADeviceManager::sharedInstance();
    auto before = manager->devices();
    // This device bypasses the factory and joins the local one: 1 + 1 = 2 in the new list, still 1
    // in `before`.
    manager->addDevice(DADevice::create(fx.context()));
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(manager->devices().size(), 2u);
}

TEST_F(DADeviceManagerTest, ConcurrentFirstRequestsMakeOneDevice)
{
    // One slot per thread, allocated up front: each thread writes only its own element, so the
    // results need no lock.
    std::vector<std::vector<std::shared_ptr<DADevice>>> lists(8);
    {
        std::vector<std::thread> threads;
        for (auto& list : lists)
            threads.emplace_back([&list] { list = DADeviceManager::sharedInstance()->devices(); });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(made, 1);
    for (const auto& list : lists) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], lists[0][0]);
    }
}
