/*
 * Checks how temperature services become presence, dictionary keys and profile entries, and how
 * long the HID client lives. Each test that needs a device makes a DAProbeFixture first, because
 * the component reads the shared HID system the fixture installs; the fixture's destructor puts it
 * back. Services are added to that system, and the component under test is then asked through its
 * public methods. The key test needs no fixture, since the key is computed from the number alone.
 */
#include <Diagnostics/Shared/Components/DATemperatureSensorComponent.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

namespace {

// Packs four bytes with the first one highest, so 'T','B','A','T' gives 0x54424154, the order in
// which the key is read back.
constexpr int32_t fourCC(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Each byte is widened to uint32_t before the shift, since a uint8_t would promote to signed
    // int and a high byte of 0x80 or more would reach the sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                                static_cast<uint32_t>(c) << 8 | d);
}

// The component holds a mutex and so can be neither copied nor moved; returning the fresh object
// directly builds it in the caller's place.
DATemperatureSensorComponent temperature()
{
    return DATemperatureSensorComponent(std::string(DAIdentifierTemperature));
}

}

TEST(DATemperatureSensorComponent, LocationKeys)
{
    struct Case {
        int32_t location;
        std::string key;
    };
    // Space and '~' are the two ends of the printable range, 0x20 and 0x7E; 0x1F and 0x7F lie just
    // outside. With 'A', 0, 'B', 'C' the value is 0x41004243, so the key is "1090536003 ". Numbers
    // wider than three places are not cut, as 1234 shows.
    const Case cases[] = {
        {fourCC('A', 'B', 'C', 'D'), "ABCD"},
        {fourCC('T', 'B', 'A', 'T'), "TBAT"},
        {fourCC(' ', '~', '0', '9'), " ~09"},
        {5, "  5 "},
        {-2, " -2 "},
        {1234, "1234 "},
        {0, "  0 "},
        // Bytes from the hardware: a NUL, control or non-ASCII byte anywhere makes the number the key.
        {fourCC('A', 0x00, 'B', 'C'), "1090536003 "},
        {fourCC('A', 'B', 'C', 0x07), "1094861575 "},
        {fourCC('A', 'B', 'C', 0x7F), "1094861695 "},
        {fourCC('A', 0xC3, 'B', 'C'), "1103315523 "},
        {fourCC(0x1F, 'B', 'C', 'D'), "524436292 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DATemperatureSensorComponent::parseHIDLocationID(c.location), c.key) << c.location;
}

TEST(DATemperatureSensorComponent, PresentWhenTemperatureServicesExist)
{
    {
        DAProbeFixture watch;
        // Same usage page but usage 3, so the page alone must not count as a temperature sensor.
        watch.hid->addService(hw::HIDService::create(core::Dictionary{{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 3}}, 7));
        EXPECT_FALSE(temperature().isPresent());
        watch.addTemperatureService(5, 30.0);
        EXPECT_TRUE(temperature().isPresent());
    }
    {
        // The sensor exists here, but no client can be made to find it: the answer is absent with
        // an error logged, and the data is empty.
        DAProbeFixture watch;
        watch.addTemperatureService(5, 30.0);
        watch.hid->setAcceptsClients(false);
        core::LogCapture log;
        auto component = temperature();
        EXPECT_FALSE(component.isPresent());
        EXPECT_TRUE(log.contains("[ERROR] - Could not create HID event system."));
        EXPECT_TRUE(component.temperatureData().empty());
    }
}

TEST(DATemperatureSensorComponent, EveryUsableLocationGivesOneKey)
{
    DAProbeFixture watch;
    watch.addTemperatureService(fourCC('T', 'B', 'A', 'T'), 31.5);
    watch.addTemperatureService(5, 28.25);
    // A sensor without a reading keeps its key with a null value, unlike the next three services,
    // which yield no key.
    watch.addTemperatureService(fourCC('T', 'S', 'O', 'C'), std::nullopt);   // no current event
    watch.addTemperatureService(-1, 40.0);                                   // no location
    watch.addTemperatureService(core::Value::null(), 41.0);                  // no LocationID at all
    // Had this text been taken as a location, its 42.0 would compete with the 31.5 already under
    // "TBAT".
    watch.addTemperatureService("TBAT", 42.0);                               // not a number
    watch.hid->addService(hw::HIDService::create(
        core::Dictionary{{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 9}, {"LocationID", 77}}, 9));

    auto data = temperature().temperatureData();
    EXPECT_EQ(data, (core::Dictionary{{"TBAT", 31.5}, {"  5 ", 28.25}, {"TSOC", nullptr}}));

    auto entry = temperature().profile()->build();
    // The order is checked too: the temperatures in the order their services were added, then the
    // type and identifier.
    EXPECT_EQ(entry.keys(), (std::vector<std::string>{"TBAT", "  5 ", "TSOC", "type", "identifier"}));
    EXPECT_EQ(entry.get("type"), core::Value("Sensor"));
    EXPECT_EQ(entry.get("identifier"), core::Value("Temperature"));
}

TEST(DATemperatureSensorComponent, TheClientLivesForOneOperation)
{
    DAProbeFixture watch;
    watch.addTemperatureService(5, 30.0);
    auto component = temperature();
    auto before = component.HIDEventSystem();
    ASSERT_TRUE(before);
    EXPECT_EQ(component.HIDEventSystem(), before) << "made on first need, then kept until released";
    component.temperatureData();
    // The variable still owns the first client, so a new one cannot reuse its address and the
    // comparison of pointers is sound.
    EXPECT_NE(component.HIDEventSystem(), before) << "released after the operation";
    // The line above made another client. It must be dropped before clients are refused, or setup
    // could succeed with the one still held.
    component.systemClientRelease();
    watch.hid->setAcceptsClients(false);
    EXPECT_FALSE(component.systemClientSetup());
}
