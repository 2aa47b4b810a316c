// Testery/Diagnostic-4000/HeartRateSensorDataController.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticController.h>

// The heart-rate sensor data check: waits up to 10.0 s for the sensor, sets the green-and-infrared scan
// schedule, starts the sample stream and runs the calling thread's run loop for at most 2.0 s, ending at the
// first sample; then stops the stream and puts back the schedule it read. 0 with a sample, 900 without.
class HeartRateSensorDataController : public VKDiagnosticController {
public:
    static constexpr double kSampleWait = 2.0;

    void start() override;
    core::Value checkPresence();
};
