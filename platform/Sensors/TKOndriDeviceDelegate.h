// platform/Sensors/TKOndriDeviceDelegate.h
#pragma once
#include <cstdint>
#include <span>

// Receives an Ondri sensor's packets, each with the header that travels beside it; every operation is
// optional. The bytes are lent for the call.
class TKOndriDeviceDelegate {
public:
    virtual ~TKOndriDeviceDelegate() = default;
    virtual void ondriKiroImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
    {
        (void)packet, (void)header;
    }
    virtual void ondriKiroAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
    {
        (void)packet, (void)header;
    }
    virtual void ondriKiroDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
    {
        (void)packet, (void)header;
    }
};
