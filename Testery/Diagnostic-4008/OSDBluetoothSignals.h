// Testery/Diagnostic-4008/OSDBluetoothSignals.h
#pragma once
#include <Core/Clock.h>
#include <Core/Condition.h>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// What the stack's callbacks report to a waiting scan, one count per kind of event. A wait takes a mark
// before it starts the stack call and then waits for a report of that kind after the mark, so that a late
// report of another kind (or one that came after its own wait had given up) never ends a later wait.
//
//     auto mark = signals.mark(OSDBluetoothSignals::Event::ScanStopped);
//     stack->discoveryAgentStartScan(agent, 0, -1);
//     signals.waitAfter(OSDBluetoothSignals::Event::ScanStopped, mark, deadline);
class OSDBluetoothSignals {
public:
    enum class Event { Session, Power, ScanStopped };

    uint64_t mark(Event event) const;
    void signal(Event event);
    // True when a report of that kind came after `mark` before the deadline (none: without limit).
    bool waitAfter(Event event, uint64_t mark, std::optional<core::Deadline> deadline);

private:
    static size_t index(Event event) { return static_cast<size_t>(event); }
    std::shared_ptr<core::Condition> m_condition = core::Condition::create();
    std::array<uint64_t, 3> m_counts{};
};
