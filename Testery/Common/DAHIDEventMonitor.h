// Testery/Common/DAHIDEventMonitor.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Testery/Common/DAHIDEventMonitorDelegate.h>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// The process's client of the HID event service. A test names the sensor kinds it wants by their index in a
// fixed table (0 accelerometer, 1 gyroscope, 2 touch screen, 3 crown, 4 vendor, 5 pressure, 6 ambient light);
// the monitor matches those services, looks up the service of each entry that needs one (to set properties
// such as "ReportInterval" on it) and hands every event of the matched services to its delegate on the serial
// queue "com.tamber.Diagnostics.hideventmonitor".
//
// Two states: idle (no client, no services) and monitoring (one client scheduled on the queue, the services of
// the needing entries recorded). A successful start goes from idle to monitoring; stop goes to idle from either;
// a failed start leaves it idle; a start while monitoring changes nothing and answers NO.
//
//     auto monitor = DAHIDEventMonitor::sharedInstance();
//     monitor->setDelegate(self);
//     if (!monitor->startMonitoringWithHIDEvents({DAHIDEventMonitor::kAccelerometer})) ...
//     monitor->serviceClientSetPropertyValue(int64_t{10000}, "ReportInterval", DAHIDEventMonitor::kAccelerometer);
//     ...
//     monitor->stopMonitoring();   // never from inside handleHIDEvent: it waits on the monitor's queue
class DAHIDEventMonitor : public core::Object {
public:
    enum Entry : uint64_t {
        kAccelerometer = 0, kGyroscope = 1, kTouchScreen = 2, kCrown = 3, kVendor = 4, kPressure = 5,
        kAmbientLight = 6,
    };
    static constexpr size_t kEntryCount = 7;
    static constexpr const char* kQueueLabel = "com.tamber.Diagnostics.hideventmonitor";

    static std::shared_ptr<DAHIDEventMonitor> sharedInstance();
    DAHIDEventMonitor();

    // The usage table: {"usagePage", "usage", "needServiceClient"} per entry, in index order.
    core::Array HIDEvents() const;

    std::shared_ptr<DAHIDEventMonitorDelegate> delegate() const;
    void setDelegate(std::weak_ptr<DAHIDEventMonitorDelegate> delegate);

    bool startMonitoringWithHIDEvents(const std::set<int64_t>& events);
    bool systemClientSetupWithHIDEvents(const std::set<int64_t>& events);
    bool findServiceClientForHIDEvent(int64_t event);
    bool serviceClientSetPropertyValue(const core::Value& value, const std::string& key, uint64_t event);
    void stopMonitoring();
    void cleanUpSystemClient();
    bool currentlyMonitoring() const;

    // The service recorded for an entry (while monitoring), or empty.
    std::shared_ptr<hw::HIDService> serviceClientForHIDEvent(uint64_t event) const;
    std::shared_ptr<core::DispatchQueue> eventQueue() const;

    // The event callback registered with the client: hands the event to the delegate and filters nothing.
    static bool _HIDEventFilterCallback(void* target, void* refcon, const std::shared_ptr<hw::HIDService>& sender,
                                        const std::shared_ptr<const hw::HIDEvent>& event);

private:
    struct TableEntry {
        int64_t usagePage;
        int64_t usage;
        bool needServiceClient;
        std::shared_ptr<hw::HIDService> serviceClient;
    };

    void dropServiceClients();

    mutable std::mutex m_mutex;   // currentlyMonitoring, the delegate and the table's services
    std::array<TableEntry, kEntryCount> m_table;
    bool m_currentlyMonitoring = false;
    std::weak_ptr<DAHIDEventMonitorDelegate> m_delegate;
    std::shared_ptr<hw::HIDEventSystemClient> m_client;
    std::shared_ptr<core::DispatchQueue> m_queue;
};
