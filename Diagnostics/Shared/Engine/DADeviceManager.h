// Diagnostics/Shared/Engine/DADeviceManager.h
#pragma once
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

inline constexpr char DADeviceManagerAddedDeviceNotification[] = "DADeviceManagerAddedDeviceNotification";
inline constexpr char DADeviceManagerRemovedDeviceNotification[] = "DADeviceManagerRemovedDeviceNotification";
inline constexpr char DADeviceManagerDeviceKey[] = "DADeviceManagerDeviceKey";

// The app's devices under diagnosis: the watch itself, a CWDevice made on the first request for the list.
class DADeviceManager {
public:
    using DeviceFactory = std::function<std::shared_ptr<DADevice>()>;

    static std::shared_ptr<DADeviceManager> sharedInstance();
    // Test seam: forget the shared manager, and make the local device with `factory` (empty: a CWDevice).
    static void resetSharedInstanceForTesting(DeviceFactory factory = {});

    // A copy of the list; the first call creates the local device.
    std::vector<std::shared_ptr<DADevice>> devices();
    void addDevice(std::shared_ptr<DADevice> device);

    explicit DADeviceManager(DeviceFactory factory) : m_factory(std::move(factory)) {}

private:
    DeviceFactory m_factory;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<DADevice>> m_mutableDevices;
    bool m_didAddInitalDevices = false;
};
