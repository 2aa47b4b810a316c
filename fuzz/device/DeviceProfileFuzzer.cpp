// Device profiles are files a person or a tool writes: any bytes must give a profile or an error, every
// section a substitute or an error, and what loads must be safe to walk, match and read.
#include <Core/DeviceProfile.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Hardware/MTDevice.h>
#include <Radios/AccessoryManager.h>
#include <Radios/AudioSession.h>
#include <Radios/BluetoothStack.h>
#include <Sensors/SimulatedHeartRate.h>
#include <Services/CHBatteryDeviceController.h>
#include <Services/ProfileCheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(std::string_view(reinterpret_cast<const char*>(data), size),
                                                 "fuzz.json", &error);
    if (!profile)
        return 0;
    services::checkDeviceProfile(*profile);

    auto registry = hw::DeviceRegistry::fromProfile(*profile, &error);
    for (const auto& plane : registry->planeNames()) {
        std::shared_ptr<hw::RegistryIterator> it;
        if (registry->createIterator(plane, true, &it) != hw::kReturnSuccess)
            continue;
        while (auto entry = it->next()) {
            core::Dictionary properties;
            entry->copyProperties(&properties);
            for (const auto& key : entry->propertyKeys()) {
                auto value = entry->property(key);
                value->size();
                value->rawBytes();
                value->toValue();
            }
        }
    }
    registry->matchingServices(hw::DeviceRegistry::matchingForName("gyro"));
    registry->matchingServices(core::Dictionary{{"ProviderClass", "PMPowerSource"}, {"built-in", true}});

    auto hid = hw::HIDEventSystem::fromProfile(*profile, &error);
    auto client = hw::HIDEventSystemClient::create(hid, hw::HIDClientType::Plain);
    if (client) {
        client->setMatching(core::Dictionary{{"PrimaryUsagePage", 65280}, {"PrimaryUsage", 5}});
        if (auto services = client->copyServices())
            for (const auto& service : *services)
                if (auto event = service->copyEvent(hw::kHIDEventTypeTemperature))
                    event->floatValue(hw::hidEventField(hw::kHIDEventTypeTemperature, 0));
    }

    // The multitouch section: its devices as the device list walks them.
    for (const auto& device : hw::MTDevice::createList(hw::MultitouchController::fromProfile(*profile, &error)))
        (void)(device->parserType() + device->isBuiltIn());

    // The radio, accessory, audio and heart-rate sections as their substitutes read them.
    auto accessories = radios::AccessoryManager::fromProfile(*profile, &error);
    for (const auto& accessory : accessories->connectedAccessories())
        (void)accessory.modelNumber;
    // The battery devices the accessories make: charges held to 100, parts only the three known bits.
    for (const auto& device : CHBatteryDeviceController::accessoryValues(*accessories))
        if (device.percentCharge > 100 || (device.parts & ~uint64_t{7}) != 0 || device.isInternal)
            std::abort();
    (void)radios::AudioSession::fromProfile(*profile, &error)->currentRoute();
    (void)radios::BluetoothStack::fromProfile(*profile, &error)->behaviour();
    (void)sensors::SimulatedHeartRate::fromProfile(*profile, &error)->configuration();
    return 0;
}
