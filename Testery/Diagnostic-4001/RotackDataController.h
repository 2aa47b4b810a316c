// Testery/Diagnostic-4001/RotackDataController.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticController.h>

// The crown sensor data check: puts the crown's optical sensor into operating mode 8, takes image packets and
// runs the calling thread's run loop for at most 2.0 s, ending at the first packet; then stops the packets and
// puts back the mode it read. 0 with a packet, 900 without one or without a sensor (then at once).
class RotackDataController : public VKDiagnosticController {
public:
    static constexpr double kPacketWait = 2.0;
    static constexpr uint32_t kImageMode = 8;

    void start() override;
    core::Value checkPresence();
};
