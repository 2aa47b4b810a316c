/*
 * Builds optical sensor packets as byte vectors, one static function per packet kind. Each starts
 * from a zero-filled buffer of the layout's fixed length and writes fields at their offsets
 * through put16() and put32(), so bytes that no line writes stay zero. Ondri headers are built
 * separately from their packets, while the Quell functions write the header into the start of the
 * packet.
 */
#include <Sensors/TKPacketWriter.h>

namespace tk {

// Low byte first: 0x1234 at offset 1 puts 0x34 at 1 and 0x12 at 2. at() throws std::out_of_range
// when an offset lies beyond the buffer.
void TKPacketWriter::put16(Bytes& bytes, size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// The low half goes first to keep the order little-endian: 0xABCDEF01 becomes 01 EF CD AB.
void TKPacketWriter::put32(Bytes& bytes, size_t offset, uint32_t value)
{
    put16(bytes, offset, static_cast<uint16_t>(value));
    put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

Bytes TKPacketWriter::ondriHeader(const PacketHeader& h)
{
    Bytes b(kOndriHeaderLength, 0);
    b[0] = h.frameType;
    put16(b, 1, h.frameNumber);
    // The length is taken from the caller as given, not worked out from a packet.
    put16(b, 3, h.payloadLength);
    put16(b, 5, static_cast<uint16_t>(h.timestamp));
    b[7] = h.buttonState;
    b[8] = h.dacSource;
    put16(b, 9, h.dacValue);
    b[11] = h.calibrationCookie;
    return b;
}

Bytes TKPacketWriter::ondriImage(const Channels& dark, const Channels& light, uint8_t scanRate)
{
    Bytes b(kOndriImagePacketLength, 0);
    b[0] = scanRate;
    for (size_t s = 0; s < kSamples; ++s) {
        // Each sample is 16 bytes of dark values followed by 16 of light. Sample 3 starts at 8 +
        // 96 = 104, and its last light value ends at 136, the packet length.
        size_t at = kOndriImageSamplesOffset + kOndriImageSampleLength * s;
        for (size_t c = 0; c < kChannels; ++c) {
            put16(b, at + 2 * c, dark[s][c]);
            put16(b, at + 16 + 2 * c, light[s][c]);
        }
    }
    return b;
}

Bytes TKPacketWriter::ondriAlgorithm(const AlgorithmValues& v)
{
    Bytes b(kOndriAlgPacketLength, 0);
    b[0] = v.packetTrigger;
    put16(b, 1, v.countsPerRevolution);
    // The cast keeps the bit pattern of a negative delta, so -1 is written as FF FF. Bytes 3 to 7
    // before it stay zero.
    put16(b, 8, static_cast<uint16_t>(v.countDelta));
    put16(b, 10, v.fingerDetect);
    put32(b, 12, v.timeDelta);
    return b;
}

Bytes TKPacketWriter::ondriDebug(const std::array<int16_t, kDebugEntries>& phases,
                                 const std::array<uint8_t, kDebugEntries>& scanTypes)
{
    Bytes b(kOndriDebugPacketLength, 0);
    for (size_t i = 0; i < kDebugEntries; ++i) {
        // Entry 31 starts at 8 + 124 = 132; the fourth byte of each entry stays zero.
        size_t at = kOndriDebugEntriesOffset + kOndriDebugEntryLength * i;
        put16(b, at, static_cast<uint16_t>(phases[i]));
        b[at + 2] = scanTypes[i];
    }
    return b;
}

void TKPacketWriter::putQuellHeader(Bytes& b, const PacketHeader& h)
{
    b[0] = h.frameType;
    put16(b, 1, h.frameNumber);
    put16(b, 3, h.payloadLength);
    // The 32-bit timestamp pushes the button state to offset 9, two bytes later than in the Ondri
    // header. dacValue has no place here and is ignored.
    put32(b, 5, h.timestamp);
    b[9] = h.buttonState;
    b[10] = h.dacSource;
    b[11] = h.calibrationCookie;
}

Bytes TKPacketWriter::quellImage(const PacketHeader& header, const Channels& dark, const Channels& light)
{
    Bytes b(kQuellImagePacketLength, 0);
    putQuellHeader(b, header);
    for (size_t s = 0; s < kSamples; ++s) {
        // Sample 3 starts at 12 + 114 = 126 and ends at 164. Its dac and scanRate fields, at +0
        // and +4, stay zero.
        size_t at = kQuellHeaderLength + kQuellImageSampleLength * s;
        put16(b, at + 2, 1);   // sampleCount
        for (size_t c = 0; c < kChannels; ++c) {
            put16(b, at + kQuellImageDarkOffset + 2 * c, dark[s][c]);
            put16(b, at + kQuellImageLightOffset + 2 * c, light[s][c]);
        }
    }
    return b;
}

Bytes TKPacketWriter::quellAlgorithm(const PacketHeader& header, const AlgorithmValues& v)
{
    Bytes b(kQuellAlgPacketLength, 0);
    putQuellHeader(b, header);
    put16(b, 12, static_cast<uint16_t>(v.countDelta));
    put32(b, 14, v.timeDelta);
    b[18] = v.packetTrigger;
    // An odd offset is fine because put16() writes single bytes. The last two bytes, at 21, stay
    // zero.
    put16(b, 19, v.countsPerRevolution);
    return b;
}

Bytes TKPacketWriter::quellDebug(const PacketHeader& header, const std::array<int16_t, kDebugEntries>& phases)
{
    Bytes b(kQuellDebugPacketLength, 0);
    putQuellHeader(b, header);
    // Entries are 7 bytes long with the phase 3 bytes in, so entry 1 has its phase at 12 + 7 + 3 =
    // 22.
    for (size_t i = 0; i < kDebugEntries; ++i)
        put16(b, kQuellHeaderLength + kQuellDebugEntryLength * i + kQuellDebugPhaseOffset,
              static_cast<uint16_t>(phases[i]));
    return b;
}

}
