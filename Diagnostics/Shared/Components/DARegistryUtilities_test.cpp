/*
 * Checks registry searches and value copies on registries built entry by entry in a
 * DAProbeFixture. Entries added without a parent are found in the service plane, and a walk
 * returns them in the order they were added, which several tests use to place an empty or
 * uncopiable value before or after a match. The last tests call the size and copy functions on
 * bare values, without a registry.
 */
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

using hw::RegistryEntry;
using hw::RegistryValue;

namespace {

RegistryValue bytes(std::vector<uint8_t> b)
{
    return RegistryValue::data(core::Data(std::move(b)));
}

// The name is passed as a raw value, so a test controls its exact bytes, with or without the final
// zero.
std::shared_ptr<RegistryEntry> entryWithName(RegistryValue name)
{
    return RegistryEntry::create("PlatformDevice", "entry", {{"name", std::move(name)}});
}

}

TEST(RegistryNameSearch, OnlyExactNamesMatch)
{
    struct Case {
        RegistryValue stored;
        const char* asked;
        bool present;
    };
    // For "gyro" only four bytes, or five with a final zero, can match: a second zero makes six,
    // and an "x" in fifth place is no terminator. "accel" is five characters against the 14 stored
    // bytes of "accelerometer". Case counts too.
    const Case cases[] = {
        {bytes({'a', 'c', 'c', 'e', 'l', 'e', 'r', 'o', 'm', 'e', 't', 'e', 'r', 0}), "accel", false},
        {bytes({'a', 'c', 'c', 'e', 'l', 'e', 'r', 'o', 'm', 'e', 't', 'e', 'r', 0}), "accelerometer", true},
        {bytes({'a', 'c', 'c', 'e', 'l', 0}), "accelerometer", false},
        {bytes({'a', 'c', 'c', 'e', 'l', 0}), "accel", true},
        {RegistryValue::string("gyro"), "gyro", true},      // a text property without its zero
        {RegistryValue::string("gyro"), "gyr", false},
        {RegistryValue::string("gyr"), "gyro", false},
        {bytes({'g', 'y', 'r', 'o', 0, 0}), "gyro", false},
        {bytes({'g', 'y', 'r', 'o', 'x'}), "gyro", false},
        {bytes({'G', 'Y', 'R', 'O', 0}), "gyro", false},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        watch.add(entryWithName(c.stored));
        EXPECT_EQ(isRegistryNamePresent(c.asked), c.present) << c.asked;
    }
    DAProbeFixture empty;
    EXPECT_FALSE(isRegistryNamePresent("gyro"));
    EXPECT_FALSE(isRegistryNamePresent(nullptr));
}

TEST(RegistryNameSearch, AnEmptyValueDoesNotEndTheWalk)
{
    DAProbeFixture watch;
    // Both empty values stand before the match, so a walk that stopped at size 0 would miss it.
    watch.add(entryWithName(bytes({})));
    watch.add(entryWithName(RegistryValue::string("")));
    watch.addNamed("kiro");
    EXPECT_TRUE(isRegistryNamePresent("kiro"));
}

TEST(RegistryNameSearch, ALateFailedCopyDoesNotHideAFoundName)
{
    DAProbeFixture watch;
    watch.addNamed("kiro");
    watch.add(entryWithName(RegistryValue::string("\xe5\x90\x8d")));   // no 8-bit Western form: cannot be copied
    EXPECT_TRUE(isRegistryNamePresent("kiro"));

    std::shared_ptr<RegistryEntry> found[4];
    // Starts at -1, so the 0 expected below shows that the count is written even when the status
    // is 1.
    int count = -1;
    // "kiro" copies but does not match, then the last entry fails to copy: no matches and a failed
    // last copy give status 1.
    EXPECT_EQ(findRegistryEntriesWithProperty("RegService:name", "lumar", found, 4, &count), 1)
        << "nothing matched and the last copy failed";
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(isRegistryNamePresent("lumar"));
}

TEST(RegistryNameSearch, AWalkCutByARegistryChangeCountsAfresh)
{
    DAProbeFixture watch;
    auto a = watch.addNamed("gyro");
    auto b = watch.addNamed("gyro");
    auto c = watch.addNamed("gyro");
    // The cut comes at different points of the walk. If two matches were noted before it and not
    // dropped, the count would be 5 instead of 3.
    for (int steps : {1, 2, 3, 4}) {
        watch.registry->invalidateIteratorsAfterSteps(steps);
        std::shared_ptr<RegistryEntry> found[8];
        int count = 0;
        ASSERT_EQ(findRegistryEntriesWithProperty("RegService:name", "gyro", found, 8, &count), 0);
        EXPECT_EQ(count, 3) << "cut after " << steps << " steps";
        EXPECT_EQ(found[0], a);
        EXPECT_EQ(found[1], b);
        EXPECT_EQ(found[2], c);
        // No slot past the three matches may keep an entry from the abandoned walk.
        EXPECT_EQ(found[3], nullptr);
    }
}

