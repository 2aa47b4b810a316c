// platform/Hardware/CrownWearer.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <vector>

namespace hw {

// Plays the wearer's crown turns ("crown" steps) as the crown would send them: HID scroll events (type 6,
// Y = the steps turned since the last event, positive for "up", away from the side button) from the crown's
// service (usage page 0xFF0B, usage 0x01), every kInterval seconds while the turn lasts, timed on the main run
// loop. Fields of the step:
// "degrees" (the turn), "direction" ("up" or "down"), "speed" (degrees per second, default 360),
// "stepsPerTurn" (default: the crown service's "StepsPerTurn" property, else 360).
class CrownWearer {
public:
    static constexpr double kInterval = 1.0 / 60;
    static constexpr double kDefaultSpeed = 360;
    static constexpr int64_t kDefaultStepsPerTurn = 360;
    static constexpr uint32_t kCrownUsagePage = 0xFF0B;
    static constexpr uint32_t kCrownUsage = 0x01;

    struct Scroll {
        double at;       // seconds after the step began
        int64_t steps;   // signed
    };

    // The events of one turn: whole steps, spread evenly, adding up to the turn's steps.
    static std::vector<Scroll> plan(const core::Dictionary& fields, int64_t stepsPerTurn);
    // Installs the "crown" handler in this process's wearer dispatch (HIDEventSystem::shared does).
    static void install();
};

}
