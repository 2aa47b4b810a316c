// platform/Sensors/TEInputDelegate.h
#pragma once
#include <cstdint>
#include <span>

class TEDevice;

// What a heart-rate sensor device delivers to its input delegate, on the run loop of the thread that made the
// device manager. Byte spans are valid for the length of the call.
class TEInputDelegate {
public:
    virtual ~TEInputDelegate() = default;
    // An input summary of an Ondri device (the layout of TELumarInputSummaryLayout.h).
    virtual void tamberElementsLumarInput(std::span<const uint8_t> summary, TEDevice& device) = 0;
    // Packets of a Sulfe device: raw (401 bytes), HAL, raw PPG and heart rate.
    virtual void tamberElementsSulfeRawPacket(std::span<const uint8_t> packet) = 0;
    virtual void teSulfeLumarHALPacket(std::span<const uint8_t> packet) = 0;
    virtual void teSulfeLumarRawPPGPacket(std::span<const uint8_t> packet) = 0;
    virtual void teSulfeLumarHRPacket(std::span<const uint8_t> packet) = 0;
    virtual void teSulfeLumarLogFeatureReport(std::span<const uint8_t> report, uint8_t reportID, bool get) = 0;
};
