// platform/Sensors/SimulatedSensors.h
#pragma once

namespace sensors {

// Starts the simulated sensors of this process: the motion services stream once a client sets their report
// interval, and the crown's optical sensor is there. The extension runtime calls it at start; it is safe to
// call again.
class SimulatedSensors {
public:
    static void install();
};

}
