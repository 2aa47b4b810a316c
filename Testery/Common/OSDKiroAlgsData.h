// Testery/Common/OSDKiroAlgsData.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <memory>
#include <span>

// One algorithm packet of the crown's optical sensor. A Quell packet has no finger detection (0). A packet
// shorter than its layout gives no record.
class OSDKiroAlgsData : public core::Object {
public:
    static std::shared_ptr<OSDKiroAlgsData> initWithOndriAlgPkt(std::span<const uint8_t> packet,
                                                                std::span<const uint8_t> header);
    static std::shared_ptr<OSDKiroAlgsData> initWithQuellAlgPkt(std::span<const uint8_t> packet);

    uint8_t packetTrigger() const { return m_packetTrigger; }
    uint16_t countsPerRevolution() const { return m_countsPerRevolution; }
    int16_t countDelta() const { return m_countDelta; }
    uint16_t fingerDetect() const { return m_fingerDetect; }
    uint32_t timeDelta() const { return m_timeDelta; }

private:
    uint8_t m_packetTrigger = 0;
    uint16_t m_countsPerRevolution = 0;
    int16_t m_countDelta = 0;
    uint16_t m_fingerDetect = 0;
    uint32_t m_timeDelta = 0;
};
