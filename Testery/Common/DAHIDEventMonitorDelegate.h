// Testery/Common/DAHIDEventMonitorDelegate.h
#pragma once
#include <Hardware/HIDEvent.h>
#include <memory>

// Receives every event of the services the shared HID event monitor matches, on the monitor's serial queue.
// The event is lent for the call: keep the shared pointer to use it on another thread.
class DAHIDEventMonitorDelegate {
public:
    virtual ~DAHIDEventMonitorDelegate() = default;
    virtual void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) = 0;
};
