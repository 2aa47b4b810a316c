// Diagnostics/Shared/Components/DASystemComponent.h
#pragma once
#include <Core/Date.h>
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <cstdint>
#include <functional>

// The watch as a whole: identity, software, history and state. Always present; its profile holds exactly 28
// keys of its own and then "type" and "serialNumber", every one of them always there (the null value for
// what cannot be had). Nothing is kept: each call asks the platform again.
class DASystemComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override { return true; }
    std::optional<core::MutableDictionary> profile() override;

    std::optional<std::string> lastRestoreDate() const;
    std::optional<std::string> lastUpdateDate() const;
    std::optional<std::string> lastEraseDate() const;
    std::optional<std::string> deviceVersion() const;
    bool deviceInverted() const;
    std::optional<std::string> diagnosticsVersion() const;
    std::optional<std::string> marketingVersion() const;
    std::optional<std::string> systemVersion() const;
    std::optional<std::string> diagnosticsBuild() const;
    std::optional<std::string> buildVersion() const;
    float currentUsageTime() const;     // seconds; -1 when the shell does not say
    std::optional<std::string> carrierBundleVersion() const;
    std::optional<std::string> modelNumber() const;
    std::optional<std::string> DUID() const;
    float currentStandbyTime() const;   // seconds; -1 when the shell does not say
    std::optional<std::string> serialNumber() const override;
    std::optional<std::string> carrierName() const;
    std::optional<std::string> deviceType() const;
    std::optional<std::string> cpuArchitecture() const;
    std::optional<std::string> deviceName() const;
    std::optional<std::string> deviceColor() const;   // "unknown" counts as missing
    std::optional<std::string> enclosureMaterial() const;
    static std::optional<std::string> stringForEnclosureMaterial(int64_t code);
    core::Value systemUptime() const;   // seconds since boot (a real), or the number 0
    std::string CHIPID() const;         // lowercase hexadecimal, "0" when missing
    std::optional<std::string> marketingName() const;
    std::optional<std::string> setupCompletedDate() const;
    std::optional<std::string> productClass() const;
    std::optional<std::string> rootCreationDate() const;
    std::string localTime() const;
    std::optional<core::Date> setupAssistantCompletionDate() const;
    bool isInDiagnosticsMode() const;
    std::string localTimeZone() const;

    // Whether the shell reports the watch worn inverted. The app installs the shell's orientation service here;
    // until it does, the watch counts as worn upright.
    static void setDeviceInvertedSource(std::function<bool()> source);
};
