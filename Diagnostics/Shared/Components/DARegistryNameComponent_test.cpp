/*
 * Runs the registry-name probes through one table of factories, types and names, then checks their
 * profiles and Bluetooth's extra address. Entries go into a DAProbeFixture, which has to be filled
 * before a probe is asked, since the lookup happens inside isPresent(). The names of a probe added
 * to the table also serve as foreign names against the others.
 */
#include <Diagnostics/Shared/Components/DAAccelerometerComponent.h>
#include <Diagnostics/Shared/Components/DAAmbientLightSensorComponent.h>
#include <Diagnostics/Shared/Components/DABluetoothComponent.h>
#include <Diagnostics/Shared/Components/DACompassComponent.h>
#include <Diagnostics/Shared/Components/DAGyroComponent.h>
#include <Diagnostics/Shared/Components/DAHeartRateSensorComponent.h>
#include <Diagnostics/Shared/Components/DARotackComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Probe {
    // Builds a new component for each check, so nothing carries over from one fixture to the next.
    std::function<std::shared_ptr<DAComponent>()> make;
    const char* type;
    std::vector<const char*> names;   // each alone makes the component present
};

std::vector<Probe> probes()
{
    return {
        {[] { return std::make_shared<DARotackComponent>(); }, "Rotack", {"kiro"}},
        {[] { return std::make_shared<DAHeartRateSensorComponent>(); }, "HeartRateSensor", {"lumar"}},
        {[] { return std::make_shared<DAGyroComponent>(); }, "Gyro", {"gyro"}},
        {[] { return std::make_shared<DACompassComponent>(); }, "Compass", {"compass"}},
        {[] { return std::make_shared<DAAccelerometerComponent>(); }, "Accelerometer", {"accelerometer", "accel"}},
        {[] { return std::make_shared<DAAmbientLightSensorComponent>(); }, "ALS", {"als"}},
        {[] { return std::make_shared<DABluetoothComponent>(); }, "Bluetooth", {"bluetooth"}},
    };
}

}

TEST(RegistryNameProbes, PresentExactlyWhenTheirNameIsThere)
{
    for (const auto& probe : probes()) {
        {
            // The names of the other probes are registered here, but not this one's, so a probe
            // answering to a foreign name fails the check.
            DAProbeFixture watch;
            for (const auto& other : probes())
                if (other.type != probe.type)
                    for (const char* name : other.names)
                        watch.addNamed(name);
            watch.addNamed(std::string(probe.names[0]) + "0");   // a longer name is another device
            auto component = probe.make();
            EXPECT_FALSE(component->isPresent()) << probe.type;
            EXPECT_EQ(component->checkPresence(), core::Value(-901)) << probe.type << ": nobody asks it";
            EXPECT_EQ(component->type(), std::optional<std::string>(probe.type));
        }
        // A fresh fixture for each name: "accel" has to be enough without "accelerometer" next to
        // it.
        for (const char* name : probe.names) {
            DAProbeFixture watch;
            watch.addNamed(name);
            EXPECT_TRUE(probe.make()->isPresent()) << probe.type << " by " << name;
        }
    }
}

TEST(RegistryNameProbes, ProfilesAreTheBaseEntryExceptBluetooth)
{
    // Nothing is registered, so this also shows that profile() does not depend on presence.
    DAProbeFixture watch;
    for (const auto& probe : probes()) {
        if (std::string(probe.type) == "Bluetooth")
            continue;
        EXPECT_EQ(probe.make()->profile()->build(), (core::Dictionary{{"type", probe.type}}));
    }
}

TEST(DABluetoothComponent, ProfileCarriesTheAddressOrNull)
{
    DAProbeFixture watch;
    DABluetoothComponent bluetooth;
    EXPECT_EQ(bluetooth.profile()->build(),
              (core::Dictionary{{"bluetoothAddress", nullptr}, {"type", "Bluetooth"}}));
    // A number is not converted to text; it gives null, as a missing answer does. The same
    // component then picks up the address set below, so the answer is read anew for each profile.
    watch.answers->setAnswer("BluetoothAddress", 42);   // not a text
    EXPECT_EQ(bluetooth.profile()->get("bluetoothAddress"), core::Value::null());
    watch.answers->setAnswer("BluetoothAddress", "a4:83:e7:12:34:56");
    auto entry = bluetooth.profile()->build();
    EXPECT_EQ(entry.keys(), (std::vector<std::string>{"bluetoothAddress", "type"}));
    EXPECT_EQ(entry.get("bluetoothAddress"), core::Value("a4:83:e7:12:34:56"));
}
