// Diagnostics/Shared/Components/DABatteryComponent.h
#pragma once
#include <Core/Once.h>
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <string_view>

// The built-in battery: gas-gauge capacities and raw data from the power-source node, three power-history
// summaries (queried in parallel), its unclean-shutdown records, charging state, level, external power, the
// power unit's boot counter and the factory serial number. Present when the battery's serial number is
// valid; that serial number is read once, on first use, and kept for the life of the component.
class DABatteryComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override;
    // None when the power-source node cannot be read.
    std::optional<core::MutableDictionary> profile() override;

    core::Value batteryLevel() const;       // decimal text, or the null value
    core::Value isBatteryCharging() const;  // the number answered, or the null value
    core::Value isPowerConnected() const;
    core::Value upoCount() const;           // signed 32-bit little-endian, or the null value
    core::Value fbsn() const;               // the ASCII text before the first zero byte, or the null value
    std::optional<std::string> serialNumber() const override;

    void addRawRaDataToDictionary(core::MutableDictionary& dictionary) const;
    std::optional<core::Dictionary> getGasGaugeData() const;
    std::optional<core::Dictionary> generateMaxMinAvgCapacity() const;
    std::optional<core::Dictionary> generateTempuratureData() const;
    std::optional<core::Dictionary> generateServiceBatteryWarning() const;
    static core::Value integerNumberWithNumber(const std::optional<core::Value>& number);
    static core::Value nullableBoolNumberWithNumber(const std::optional<core::Value>& number);
    void addShutdownLogForSerial(const std::optional<std::string>& serial, core::MutableDictionary& dictionary) const;
    static core::Array _stringToSInt16Array(std::string_view text, std::string_view separator);
    static std::optional<core::Dictionary> _powerSourceNodeProperties();
    static std::optional<core::Dictionary> _chargerNodeProperties();
    static std::optional<core::Dictionary> _nodePropertiesForServiceMatching(const core::Dictionary& matching);

private:
    void mergeHistoryQueries(core::MutableDictionary& dictionary) const;

    mutable core::Once m_serialOnce;
    mutable std::optional<std::string> m_serial;
};
