// Testery/Common/OSDKiroDebugData.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <span>

// One debug packet of the crown's optical sensor: 32 phase values and, on Ondri, 32 scan types. A packet
// shorter than its layout gives no record.
class OSDKiroDebugData : public core::Object {
public:
    static std::shared_ptr<OSDKiroDebugData> initWithOndriDebugPkt(std::span<const uint8_t> packet,
                                                                   std::span<const uint8_t> header);
    static std::shared_ptr<OSDKiroDebugData> initWithQuellDebugPkt(std::span<const uint8_t> packet);

    const core::Array& ePhaseValues() const { return m_ePhaseValues; }
    const std::optional<core::Array>& scanTypeValues() const { return m_scanTypeValues; }

private:
    core::Array m_ePhaseValues;
    std::optional<core::Array> m_scanTypeValues;
};
