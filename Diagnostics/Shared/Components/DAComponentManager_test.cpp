/*
 * Checks the order of the components, the filter, the reasons logged for what is left out, and
 * that profile calls do not overlap. The setup tests make their own managers, while the
 * ComponentManagerTest cases use the fixture's, on a watch where every component is present.
 * Answers are compared as pairs of type and identifier, in order.
 */
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Components/testing/DAComponentManagerFixture.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <Diagnostics/Shared/Components/testing/DAProfileTypes.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

using namespace daprofiletypes;

namespace {

// A probe whose presence the test decides, and which records how many profile calls are inside it at once.
class GateComponent : public DAComponent {
public:
    std::optional<std::string> type() const override { return "Gate"; }
    // Counts how many calls are inside at once. The first one can wait up to 500 ms, and the wait
    // releases the mutex, so a second call that was not kept out would enter, raise inside and
    // most to 2 and wake the first. When calls are serialised, inside stays at 1 and the wait runs
    // its full time.
    bool isPresent() override
    {
        std::unique_lock lock(mutex);
        ++inside;
        most = std::max(most, inside);
        // Serves two waiters: the test, which waits for inside to reach 1, and a held first call,
        // which waits for it to pass 1.
        cv.notify_all();
        // The increment is evaluated just when holdFirst is set, so calls stays 0 for a gate that
        // does not hold.
        if (holdFirst && calls++ == 0)
            // Held until a second call had every chance to come in (real time; only the failing case waits
            // for the full guard).
            cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return inside > 1; });
        --inside;
        return true;
    }

    std::mutex mutex;
    std::condition_variable cv;
    bool holdFirst = false;
    int calls = 0;
    int inside = 0;
    int most = 0;
};

}

TEST(DAComponentManagerSetup, TwentyTwoComponentsInTheirOrder)
{
    DAProbeFixture watch;
    auto manager = DAComponentManager::create();
    auto components = manager->components();
    ASSERT_EQ(components.size(), 22u);
    std::vector<Pair> pairs;
    // Dereferencing the type relies on every one of the 22 probes having one; the identifier may
    // be missing.
    for (const auto& c : components)
        pairs.emplace_back(*c->type(), c->identifier());
    EXPECT_EQ(pairs, kAllComponents);
    // Compares pointers: the named accessors must give the very objects in the list, not equal
    // copies.
    EXPECT_EQ(components[3], manager->systemComponent());
    EXPECT_EQ(components[14], manager->batteryComponent());
    EXPECT_EQ(components[21], manager->hapticEngineComponent());
    EXPECT_EQ(components[9], manager->rotackButtonComponent());
    EXPECT_EQ(components[10], manager->sideButtonComponent());

    DAComponentManager::resetSharedInstanceForTesting();
    auto shared = DAComponentManager::sharedInstance();
    EXPECT_EQ(DAComponentManager::sharedInstance(), shared);
    DAComponentManager::resetSharedInstanceForTesting();
    // The old manager is still held by shared, so its address cannot be reused and the inequality
    // really shows a new object.
    EXPECT_NE(DAComponentManager::sharedInstance(), shared);
    DAComponentManager::resetSharedInstanceForTesting();
}

TEST(DAComponentManagerSetup, AnEmptyWatchStillHasTheSystemAndStorage)
{
    core::TemporaryWatchRoot root;
    DAProbeFixture watch;
    auto manager = DAComponentManager::create();
    // The order is that of the list, with the system at index 3 and storage at index 6.
    EXPECT_EQ(typesOf(manager->profile()), (std::vector<Pair>{{"System", std::nullopt}, {"Storage", std::nullopt}}));
}

TEST_F(ComponentManagerTest, NoFilterGivesEveryPresentComponentInOrder)
{
    EXPECT_EQ(typesOf(manager->profile()), kAllComponents);
    EXPECT_EQ(typesOf(manager->profileWithFilter(core::Dictionary{})), kAllComponents);
}

