// platform/Vexbase/VBHardwareButtonEventMonitor.h
#pragma once
#include <Core/DispatchQueue.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hw {
class HardwareButtons;
struct HardwareButtonEvent;
}

// Takes the watch's hardware-button events (hw::HardwareButtons) at a priority (higher comes first) and hands
// each to its targets. Monitors take the events where the event system routes them, before the shell's button
// listener and the app in front see them: on the buttons' chain they sit kEventSystemTier above their priority,
// so a monitor at 26 still comes before the shell listener at 100, and one at 200 before one at 26.
//
// An event is one bit; each button has a pair, press then release (for the ringer switch: to ringing, to silent):
//   Home 0x1/0x2, ringer switch 0x4/0x8, Sleep 0x10/0x20, VolumeIncrement 0x40/0x80, VolumeDecrement 0x100/0x200,
//   Rotack (crown) 0x400/0x800, Side 0x1000/0x2000. kAllEvents selects every event. This watch's buttons give
//   crown and side down/up and the switch's moves; their press, double-press and long-press events carry no bit
//   of their own: no action gets them, but a monitor holding that button (a target for either of its bits with
//   propagate NO) keeps them from the listeners below too, so that it takes the whole button.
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

    static constexpr uint64_t kRingerToRinging = 0x4;
    static constexpr uint64_t kRingerToSilent = 0x8;
    static constexpr uint64_t kRotackDown = 0x400;
    static constexpr uint64_t kRotackUp = 0x800;
    static constexpr uint64_t kSideDown = 0x1000;
    static constexpr uint64_t kSideUp = 0x2000;

    // The bit of one event of hw::HardwareButtons (0: it has none), and the pair of bits of a button (0: none).
    static uint64_t eventBit(uint32_t button, uint32_t event);
    static uint64_t buttonEvents(uint32_t button);

    static std::shared_ptr<VBHardwareButtonEventMonitor> create();
    VBHardwareButtonEventMonitor();
    ~VBHardwareButtonEventMonitor();

    // Starts taking events from the shared hw::HardwareButtons; the completion runs once started. Starting
    // again changes nothing (the completion still runs).
    static constexpr int kEventSystemTier = 1 << 20;

    void startWithPriority(int priority, std::function<void()> completion);
    // `target` is held weakly: a target that is gone gets nothing. propagate NO keeps the events it takes from
    // the listeners below this one.
    void addTarget(std::weak_ptr<void> target, Action action, uint64_t events, bool propagate);
    // Stops taking events and drops the targets; the completion (optional) runs once no action will run any more.
    void stopWithCompletion(std::function<void()> completion = {});

    int priority() const;
    bool isRunning() const;
    const std::shared_ptr<core::DispatchQueue>& queue() const { return m_queue; }

private:
    struct Target {
        std::weak_ptr<void> target;
        Action action;
        uint64_t events;
        bool propagate;
    };

    // The listener: queues the actions the event selects and answers whether it is kept from those below.
    bool handle(const hw::HardwareButtonEvent& event);
    bool isCurrent(uint64_t run) const;

    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    int m_priority = 0;
    bool m_running = false;
    uint64_t m_run = 0;   // counts starts, so that actions queued before a stop never run after it
    std::vector<Target> m_targets;
    std::shared_ptr<hw::HardwareButtons> m_buttons;
    uint64_t m_listenerToken = 0;
};
