/*
 * Builds image records in two stages. The factories check lengths, read the header fields and copy
 * the raw packet at once; the dark and light arrays are decoded from that copy only when
 * darkChannels(), lightChannels() or description() first asks for them. The kind flag set by the
 * factory decides which copy and which layout the decoding uses, so it must be set before the
 * record is handed out.
 */
#include <Testery/Common/OSDKiroImageData.h>

#include <Core/Format.h>
#include <Testery/Common/OSDKiroPacketReader.h>
#include <algorithm>

std::shared_ptr<OSDKiroImageData> OSDKiroImageData::initWithOndriImagePkt(std::span<const uint8_t> packet,
                                                                          std::span<const uint8_t> header)
{
    // Ondri passes its header in a separate span, so both lengths are checked. The last header
    // field is the byte at offset 11.
    if (packet.size() < tk::kOndriImagePacketLength || header.size() < tk::kOndriHeaderLength)
        return nullptr;
    auto record = std::make_shared<OSDKiroImageData>();
    OSDKiroPacketReader h(header);
    record->m_frameType = h.u8(0);
    record->m_frameNumber = h.u16(1);
    record->m_payloadLength = h.u16(3);
    // Ondri sends 16 bits here, widened without a sign: FF FF gives 65535. Quell sends 32 bits,
    // which moves its later fields up by two.
    record->m_timestamp = h.u16(5);
    record->m_buttonState = h.u8(7);
    record->m_DACSource = h.u8(8);
    record->m_DACValue = h.u16(9);
    record->m_calibrationCookie = h.u8(11);
    // Copies exactly the layout's length because the destination has that fixed size; extra bytes
    // at the end of a longer packet are dropped.
    std::copy_n(packet.begin(), tk::kOndriImagePacketLength, record->m_ondriPacket.begin());
    record->m_isOndri = true;
    return record;
}

std::shared_ptr<OSDKiroImageData> OSDKiroImageData::initWithQuellImagePkt(std::span<const uint8_t> packet)
{
    if (packet.size() < tk::kQuellImagePacketLength)
        return nullptr;
    auto record = std::make_shared<OSDKiroImageData>();
    OSDKiroPacketReader p(packet);
    record->m_frameType = p.u8(0);
    record->m_frameNumber = p.u16(1);
    record->m_payloadLength = p.u16(3);
    record->m_timestamp = p.u32(5);
    record->m_buttonState = p.u8(9);
    record->m_DACSource = p.u8(10);
    // No DAC value is read from this layout, so DACValue() stays 0 on Quell records.
    record->m_calibrationCookie = p.u8(11);
    std::copy_n(packet.begin(), tk::kQuellImagePacketLength, record->m_quellPacket.begin());
    record->m_isQuell = true;
    return record;
}

core::Array OSDKiroImageData::_createArrayFromCArray(const uint16_t* values, size_t count)
{
    core::MutableArray array;
    // A null pointer gives an empty array, whatever the count.
    for (size_t i = 0; values && i < count; ++i)
        array.append(static_cast<int64_t>(values[i]));
    return array.build();
}

std::optional<core::Array> OSDKiroImageData::_createArrayFromOndriImagePacket(
    const std::array<uint8_t, tk::kOndriImagePacketLength>& packet, int slot)
{
    if (slot != 0 && slot != 1)
        return std::nullopt;
    OSDKiroPacketReader p(packet);
    core::MutableArray samples;
    for (size_t s = 0; s < tk::kSamples; ++s) {
        uint16_t row[tk::kChannels];
        // Dark fills the first 16 bytes of a sample's values and light the next 16. Slot 1,
        // channel 3 is therefore read 16 + 6 = 22 bytes after slot 0, channel 0 of the same
        // sample.
        for (size_t c = 0; c < tk::kChannels; ++c)
            row[c] = p.u16(tk::kOndriImageSamplesOffset + tk::kOndriImageSampleLength * s +
                           16 * static_cast<size_t>(slot) + 2 * c);
        samples.append(_createArrayFromCArray(row, tk::kChannels));
    }
    return samples.build();
}

void OSDKiroImageData::_prepareChannelArrays() const
{
    // Records are handed to handlers on several queues at once: the first reader builds both arrays.
    std::call_once(m_channelsBuilt, [this] {
        if (m_isOndri) {
            // The optional can be dereferenced unchecked because slots 0 and 1 always give a
            // value.
            m_darkChannels = *_createArrayFromOndriImagePacket(m_ondriPacket, 0);
            m_lightChannels = *_createArrayFromOndriImagePacket(m_ondriPacket, 1);
            return;
        }
        OSDKiroPacketReader p(m_quellPacket);
        core::MutableArray dark, light;
        for (size_t s = 0; s < tk::kSamples; ++s) {
            uint16_t d[tk::kChannels], l[tk::kChannels];
            size_t at = tk::kQuellHeaderLength + tk::kQuellImageSampleLength * s;
            for (size_t c = 0; c < tk::kChannels; ++c) {
                d[c] = p.u16(at + tk::kQuellImageDarkOffset + 2 * c);
                l[c] = p.u16(at + tk::kQuellImageLightOffset + 2 * c);
            }
            dark.append(_createArrayFromCArray(d, tk::kChannels));
            light.append(_createArrayFromCArray(l, tk::kChannels));
        }
        m_darkChannels = dark.build();
        m_lightChannels = light.build();
    });
}

core::Array OSDKiroImageData::darkChannels() const
{
    // Must run before the member is read. call_once also makes a thread that arrives during the
    // build wait until both arrays are complete.
    _prepareChannelArrays();
    return m_darkChannels;
}

core::Array OSDKiroImageData::lightChannels() const
{
    _prepareChannelArrays();
    return m_lightChannels;
}

namespace {

// "(0: v, v, ...) (1: ...) " for the four channels of a group.
std::string channelText(const core::Array& channels)
{
    std::string text;
    for (size_t i = 0; i < channels.size(); ++i) {
        std::string values;
        if (const auto* row = channels[i].ifArray())
            for (size_t c = 0; c < row->size(); ++c)
                values += (c ? ", " : "") + (*row)[c].description();
        text += core::format("(%d: %@) ", static_cast<int>(i), values);
    }
    return text;
}

}

std::string OSDKiroImageData::description() const
{
    return core::format("%@ [frameType, frameNumber, payloadLength, timestamp %d %d %d %d] [light %@] [dark %@]",
                        core::Object::description(), static_cast<int>(m_frameType), static_cast<int>(m_frameNumber),
                        static_cast<int>(m_payloadLength), static_cast<int>(m_timestamp),
                        channelText(lightChannels()), channelText(darkChannels()));
}
