/*
 * Unpacks debug packets into arrays of numbers, one element per entry in packet order. Both
 * factories check the length before the loop, since the reader checks no bounds.
 */
#include <Testery/Common/OSDKiroDebugData.h>

#include <Sensors/TKPacketLayout.h>
#include <Testery/Common/OSDKiroPacketReader.h>

std::shared_ptr<OSDKiroDebugData> OSDKiroDebugData::initWithOndriDebugPkt(std::span<const uint8_t> packet,
                                                                         std::span<const uint8_t>)
{
    if (packet.size() < tk::kOndriDebugPacketLength)
        return nullptr;
    OSDKiroPacketReader p(packet);
    core::MutableArray phases, scans;
    for (size_t i = 0; i < tk::kDebugEntries; ++i) {
        // An Ondri entry starts with the 16-bit phase, and the scan type is the byte at +2.
        size_t at = tk::kOndriDebugEntriesOffset + tk::kOndriDebugEntryLength * i;
        phases.append(static_cast<int64_t>(p.s16(at)));
        scans.append(static_cast<int64_t>(p.u8(at + 2)));
    }
    auto record = std::make_shared<OSDKiroDebugData>();
    record->m_ePhaseValues = phases.build();
    record->m_scanTypeValues = scans.build();
    return record;
}

std::shared_ptr<OSDKiroDebugData> OSDKiroDebugData::initWithQuellDebugPkt(std::span<const uint8_t> packet)
{
    if (packet.size() < tk::kQuellDebugPacketLength)
        return nullptr;
    OSDKiroPacketReader p(packet);
    core::MutableArray phases;
    for (size_t i = 0; i < tk::kDebugEntries; ++i)
        phases.append(static_cast<int64_t>(
            p.s16(tk::kQuellHeaderLength + tk::kQuellDebugEntryLength * i + tk::kQuellDebugPhaseOffset)));
    auto record = std::make_shared<OSDKiroDebugData>();
    // The scan types stay unset rather than empty, so a caller must test the optional before using
    // it.
    record->m_ePhaseValues = phases.build();
    return record;
}
