// platform/Services/CHBatteryDeviceController.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/Object.h>
#include <Services/CHBatteryDevice.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The batteries the watch knows of: its own (first, always connected) and those of its accessories (the
// profile's "accessories" list, as platform/Radios' AccessoryManager keeps it: every accessory with a charge
// or with earbud parts). Each battery has one CHBatteryDevice record for the life of the controller, updated
// in place as the wearer's `battery` and `accessory` steps (or anything else) change the watch.
//
// - `connectedDevicesIncludingMissingParts`: the watch's battery, then, in profile order, every connected
//   battery accessory and every earbud-part record whether connected or not (a missing part reads
//   `isConnected` NO).
// - When that list changes (a record joins or leaves it, or one of its records connects or disconnects), the
//   controller posts `connectedDevicesDidChangeNotificationName` on the default notification center, on the
//   main queue, with itself as object.
// - When a record's values change, every device change handler is called with it, on the controller's own
//   serial queue (kQueueLabel), never on the main thread. A handler is registered under an identifier (the
//   registering object's address); registering again under it replaces the handler; once removed, a handler
//   is not called again (one already running finishes).
namespace radios {
class AccessoryManager;
}

class CHBatteryDeviceController : public core::Object {
public:
    using DeviceChangeHandler = std::function<void(const std::shared_ptr<CHBatteryDevice>&)>;
    static constexpr const char* kConnectedDevicesDidChangeNotification =
        "CHBatteryDeviceControllerConnectedDevicesDidChangeNotification";
    static constexpr const char* kQueueLabel = "com.tamber.cellhub.batterydevices";
    static constexpr const char* kInternalIdentifier = "internal";

    static std::shared_ptr<CHBatteryDeviceController> sharedInstance();
    static void resetSharedInstanceForTesting();
    static std::string connectedDevicesDidChangeNotificationName();

    std::vector<std::shared_ptr<CHBatteryDevice>> connectedDevicesIncludingMissingParts() const;
    void addDeviceChangeHandler(DeviceChangeHandler handler, const void* identifier);
    void removeDeviceChangeHandlerWithIdentifier(const void* identifier);

    std::string description() const override;

    // The accessory records of a manager's accessories as the list has them (profile order; those without a
    // charge or earbud parts, and those not connected unless they are earbud parts, left out).
    static std::vector<CHBatteryDevice::Values> accessoryValues(const radios::AccessoryManager& manager);

    CHBatteryDeviceController();   // use sharedInstance
    ~CHBatteryDeviceController() override;

private:
    struct HandlerEntry {
        const void* identifier;
        DeviceChangeHandler handler;
        std::atomic<bool> removed{false};
    };

    void start();
    void refreshSoon();
    void refresh(bool announce = true);

    std::shared_ptr<core::DispatchQueue> m_queue;
    std::mutex m_refreshMutex;   // one refresh at a time
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<CHBatteryDevice>> m_known;   // by identifier, kept for good
    std::vector<std::shared_ptr<CHBatteryDevice>> m_list;
    std::vector<std::shared_ptr<HandlerEntry>> m_handlers;
    std::atomic<bool> m_refreshPending{false};
    std::shared_ptr<core::NotificationCenter::Token> m_accessoriesToken;
    uint64_t m_batteryObserver = 0;
};
