// Testery/Common/DAHIDSensorDataController.h
#pragma once
#include <Hardware/HIDEvent.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <Testery/Common/DAHIDEventMonitorDelegate.h>
#include <Vexkit/VKDiagnosticController.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The life cycle the sensor data checks that count HID events share: `start` takes the shared HID event
// monitor, starts monitoring the sensor's table entry and sets its "ReportInterval"; `finish` runs 2 s later on
// the main queue, tears down and reports 0 when at least one usable event came, else 900. A monitor that cannot
// start, or an interval the service refuses, ends the check at once with 2140. A cancelled check stores nothing.
//
//     Idle --start--> Monitoring --finish (2 s)--> Finished
//       \--monitor or interval refused--> Finished (2140)
class DAHIDSensorDataController : public VKDiagnosticController, public DAHIDEventMonitorDelegate {
public:
    static constexpr double kCountingTime = 2.0;

    struct Sensor {
        uint64_t entry;                  // of the monitor's table
        int64_t reportInterval;          // microseconds
        uint32_t eventType;
        std::vector<uint32_t> fields;    // values read from each event
        bool skipsNaN;                   // an event with a NaN among them is not counted
        const char* foundLine;           // "... found. (%d)"
        const char* notFoundLine;
    };

    explicit DAHIDSensorDataController(Sensor sensor) : m_sensor(std::move(sensor)) {}

    void start() override;
    void teardown() override;
    void finish();
    void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override;

    int32_t dataCount() const { return m_count.load(); }
    const std::shared_ptr<DAHIDEventMonitor>& eventMonitor() const { return m_eventMonitor; }

protected:
    // Before monitoring starts and at teardown (the ambient light check's brightness).
    virtual void prepareSensor() {}
    virtual void restoreSensor() {}

private:
    const Sensor m_sensor;
    std::shared_ptr<DAHIDEventMonitor> m_eventMonitor;
    std::atomic<int32_t> m_count{0};
};
