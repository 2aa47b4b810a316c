// platform/Sensors/TKPacketWriter.h
#pragma once
#include <Sensors/TKPacketLayout.h>
#include <array>
#include <cstdint>
#include <vector>

namespace tk {

using Bytes = std::vector<uint8_t>;
using Channels = std::array<std::array<uint16_t, kChannels>, kSamples>;   // [sample][channel]

struct PacketHeader {
    uint8_t frameType = 0;
    uint16_t frameNumber = 0;
    uint16_t payloadLength = 0;
    uint32_t timestamp = 0;   // Ondri keeps the low 16 bits
    uint8_t buttonState = 0;
    uint8_t dacSource = 0;
    uint16_t dacValue = 0;    // Ondri only
    uint8_t calibrationCookie = 0;
};

struct AlgorithmValues {
    uint8_t packetTrigger = 0;
    uint16_t countsPerRevolution = 0;
    int16_t countDelta = 0;
    uint16_t fingerDetect = 0;   // Ondri only
    uint32_t timeDelta = 0;
};

// Builds the packets the optical sensor sends, byte for byte in the layouts of TKPacketLayout.h (the simulated
// crown uses it; so do tests that craft packets).
class TKPacketWriter {
public:
    static Bytes ondriHeader(const PacketHeader& header);
    static Bytes ondriImage(const Channels& dark, const Channels& light, uint8_t scanRate = 0);
    static Bytes ondriAlgorithm(const AlgorithmValues& values);
    static Bytes ondriDebug(const std::array<int16_t, kDebugEntries>& phases,
                            const std::array<uint8_t, kDebugEntries>& scanTypes);

    static Bytes quellImage(const PacketHeader& header, const Channels& dark, const Channels& light);
    static Bytes quellAlgorithm(const PacketHeader& header, const AlgorithmValues& values);
    static Bytes quellDebug(const PacketHeader& header, const std::array<int16_t, kDebugEntries>& phases);

    static void put16(Bytes& bytes, size_t offset, uint16_t value);
    static void put32(Bytes& bytes, size_t offset, uint32_t value);

private:
    static void putQuellHeader(Bytes& bytes, const PacketHeader& header);
};

}
