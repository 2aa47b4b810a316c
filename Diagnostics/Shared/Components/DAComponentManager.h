// Diagnostics/Shared/Components/DAComponentManager.h
#pragma once
#include <Core/Object.h>
#include <Diagnostics/Shared/Components/DAAccelerometerComponent.h>
#include <Diagnostics/Shared/Components/DAAmbientLightSensorComponent.h>
#include <Diagnostics/Shared/Components/DAAudioComponent.h>
#include <Diagnostics/Shared/Components/DABatteryComponent.h>
#include <Diagnostics/Shared/Components/DABluetoothComponent.h>
#include <Diagnostics/Shared/Components/DAButtonComponent.h>
#include <Diagnostics/Shared/Components/DACompassComponent.h>
#include <Diagnostics/Shared/Components/DADisplayComponent.h>
#include <Diagnostics/Shared/Components/DAFennickComponent.h>
#include <Diagnostics/Shared/Components/DAGyroComponent.h>
#include <Diagnostics/Shared/Components/DAHeartRateSensorComponent.h>
#include <Diagnostics/Shared/Components/DAMLBComponent.h>
#include <Diagnostics/Shared/Components/DAMultiTouchComponent.h>
#include <Diagnostics/Shared/Components/DAPresselComponent.h>
#include <Diagnostics/Shared/Components/DAProfileSource.h>
#include <Diagnostics/Shared/Components/DARotackComponent.h>
#include <Diagnostics/Shared/Components/DAStorageComponent.h>
#include <Diagnostics/Shared/Components/DASystemComponent.h>
#include <Diagnostics/Shared/Components/DATemperatureSensorComponent.h>
#include <Diagnostics/Shared/Components/DAWiFiComponent.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The watch's hardware components: 22 probes made once, in a fixed order, and the profile answer of those
// that are present, optionally narrowed by the host's filter (type -> identifier, or the null value for a
// component without one). The answer keeps the components' order, never the filter's:
//
//     auto manager = DAComponentManager::sharedInstance();
//     manager->profileWithFilter(core::Dictionary{{"Audio", "HapticEngine"}, {"Battery", nullptr}});
//     // -> at most [battery entry, haptic engine entry]
//
// Profile calls run one at a time: overlapping calls (from any thread) wait for each other, so that no two
// share a probe's HID client or cached state mid-call. Nothing else is cached between calls.
class DAComponentManager : public core::Object, public DAProfileSource {
public:
    using Components = std::vector<std::shared_ptr<DAComponent>>;

    static std::shared_ptr<DAComponentManager> sharedInstance();
    static void resetSharedInstanceForTesting();
    static std::shared_ptr<DAComponentManager> create();   // a manager of its own (tests, tools)

    core::Array profile();
    core::Array profileWithFilter(const std::optional<core::Dictionary>& filter);
    core::Array profileWithFilter(const core::Dictionary& filter) override;
    // The system component's identity, for the device.
    std::optional<std::string> serialNumber() override;
    std::optional<std::string> marketingName() override;

    Components components() const;
    void setComponents(Components components);

    const std::shared_ptr<DAAudioComponent>& audioCodecComponent() const { return m_audioCodec; }
    const std::shared_ptr<DAAudioComponent>& audioComponent() const { return m_audio; }
    const std::shared_ptr<DABluetoothComponent>& bluetoothComponent() const { return m_bluetooth; }
    const std::shared_ptr<DASystemComponent>& systemComponent() const { return m_system; }
    const std::shared_ptr<DAMLBComponent>& MLBComponent() const { return m_MLB; }
    const std::shared_ptr<DAWiFiComponent>& WiFiComponent() const { return m_WiFi; }
    const std::shared_ptr<DAStorageComponent>& storageComponent() const { return m_storage; }
    const std::shared_ptr<DADisplayComponent>& displayComponent() const { return m_display; }
    const std::shared_ptr<DATemperatureSensorComponent>& temperatureComponent() const { return m_temperature; }
    const std::shared_ptr<DAButtonComponent>& rotackButtonComponent() const { return m_rotackButton; }
    const std::shared_ptr<DAButtonComponent>& sideButtonComponent() const { return m_sideButton; }
    const std::shared_ptr<DARotackComponent>& rotackComponent() const { return m_rotack; }
    const std::shared_ptr<DAHeartRateSensorComponent>& heartRateSensorComponent() const { return m_heartRate; }
    const std::shared_ptr<DAMultiTouchComponent>& multiTouchComponent() const { return m_multiTouch; }
    const std::shared_ptr<DABatteryComponent>& batteryComponent() const { return m_battery; }
    const std::shared_ptr<DAGyroComponent>& gyroComponent() const { return m_gyro; }
    const std::shared_ptr<DAFennickComponent>& FennickComponent() const { return m_Fennick; }
    const std::shared_ptr<DACompassComponent>& compassComponent() const { return m_compass; }
    const std::shared_ptr<DAAccelerometerComponent>& accelerometerComponent() const { return m_accelerometer; }
    const std::shared_ptr<DAAmbientLightSensorComponent>& ambientLightSensorComponent() const { return m_ambientLight; }
    const std::shared_ptr<DAPresselComponent>& presselComponent() const { return m_pressel; }
    const std::shared_ptr<DAAudioComponent>& hapticEngineComponent() const { return m_hapticEngine; }

    // Whether a non-empty filter keeps the component: its entry for the type equals the identifier (or the
    // null value for a component without one).
    static bool filterKeeps(const core::Dictionary& filter, const DAComponent& component);

    DAComponentManager();   // makes the 22 probes; probes nothing

private:
    template <typename T>
    std::shared_ptr<T> addComponent(std::shared_ptr<T> component, Components& array)
    {
        array.push_back(component);
        return component;
    }

    std::shared_ptr<DAAudioComponent> m_audioCodec;
    std::shared_ptr<DAAudioComponent> m_audio;
    std::shared_ptr<DABluetoothComponent> m_bluetooth;
    std::shared_ptr<DASystemComponent> m_system;
    std::shared_ptr<DAMLBComponent> m_MLB;
    std::shared_ptr<DAWiFiComponent> m_WiFi;
    std::shared_ptr<DAStorageComponent> m_storage;
    std::shared_ptr<DADisplayComponent> m_display;
    std::shared_ptr<DATemperatureSensorComponent> m_temperature;
    std::shared_ptr<DAButtonComponent> m_rotackButton;
    std::shared_ptr<DAButtonComponent> m_sideButton;
    std::shared_ptr<DARotackComponent> m_rotack;
    std::shared_ptr<DAHeartRateSensorComponent> m_heartRate;
    std::shared_ptr<DAMultiTouchComponent> m_multiTouch;
    std::shared_ptr<DABatteryComponent> m_battery;
    std::shared_ptr<DAGyroComponent> m_gyro;
    std::shared_ptr<DAFennickComponent> m_Fennick;
    std::shared_ptr<DACompassComponent> m_compass;
    std::shared_ptr<DAAccelerometerComponent> m_accelerometer;
    std::shared_ptr<DAAmbientLightSensorComponent> m_ambientLight;
    std::shared_ptr<DAPresselComponent> m_pressel;
    std::shared_ptr<DAAudioComponent> m_hapticEngine;

    mutable std::mutex m_componentsMutex;
    Components m_components;
    std::mutex m_profileMutex;   // one profile call at a time
};