TEST_F(ComponentManagerTest, FiltersKeepTheirTypesIdentifiers)
{
    struct Case {
        core::Dictionary filter;
        std::vector<Pair> kept;
    };
    // Expected pairs follow the component order, not the filter's: the battery at index 14 comes
    // before the haptic engine at 21 although the filter names Audio first. A null value does not
    // mean any identifier, so {"Button", nullptr} keeps neither button.
    const Case cases[] = {
        {{{"Sensor", "Temperature"}}, {{"Sensor", "Temperature"}}},
        {{{"Sensor", nullptr}}, {}},
        {{{"Audio", "HapticEngine"}, {"Battery", nullptr}}, {{"Battery", std::nullopt}, {"Audio", "HapticEngine"}}},
        {{{"Audio", nullptr}}, {{"Audio", std::nullopt}}},
        {{{"Audio", "Codec"}}, {{"Audio", "Codec"}}},
        {{{"Button", "Side"}}, {{"Button", "Side"}}},
        {{{"Button", "Rotack"}}, {{"Button", "Rotack"}}},
        {{{"Button", nullptr}}, {}},
        {{{"Rotack", nullptr}}, {{"Rotack", std::nullopt}}},
        {{{"Button", 5}}, {}},                       // neither a text nor the null value
        {{{"System", core::Array{}}}, {}},
        {{{"Camera", nullptr}}, {}},
        {{{"Storage", nullptr}, {"System", nullptr}}, {{"System", std::nullopt}, {"Storage", std::nullopt}}},
        {{{"Storage", "Internal"}}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typesOf(manager->profileWithFilter(c.filter)), c.kept) << c.filter.description();
}

TEST_F(ComponentManagerTest, AbsentComponentsAndMissingProfilesAreLeftOutWithTheirReason)
{
    auto registry = hw::DeviceRegistry::shared();   // the profile's
    registry->detach(registry->matchingService(hw::DeviceRegistry::matchingForName("gyro")));
    auto battery = registry->matchingService(hw::DeviceRegistry::matchingForClass("PMPowerSource"));
    // Must run before the battery is detached. The battery then still counts as present but has no
    // profile, which leads to the missing-profile branch; the detached gyro takes the not-present
    // branch.
    ASSERT_TRUE(manager->batteryComponent()->isPresent());   // its serial number is read now and kept
    registry->detach(battery);

    // Starts after the presence check above, so it sees the messages of the profile call alone.
    core::LogCapture log;
    auto kept = typesOf(manager->profile());
    EXPECT_EQ(std::count(kept.begin(), kept.end(), Pair{"Gyro", std::nullopt}), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), Pair{"Battery", std::nullopt}), 0);
    EXPECT_EQ(kept.size(), kAllComponents.size() - 2);
    EXPECT_TRUE(log.contains("[Profile] Checking presence of component: Gyro:"));
    EXPECT_TRUE(log.contains("[Profile] Skipping component (not present): Gyro:"));
    EXPECT_TRUE(log.contains("[Profile] Skipping component (missing profile): Battery:"));
    EXPECT_TRUE(log.contains("[Profile] Adding component: Button:Side - "));
}

TEST_F(ComponentManagerTest, OverlappingCallsRunOneAtATime)
{
    auto gate = std::make_shared<GateComponent>();
    gate->holdFirst = true;
    // With the gate as the sole component, each profile call enters it exactly once, hence the two
    // calls expected below.
    manager->setComponents({gate});
    std::thread other;
    {
        // Locked before the thread starts, so the first call cannot enter the gate until the wait
        // below releases the mutex, and its notification cannot be missed.
        std::unique_lock lock(gate->mutex);
        std::thread first([&] { manager->profile(); });
        gate->cv.wait(lock, [&] { return gate->inside == 1; });
        lock.unlock();
        // Starts while the first call is meant to be held inside the gate, so the two profile
        // calls overlap.
        other = std::thread([&] { manager->profile(); });
        first.join();
    }
    // Both threads are joined before calls and most are read, so no lock is needed for that.
    other.join();
    EXPECT_EQ(gate->calls, 2);
    EXPECT_EQ(gate->most, 1);
}