TEST(RegistryPropertySearch, CountsEveryMatchAndKeepsTheFirstCapacity)
{
    DAProbeFixture watch;
    std::vector<std::shared_ptr<RegistryEntry>> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(watch.addNamed("lcd"));
    watch.addNamed("edp");
    std::shared_ptr<RegistryEntry> found[2];
    int count = 0;
    EXPECT_EQ(findRegistryEntriesWithProperty("RegService:name", "lcd", found, 2, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(found[0], made[0]);
    EXPECT_EQ(found[1], made[1]);

    // Without a value every entry that has the property matches (the plane root has none).
    std::shared_ptr<RegistryEntry> any[10];
    EXPECT_EQ(findRegistryEntriesWithProperty("RegService:name", nullptr, any, 10, &count), 0);
    EXPECT_EQ(count, 6);
}

TEST(RegistryPropertySearch, PathNamesThePlaneOrDefaultsToTheDeviceTree)
{
    DAProbeFixture watch;
    // The entry hangs in the device tree only: the bare key finds it, and the same key under
    // RegService does not.
    watch.add(RegistryEntry::create("DTEntry", "buttons", {{"name", bytes({'b', 'u', 't', 't', 'o', 'n', 's', 0})}}),
              watch.deviceTree);
    std::shared_ptr<RegistryEntry> found[2];
    int count = 0;
    EXPECT_EQ(findRegistryEntriesWithProperty("name", "buttons", found, 2, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(findRegistryEntriesWithProperty("RegService:name", "buttons", found, 2, &count), 0);
    EXPECT_EQ(count, 0);
    // An unknown plane returns the registry's own status, whereas the 64-character plane below is
    // one over the limit of 63 and is refused with 1 before the registry is asked.
    EXPECT_EQ(findRegistryEntriesWithProperty("NoSuchPlane:name", "buttons", found, 2, &count), hw::kReturnNotFound);
    const std::string longPlane(64, 'p');
    EXPECT_EQ(findRegistryEntriesWithProperty((longPlane + ":name").c_str(), "buttons", found, 2, &count), 1);
}

TEST(RegistryPropertySearch, BadArgumentsAreRefused)
{
    DAProbeFixture watch;
    watch.addNamed("gyro");
    std::shared_ptr<RegistryEntry> found[2];
    int count = 0;
    struct Case {
        const char* path;
        std::shared_ptr<RegistryEntry>* entries;
        int capacity;
        int* count;
    };
    // Each row spoils one argument. The last has no count to write to, so the refusal must come
    // before any write.
    const Case cases[] = {
        {"RegService:name", found, 0, &count},
        {"RegService:name", found, -3, &count},
        {nullptr, found, 2, &count},
        {"RegService:name", nullptr, 2, &count},
        {"RegService:name", found, 2, nullptr},
    };
    for (const auto& c : cases) {
        core::LogCapture log;
        EXPECT_EQ(findRegistryEntriesWithProperty(c.path, "gyro", c.entries, c.capacity, c.count), 1);
        EXPECT_TRUE(log.contains("Could not find devices with property."));
    }
}

TEST(RegistryValueBytes, SizesByKind)
{
    struct Case {
        RegistryValue value;
        size_t size;
    };
    // A text counts its characters without a terminator. Containers give 0, so the search skips
    // them without trying a copy.
    const Case cases[] = {
        {RegistryValue::boolean(true), 1},
        {RegistryValue::integer(7, 1), 1},
        {RegistryValue::integer(7, 2), 2},
        {RegistryValue::integer(7, 8, true), 8},
        {RegistryValue::real(1.5, 4), 4},
        {RegistryValue::string("menu"), 4},
        {bytes({1, 2, 3, 4, 5}), 5},
        {RegistryValue::dictionary({{"a", RegistryValue::boolean(true)}}), 0},
        {RegistryValue::array({RegistryValue::boolean(true)}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeOfRegistryValue(c.value), c.size) << RegistryValue::kindName(c.value.kind());
}

TEST(RegistryValueBytes, CopyChecksTheBuffer)
{
    uint8_t buffer[8] = {};
    size_t capacity = sizeof buffer;
    // The capacity goes in as the room, 8, and comes back as the bytes written, 2; the number is
    // laid out low byte first.
    ASSERT_EQ(copyRegistryValueBytes(RegistryValue::integer(0x0102, 2), buffer, &capacity), 0);
    EXPECT_EQ(capacity, 2u);
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x01);

    // The call before left 2 here, so the full room has to be set again.
    capacity = sizeof buffer;
    ASSERT_EQ(copyRegistryValueBytes(RegistryValue::string("ab"), buffer, &capacity), 0);
    EXPECT_EQ(capacity, 2u);
    EXPECT_EQ(buffer[0], 'a');

    struct Case {
        RegistryValue value;
        bool useBuffer;
        size_t capacity;
        bool logged;
    };
    // The first three fail at the buffer check and are logged; the last two are refused for their
    // value before the buffer is looked at, without a log line.
    const Case refused[] = {
        {bytes({1, 2, 3}), true, 2, true},                   // too small
        {bytes({1, 2, 3}), true, 0, true},                   // no room at all
        {bytes({1, 2, 3}), false, 8, true},                  // no buffer
        {RegistryValue::dictionary({}), true, 8, false},    // a container has no bytes
        {RegistryValue::string("\xe5\x90\x8d"), true, 8, false},
    };
    for (const auto& c : refused) {
        core::LogCapture log;
        size_t cap = c.capacity;
        EXPECT_EQ(copyRegistryValueBytes(c.value, c.useBuffer ? buffer : nullptr, &cap), 1);
        EXPECT_EQ(log.contains("Could not convert registry value to value"), c.logged);
    }
    EXPECT_EQ(copyRegistryValueBytes(bytes({1}), buffer, nullptr), 1);
}
