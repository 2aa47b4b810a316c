// Testery/Common/OSDLumarData.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// One sample of the heart-rate optical sensor: the fields of an input summary (read little-endian at their
// offsets), or a packet kept as raw bytes. `summary` is a copy of the whole record. A record shorter than its
// layout builds no sample.
class OSDLumarData : public core::Object {
public:
    static constexpr size_t kInputSummarySize = 424;

    // Empty (and logged) when `summary` is shorter than 424 bytes.
    static std::shared_ptr<OSDLumarData> initWithInputSummary(std::span<const uint8_t> summary);
    // The first `length` bytes as the summary; empty (and logged) when fewer bytes came.
    static std::shared_ptr<OSDLumarData> initWithPacket(std::span<const uint8_t> packet, size_t length);

    uint64_t timestamp() const { return m_timestamp; }
    void setTimestamp(uint64_t v) { m_timestamp = v; }
    uint16_t samplingRate() const { return m_samplingRate; }
    void setSamplingRate(uint16_t v) { m_samplingRate = v; }
    uint16_t frameNumber() const { return m_frameNumber; }
    void setFrameNumber(uint16_t v) { m_frameNumber = v; }
    uint8_t calibrationCookie() const { return m_calibrationCookie; }
    void setCalibrationCookie(uint8_t v) { m_calibrationCookie = v; }
    uint8_t scheduleIndex() const { return m_scheduleIndex; }
    void setScheduleIndex(uint8_t v) { m_scheduleIndex = v; }
    uint8_t digipotSource() const { return m_digipotSource; }
    void setDigipotSource(uint8_t v) { m_digipotSource = v; }
    uint8_t formatOptions() const { return m_formatOptions; }
    void setFormatOptions(uint8_t v) { m_formatOptions = v; }
    const std::optional<core::Array>& tuning() const { return m_tuning; }
    void setTuning(std::optional<core::Array> v) { m_tuning = std::move(v); }
    const std::optional<core::Array>& active() const { return m_active; }
    void setActive(std::optional<core::Array> v) { m_active = std::move(v); }
    const std::optional<core::Array>& valid() const { return m_valid; }
    void setValid(std::optional<core::Array> v) { m_valid = std::move(v); }
    const std::optional<core::Array>& values() const { return m_values; }
    void setValues(std::optional<core::Array> v) { m_values = std::move(v); }
    const std::optional<core::Array>& rawvalues() const { return m_rawvalues; }
    void setRawvalues(std::optional<core::Array> v) { m_rawvalues = std::move(v); }
    const std::optional<core::Array>& accelData() const { return m_accelData; }
    void setAccelData(std::optional<core::Array> v) { m_accelData = std::move(v); }
    double accelTimestamp() const { return m_accelTimestamp; }
    void setAccelTimestamp(double v) { m_accelTimestamp = v; }
    uint8_t agcStatus() const { return m_agcStatus; }
    void setAgcStatus(uint8_t v) { m_agcStatus = v; }
    const core::Data& summary() const { return m_summary; }

    std::string description() const override;

private:
    uint64_t m_timestamp = 0;
    uint16_t m_samplingRate = 0;
    uint16_t m_frameNumber = 0;
    uint8_t m_calibrationCookie = 0;
    uint8_t m_scheduleIndex = 0;
    uint8_t m_digipotSource = 0;
    uint8_t m_formatOptions = 0;
    std::optional<core::Array> m_tuning;
    std::optional<core::Array> m_active;
    std::optional<core::Array> m_valid;
    std::optional<core::Array> m_values;
    std::optional<core::Array> m_rawvalues;
    std::optional<core::Array> m_accelData;
    double m_accelTimestamp = 0;
    uint8_t m_agcStatus = 0;
    core::Data m_summary;
};
