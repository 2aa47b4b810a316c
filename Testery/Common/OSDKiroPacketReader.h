// Testery/Common/OSDKiroPacketReader.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian fields of an optical-sensor packet. The caller has checked that the packet is long enough.
class OSDKiroPacketReader {
public:
    explicit OSDKiroPacketReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t u8(size_t at) const { return m_bytes[at]; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8)); }
    int16_t s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(size_t at) const { return u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16); }

private:
    std::span<const uint8_t> m_bytes;
};
