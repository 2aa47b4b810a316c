/*
 * Checks the Wi-Fi component against a simulated Wi-Fi manager: the presence codes, the single
 * opening of the library, and the profile. The component reaches the manager through a
 * process-wide binding that remembers the functions it found. A test that changes what the library
 * offers must therefore install its manager through the fixture, which clears the binding. Changes
 * to devices or client availability show at once.
 */
#include <Diagnostics/Shared/Components/DAWiFiComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

namespace {

// Only the number of devices matters to the component, so the same value can stand twice in a
// list.
const core::Value kDevice = core::Dictionary{{"name", "en0"}, {"hardwareAddress", "a4:83:e7:12:34:57"}};

}

TEST(DAWiFiComponent, PresenceFollowsTheDeviceCount)
{
    struct Case {
        const char* name;
        bool library;
        std::set<std::string> missing;
        bool clients;
        std::optional<core::Array> devices;
        int64_t count;
        int64_t code;
    };
    // The rows separate two kinds of failure. When no client can be had, the count is -1 and the
    // code -901; when a client exists but no list does, the count is 0 and the code 900, as with
    // an empty list.
    const Case cases[] = {
        {"one device", true, {}, true, core::Array{kDevice}, 1, 0},
        {"two devices", true, {}, true, core::Array{kDevice, kDevice}, 2, 0},
        {"no device", true, {}, true, core::Array{}, 0, 900},
        {"the list cannot be had", true, {}, true, std::nullopt, 0, 900},
        {"no device-list function", true, {radios::kWiFiManagerClientCopyDevicesName}, true, core::Array{kDevice}, 0, 900},
        {"clients refused", true, {}, false, core::Array{kDevice}, -1, -901},
        {"no client-creation function", true, {radios::kWiFiManagerClientCreateName}, true, core::Array{kDevice}, -1, -901},
        {"no library", false, {}, true, core::Array{kDevice}, -1, -901},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        auto wifi = radios::WiFiManager::create();
        wifi->setLibraryInstalled(c.library);
        wifi->setMissingFunctions(c.missing);
        wifi->setClientsAvailable(c.clients);
        wifi->setDevices(c.devices);
        // Installing the manager also resets the binding; otherwise this case would be answered
        // with the functions found for the previous one.
        watch.setWiFi(wifi);
        core::LogCapture log;
        DAWiFiComponent component;
        EXPECT_EQ(component.wifiDeviceCount(), c.count) << c.name;
        EXPECT_EQ(component.checkPresence(), core::Value(c.code)) << c.name;
        EXPECT_EQ(component.isPresent(), c.code == 0) << c.name;
        // The message belongs to a failed client only; a missing device list must not log it.
        EXPECT_EQ(log.contains("WiFiClientCreate failed"), c.count < 0) << c.name;
    }
}

TEST(DAWiFiComponent, TheLibraryIsBoundOncePerProcess)
{
    DAProbeFixture watch;
    auto& catalogue = radios::RuntimeLibraryCatalogue::shared();
    // Counting starts after the fixture is set up, so only openings caused by the six checks below
    // are seen.
    catalogue.resetOpenCounts();
    DAWiFiComponent first;
    DAWiFiComponent second;
    for (int i = 0; i < 3; ++i) {
        first.checkPresence();
        second.checkPresence();
    }
    EXPECT_EQ(catalogue.openCount(radios::kWiFiManagerLibraryPath), 1);

    // Once bound, the functions answer what the Wi-Fi manager says now.
    EXPECT_EQ(first.checkPresence(), core::Value(900));
    // The installed manager is changed in place. Going through setWiFi would bind again and spoil
    // the count of one opening.
    watch.wifi->setDevices(core::Array{kDevice});
    EXPECT_EQ(first.checkPresence(), core::Value(0));
    watch.wifi->setClientsAvailable(false);
    EXPECT_EQ(first.checkPresence(), core::Value(-901));
    EXPECT_EQ(catalogue.openCount(radios::kWiFiManagerLibraryPath), 1);
}

TEST(DAWiFiComponent, ProfileHoldsTheAddressAndTheBoardSerial)
{
    DAProbeFixture watch;
    DAWiFiComponent component;
    // With no answers, the address is a null entry but the serial number has no key at all.
    EXPECT_EQ(component.profile()->build(), (core::Dictionary{{"wifiAddress", nullptr}, {"type", "WiFi"}}));
    watch.answers->setAnswer("WifiAddress", "a4:83:e7:12:34:57");
    watch.answers->setAnswer("WirelessBoardSnum", "WBFH7XK0QJ");
    auto entry = component.profile()->build();
    EXPECT_EQ(entry.keys(), (std::vector<std::string>{"wifiAddress", "type", "serialNumber"}));
    EXPECT_EQ(entry.get("wifiAddress"), core::Value("a4:83:e7:12:34:57"));
    EXPECT_EQ(entry.get("serialNumber"), core::Value("WBFH7XK0QJ"));
}
