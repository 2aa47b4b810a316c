// Diagnostics/Shared/Components/DATemperatureSensorComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Hardware/HIDService.h>
#include <cstdint>
#include <memory>
#include <mutex>

// The temperature sensors of the HID event service (usage page 0xFF00, usage 5): present when such services
// exist; its profile adds each sensor's temperature in degrees Celsius under a key made from its location.
// The HID client is made for one operation and released after it.
class DATemperatureSensorComponent : public DAComponent {
public:
    using DAComponent::DAComponent;

    std::optional<std::string> type() const override;
    bool isPresent() override;
    std::optional<core::MutableDictionary> profile() override;

    std::shared_ptr<hw::HIDEventSystemClient> HIDEventSystem();   // made on first need; empty when refused
    bool systemClientSetup();
    void systemClientRelease();
    // The location as four characters, most significant byte first, when all four are printable; otherwise
    // its decimal value right-aligned in three places and a blank ("  5 ").
    static std::string parseHIDLocationID(int32_t location);
    static core::Value celsiusTemperatureFromService(const std::shared_ptr<hw::HIDService>& service);
    core::Dictionary temperatureData();
    void setHIDEventSystem(std::shared_ptr<hw::HIDEventSystemClient> client);

private:
    std::recursive_mutex m_mutex;   // one operation at a time holds the client
    std::shared_ptr<hw::HIDEventSystemClient> m_client;
};
