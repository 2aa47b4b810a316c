// platform/Vexbase/VBHardwareButtonEventMonitor.h
#pragma once
#include <Core/DispatchQueue.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Takes hardware-button events at a priority (higher comes first) and hands each to its targets.
//
// An event is one bit; each button has a pair, press then release (for the ringer switch: to ringing, to silent):
//   Home 0x1/0x2, ringer switch 0x4/0x8, Sleep 0x10/0x20, VolumeIncrement 0x40/0x80, VolumeDecrement 0x100/0x200,
//   Rotack (crown) 0x400/0x800, Side 0x1000/0x2000; further buttons of other devices continue the pattern
//   (0x4000/0x8000 ...). kAllEvents selects every event.
//
//     monitor->startWithPriority(200, [=] {
//         monitor->addTarget(self, [=](uint64_t event) { handle(event); }, 0x3000, false);
//     });
//     ...
//     monitor->stopWithCompletion([=] { stopped->signal(); });
//
// Actions and completions run on the monitor's own serial queue, never on the caller's thread.
class VBHardwareButtonEventMonitor : public std::enable_shared_from_this<VBHardwareButtonEventMonitor> {
public:
    using Action = std::function<void(uint64_t event)>;
    static constexpr uint64_t kAllEvents = ~uint64_t(0);

    static std::shared_ptr<VBHardwareButtonEventMonitor> create();
    VBHardwareButtonEventMonitor();

    // Starts taking events; the completion runs once started. Starting again changes nothing.
    void startWithPriority(int priority, std::function<void()> completion);
    // `target` is held weakly: a target that is gone gets nothing. propagate NO keeps the events it takes from
    // the monitors below this one.
    void addTarget(std::weak_ptr<void> target, Action action, uint64_t events, bool propagate);
    // Stops taking events; the completion (optional) runs once no action will run any more.
    void stopWithCompletion(std::function<void()> completion = {});

    int priority() const;
    bool isRunning() const;
    const std::shared_ptr<core::DispatchQueue>& queue() const { return m_queue; }

    // From the source: whether this monitor wants the event, and whether it keeps it from those below.
    struct Take {
        bool wanted = false;
        bool passesOn = true;
    };
    Take take(uint64_t event);

private:
    struct Target {
        std::weak_ptr<void> target;
        Action action;
        uint64_t events;
        bool propagate;
    };

    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    int m_priority = 0;
    bool m_running = false;
    std::vector<Target> m_targets;
};
