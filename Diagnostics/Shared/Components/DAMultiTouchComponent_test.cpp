/*
 * Sets up a touch device, the registry service behind it and that service's properties, then takes
 * away one of them per case. The reset count, the presence code, the yes-or-no presence and the
 * profile must all agree on the outcome.
 */
#include <Diagnostics/Shared/Components/DAMultiTouchComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

TEST(DAMultiTouchComponent, PresentWhenTheResetCountReads)
{
    struct Case {
        const char* name;
        bool controller;
        bool service;
        bool readable;
        std::optional<hw::RegistryValue> count;
        core::Value expected;
    };
    // A count of 0 must be told apart from no count: the first case is present with code 0, the
    // third gives null and code 2020.
    const Case cases[] = {
        {"count 0 is a value", true, true, true, hw::RegistryValue::integer(0), 0},
        {"count 9", true, true, true, hw::RegistryValue::integer(9), 9},
        {"no count", true, true, true, std::nullopt, nullptr},
        {"properties unreadable", true, true, false, hw::RegistryValue::integer(9), nullptr},
        {"no service behind the device", true, false, true, hw::RegistryValue::integer(9), nullptr},
        {"no touch device", false, true, true, hw::RegistryValue::integer(9), nullptr},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        hw::RegistryValue::Entries properties;
        if (c.count)
            properties.emplace_back("ResetCount", *c.count);
        // The registry entry exists in every case; "no service behind the device" merely leaves
        // out the match that leads from the device to it.
        auto entry = watch.add(hw::RegistryEntry::create("TouchController", "multi-touch", properties));
        entry->setPropertiesReadable(c.readable);
        watch.touch->setPresent(c.controller);
        if (c.service)
            watch.touch->setServiceMatching(hw::DeviceRegistry::matchingForClass("TouchController"));

        DAMultiTouchComponent touch;
        EXPECT_EQ(touch.resetCount(), c.expected) << c.name;
        EXPECT_EQ(touch.checkPresence(), core::Value(c.expected.isNull() ? 2020 : 0)) << c.name;
        EXPECT_EQ(touch.isPresent(), !c.expected.isNull()) << c.name;
        // An unreadable count stays in the profile as null instead of dropping the key.
        EXPECT_EQ(touch.profile()->build(),
                  (core::Dictionary{{"multitouchResetCount", c.expected}, {"type", "MultiTouch"}}))
            << c.name;
        // The calls above each open the device, so this catches a path that returns without
        // releasing it, failures included.
        EXPECT_EQ(watch.touch->openHandles(), 0) << c.name;
    }
}
