// Testery/Common/OSDKiroImageData.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <Sensors/TKPacketLayout.h>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

// One image packet of the crown's optical sensor: its header fields and a copy of the whole packet, with the
// dark and light values of its four samples of eight channels as arrays built on first use. Exactly one of
// isOndri and isQuell is YES; the other kind's packet copy is all zero. A packet (or header) shorter than its
// layout gives no record.
class OSDKiroImageData : public core::Object {
public:
    static std::shared_ptr<OSDKiroImageData> initWithOndriImagePkt(std::span<const uint8_t> packet,
                                                                   std::span<const uint8_t> header);
    static std::shared_ptr<OSDKiroImageData> initWithQuellImagePkt(std::span<const uint8_t> packet);

    uint8_t frameType() const { return m_frameType; }
    uint8_t calibrationCookie() const { return m_calibrationCookie; }
    uint8_t buttonState() const { return m_buttonState; }
    uint8_t DACSource() const { return m_DACSource; }
    uint16_t frameNumber() const { return m_frameNumber; }
    uint16_t payloadLength() const { return m_payloadLength; }
    uint16_t DACValue() const { return m_DACValue; }
    uint32_t timestamp() const { return m_timestamp; }
    bool isQuell() const { return m_isQuell; }
    bool isOndri() const { return m_isOndri; }
    const std::array<uint8_t, tk::kQuellImagePacketLength>& quellPacket() const { return m_quellPacket; }
    const std::array<uint8_t, tk::kOndriImagePacketLength>& ondriPacket() const { return m_ondriPacket; }

    // Four arrays (one per sample) of eight numbers; built once, safe from several threads.
    core::Array darkChannels() const;
    core::Array lightChannels() const;

    static core::Array _createArrayFromCArray(const uint16_t* values, size_t count);
    // Row `slot` (0 dark, 1 light) of every sample; none for any other slot.
    static std::optional<core::Array> _createArrayFromOndriImagePacket(
        const std::array<uint8_t, tk::kOndriImagePacketLength>& packet, int slot);

    std::string description() const override;

    OSDKiroImageData() = default;

private:
    void _prepareChannelArrays() const;

    uint8_t m_frameType = 0;
    uint8_t m_calibrationCookie = 0;
    uint8_t m_buttonState = 0;
    uint8_t m_DACSource = 0;
    uint16_t m_frameNumber = 0;
    uint16_t m_payloadLength = 0;
    uint16_t m_DACValue = 0;
    uint32_t m_timestamp = 0;
    bool m_isQuell = false;
    bool m_isOndri = false;
    std::array<uint8_t, tk::kQuellImagePacketLength> m_quellPacket{};
    std::array<uint8_t, tk::kOndriImagePacketLength> m_ondriPacket{};

    mutable std::once_flag m_channelsBuilt;
    mutable core::Array m_darkChannels;
    mutable core::Array m_lightChannels;
};
