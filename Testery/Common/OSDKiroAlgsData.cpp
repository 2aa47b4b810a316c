/*
 * Turns the raw bytes of an algorithm packet into a record, reading each field at a fixed offset.
 * The two layouts order the fields differently, so each has its own factory, and both check the
 * length first because the reader does no bounds checks of its own.
 */
#include <Testery/Common/OSDKiroAlgsData.h>

#include <Sensors/TKPacketLayout.h>
#include <Testery/Common/OSDKiroPacketReader.h>

std::shared_ptr<OSDKiroAlgsData> OSDKiroAlgsData::initWithOndriAlgPkt(std::span<const uint8_t> packet,
                                                                      std::span<const uint8_t>)
{
    if (packet.size() < tk::kOndriAlgPacketLength)
        return nullptr;
    OSDKiroPacketReader p(packet);
    auto record = std::make_shared<OSDKiroAlgsData>();
    record->m_packetTrigger = p.u8(0);
    record->m_countsPerRevolution = p.u16(1);
    // Read as signed: bytes FF FF give -1, not 65535.
    record->m_countDelta = p.s16(8);
    record->m_fingerDetect = p.u16(10);
    record->m_timeDelta = p.u32(12);
    return record;
}

std::shared_ptr<OSDKiroAlgsData> OSDKiroAlgsData::initWithQuellAlgPkt(std::span<const uint8_t> packet)
{
    if (packet.size() < tk::kQuellAlgPacketLength)
        return nullptr;
    OSDKiroPacketReader p(packet);
    auto record = std::make_shared<OSDKiroAlgsData>();
    record->m_countDelta = p.s16(12);
    record->m_timeDelta = p.u32(14);
    record->m_packetTrigger = p.u8(18);
    record->m_countsPerRevolution = p.u16(19);
    return record;
}
