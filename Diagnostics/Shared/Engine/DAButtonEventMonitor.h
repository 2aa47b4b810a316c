// Diagnostics/Shared/Engine/DAButtonEventMonitor.h
#pragma once
#include <cstdint>
#include <functional>

// What the device uses of the support library's hardware-button monitor. Event values are one bit each.
class DAButtonEventMonitor {
public:
    static constexpr uint64_t kAllEvents = ~uint64_t(0);
    virtual ~DAButtonEventMonitor() = default;
    virtual void startWithPriority(int priority, std::function<void()> completion) = 0;
    // The action gets every selected event; propagate NO keeps them from the system.
    virtual void addTarget(std::function<void(uint64_t event)> action, uint64_t events, bool propagate) = 0;
    virtual void stopWithCompletion(std::function<void()> completion) = 0;
};
