// platform/Vexbase/VBHardwareButtonSource.h
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class VBHardwareButtonEventMonitor;

// The process's hardware-button events, routed to the started monitors by priority (highest first; equal
// priorities in the order they started). A monitor that takes an event without passing it on keeps it from the
// monitors below. In-process stand-in for the platform's button source: the simulated wearer and tests feed it
// with `dispatch`.
class VBHardwareButtonSource {
public:
    static std::shared_ptr<VBHardwareButtonSource> shared();
    static void resetShared();   // test seam

    // One event (one bit); answers whether some monitor took it without passing it on.
    bool dispatch(uint64_t event);

    void add(const std::shared_ptr<VBHardwareButtonEventMonitor>& monitor);
    void remove(const VBHardwareButtonEventMonitor* monitor);
    size_t monitorCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<VBHardwareButtonEventMonitor>> m_monitors;   // sorted, highest priority first
};
