// platform/Sensors/TKQuellDeviceDelegate.h
#pragma once
#include <cstdint>
#include <span>

// Receives a Quell sensor's packets (each starts with its own header); every operation is optional. The
// bytes are lent for the call.
class TKQuellDeviceDelegate {
public:
    virtual ~TKQuellDeviceDelegate() = default;
    virtual void quellKiroImagePacket(std::span<const uint8_t> packet) { (void)packet; }
    virtual void quellKiroAlgorithmPacket(std::span<const uint8_t> packet) { (void)packet; }
    virtual void quellKiroDebugPacket(std::span<const uint8_t> packet) { (void)packet; }
};
