/*
 * Runs the storage component against faked "DiskUsage" answers and compares the whole profile.
 * Each row has its own fixture, so an answer set for one row cannot reach the next.
 */
#include <Diagnostics/Shared/Components/DAStorageComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

TEST(DAStorageComponent, AlwaysPresentWithCapacityTexts)
{
    struct Case {
        const char* name;
        std::optional<core::Value> usage;
        core::Value capacity;
        core::Value available;
    };
    // A real such as 1024.0 has to come out as "1024" without a fraction, and a bad entry turns
    // only its own figure to null.
    const Case cases[] = {
        {"both numbers",
         core::Dictionary{{"TotalDataCapacity", int64_t(27996971008)}, {"AmountDataAvailable", int64_t(21474836480)}},
         "27996971008", "21474836480"},
        {"a real capacity", core::Dictionary{{"TotalDataCapacity", 1024.0}, {"AmountDataAvailable", 0}}, "1024", "0"},
        {"one missing", core::Dictionary{{"TotalDataCapacity", 5}}, "5", nullptr},
        {"a text entry", core::Dictionary{{"TotalDataCapacity", "5"}, {"AmountDataAvailable", 6}}, nullptr, "6"},
        {"not a dictionary", core::Value(12), nullptr, nullptr},
        {"no answer", std::nullopt, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        // Without a usage value the answer stays unset, which differs from an answer of the wrong
        // type.
        if (c.usage)
            watch.answers->setAnswer("DiskUsage", *c.usage);
        DAStorageComponent storage;
        EXPECT_TRUE(storage.isPresent());
        auto entry = storage.profile()->build();
        EXPECT_EQ(entry, (core::Dictionary{{"nandCapacity", c.capacity}, {"nandAvailable", c.available}, {"type", "Storage"}}))
            << c.name;
        // Checks the key order as well: own keys first, then those of the base.
        EXPECT_EQ(entry.keys(), (std::vector<std::string>{"nandCapacity", "nandAvailable", "type"}));
    }
}
