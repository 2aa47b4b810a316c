// platform/UI/Device.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ui {

// Posted on the default in-process notification center, on the main queue, with the device as object, while
// battery monitoring is on and the level or the state changed.
inline constexpr const char* DeviceBatteryLevelDidChangeNotification = "UIDeviceBatteryLevelDidChangeNotification";
inline constexpr const char* DeviceBatteryStateDidChangeNotification = "UIDeviceBatteryStateDidChangeNotification";

// The battery's state as the toolkit numbers it.
enum DeviceBatteryState : int64_t {
    DeviceBatteryStateUnknown = 0,
    DeviceBatteryStateUnplugged = 1,
    DeviceBatteryStateCharging = 2,
    DeviceBatteryStateFull = 3,
};

// The watch this process runs on, as the toolkit sees it: its battery. Level and charger are the device answers
// ("BatteryCurrentCapacity" in per cent, "ExternalPowerSourceConnected", through hw::Battery, full when the
// watch does not tell), read afresh each time, so the toolkit and every other reader of the answers agree; the
// wearer's `battery` steps and `setBattery` change them. Without monitoring the level reads -1 and the state
// unknown, and no notification is posted.
class Device : public core::Object {
public:
    static std::shared_ptr<Device> current();
    static void resetCurrentForTesting();

    bool isBatteryMonitoringEnabled() const;
    void setBatteryMonitoringEnabled(bool enabled);
    float batteryLevel() const;     // 0 ... 1, or -1 when not monitored
    int64_t batteryState() const;   // DeviceBatteryState
    // Below this level the shell warns of a low battery.
    static constexpr float kLowBatteryLevel = 0.1f;

    // A new charge (fraction, clamped to 0 ... 1) and whether a charger is connected: charging below full,
    // full at 1. The notifications of what changed follow on the main queue.
    void setBattery(float level, bool chargerConnected);

    std::string description() const override;

    Device();
    ~Device() override;

private:
    // The battery changed (hw::Battery's observer): post what changed since the last look.
    void batteryDidChange();

    mutable std::mutex m_mutex;
    bool m_monitoring = false;
    float m_lastLevel = 1;
    int64_t m_lastState = DeviceBatteryStateUnplugged;
    uint64_t m_observer = 0;
};

}
