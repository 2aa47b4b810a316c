// platform/Sensors/TKPacketLayout.h
#pragma once
#include <cstddef>

// Sizes and offsets of the crown optical sensor's packets. Every packet is packed and little-endian; the
// driver hands each one over as bytes and a length.
namespace tk {

// Ondri: a 12-byte header travels beside every packet.
inline constexpr size_t kOndriHeaderLength = 12;       // frameType u8, frameNumber u16, payloadLength u16,
                                                       // timestamp u16, buttonState u8, DACSource u8,
                                                       // DACValue u16, calibrationCookie u8
inline constexpr size_t kOndriImagePacketLength = 136; // 8-byte image header, 4 samples x (8 dark, 8 light) u16
inline constexpr size_t kOndriImageSamplesOffset = 8;
inline constexpr size_t kOndriImageSampleLength = 32;
inline constexpr size_t kOndriAlgPacketLength = 16;    // trigger u8, countsPerRevolution u16, 5 bytes,
                                                       // countDelta s16 @8, fingerDetect u16 @10, timeDelta u32 @12
inline constexpr size_t kOndriDebugPacketLength = 136; // 8-byte header, 32 x (phase s16, scanType u8, 1 byte)
inline constexpr size_t kOndriDebugEntriesOffset = 8;
inline constexpr size_t kOndriDebugEntryLength = 4;

// Quell: the 12-byte header is the first part of every packet.
inline constexpr size_t kQuellHeaderLength = 12;       // frameType u8, frameNumber u16, payloadLength u16,
                                                       // timestamp u32, buttonState u8, dacSource u8, calCookie u8
inline constexpr size_t kQuellImagePacketLength = 164; // header, 4 samples x (dac, sampleCount, scanRate,
                                                       // 8 dark, 8 light) u16
inline constexpr size_t kQuellImageSampleLength = 38;
inline constexpr size_t kQuellImageDarkOffset = 6;     // within a sample
inline constexpr size_t kQuellImageLightOffset = 22;
inline constexpr size_t kQuellAlgPacketLength = 23;    // header, countDelta s16 @12, timeDelta u32 @14,
                                                       // trigger u8 @18, countsPerRevolution u16 @19, u16 @21
inline constexpr size_t kQuellDebugPacketLength = 236; // header, 32 x (u8, u16, phase s16 @+3, u16)
inline constexpr size_t kQuellDebugEntryLength = 7;
inline constexpr size_t kQuellDebugPhaseOffset = 3;

inline constexpr size_t kSamples = 4;
inline constexpr size_t kChannels = 8;
inline constexpr size_t kDebugEntries = 32;

}
