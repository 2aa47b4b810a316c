/*
 * Checks the bytes made from each kind of property, the message logged for each failure, and how
 * an entry name narrows the match. Each test registers entries through DAProbeFixture and reads
 * them back through DAComponentUtil. Failures all look the same to the caller, so the captured log
 * is used to tell them apart.
 */
#include <Diagnostics/Shared/Components/DAComponentUtil.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

using hw::RegistryEntry;
using hw::RegistryValue;

TEST(DAComponentUtil, PropertiesBecomeBytesByKind)
{
    struct Case {
        RegistryValue value;
        // None marks a kind that must be refused with a logged error.
        std::optional<std::vector<uint8_t>> bytes;
    };
    const Case cases[] = {
        {RegistryValue::integer(5, 4), std::vector<uint8_t>{5, 0, 0, 0}},
        {RegistryValue::integer(5, 1), std::vector<uint8_t>{5, 0, 0, 0}},   // any width: four bytes
        {RegistryValue::integer(-2, 8, true), std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}},
        {RegistryValue::boolean(true), std::vector<uint8_t>{1}},
        {RegistryValue::boolean(false), std::vector<uint8_t>{0}},
        {RegistryValue::string("h\xc3\xa9"), std::vector<uint8_t>{'h', 0xC3, 0xA9}},
        {RegistryValue::data(core::Data(std::vector<uint8_t>{9, 0, 7})), std::vector<uint8_t>{9, 0, 7}},
        {RegistryValue::real(1.5), std::nullopt},
        {RegistryValue::dictionary({}), std::nullopt},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that the class lookup meets this case's entry and not an
        // earlier one.
        DAProbeFixture watch;
        watch.add(RegistryEntry::create("TamberD2255PMU", "pmu", {{"PMUBootUPOCounter", c.value}}));
        core::LogCapture log;
        auto data = DAComponentUtil::getRegistryClass("TamberD2255PMU", "PMUBootUPOCounter", std::nullopt);
        // Asserted rather than expected, because the comparison below dereferences data.
        ASSERT_EQ(data.has_value(), c.bytes.has_value()) << RegistryValue::kindName(c.value.kind());
        if (c.bytes)
            EXPECT_EQ(data->vector(), *c.bytes);
        else
            EXPECT_TRUE(log.contains("Unsupported type from registry"));
    }
}

TEST(DAComponentUtil, FailuresGiveNoneWithTheirReason)
{
    DAProbeFixture watch;
    // The service exists but lacks the property asked for, which lets the last case get past the
    // lookup and fail at the property.
    watch.add(RegistryEntry::create("TamberD2255PMU", "pmu", {{"Other", RegistryValue::integer(1)}}));
    struct Case {
        std::optional<core::Dictionary> matching;
        const char* message;
    };
    // The cases follow the order of the checks in getMatchingDict: no dictionary, no service, no
    // property.
    const Case cases[] = {
        {std::nullopt, "Class/name not found"},
        {hw::DeviceRegistry::matchingForClass("NoSuchClass"), "IO service not found"},
        {hw::DeviceRegistry::matchingForClass("TamberD2255PMU"), "registry entry does not exist"},
    };
    for (const auto& c : cases) {
        core::LogCapture log;
        EXPECT_FALSE(DAComponentUtil::getMatchingDict(c.matching, "PMUBootUPOCounter", std::nullopt));
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

TEST(DAComponentUtil, AnEntryNameNarrowsTheMatchAndTheCallersMatchingStaysAsItWas)
{
    DAProbeFixture watch;
    // Both entries share a class, so the id alone shows which one was matched; without a name the
    // first one added answers.
    watch.add(RegistryEntry::create("PlatformDevice", "first", {{"id", RegistryValue::integer(1)}}));
    watch.add(RegistryEntry::create("PlatformDevice", "second", {{"id", RegistryValue::integer(2)}}));
    const core::Dictionary matching = hw::DeviceRegistry::matchingForClass("PlatformDevice");
    auto first = DAComponentUtil::getMatchingDict(matching, "id", std::nullopt);
    auto second = DAComponentUtil::getMatchingDict(matching, "id", std::string("second"));
    ASSERT_TRUE(first && second);
    // Integers come as little-endian bytes, so byte 0 holds these small ids whole.
    EXPECT_EQ(first->vector()[0], 1);
    EXPECT_EQ(second->vector()[0], 2);
    // Compares with a freshly made dictionary, which would differ if the NameMatch key had been
    // added to the caller's.
    EXPECT_EQ(matching, hw::DeviceRegistry::matchingForClass("PlatformDevice"));
    // The class matches but the name does not: both conditions must hold, with no fallback to the
    // class alone.
    EXPECT_FALSE(DAComponentUtil::getRegistryClass("PlatformDevice", "id", std::string("third")));
}
