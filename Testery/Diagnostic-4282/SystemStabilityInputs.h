// Testery/Diagnostic-4282/SystemStabilityInputs.h
#pragma once
#include <Core/Date.h>
#include <Core/Value.h>
#include <Testery/Diagnostic-4282/Blacklist.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <memory>
#include <optional>

// Parameters of the system stability check:
//   "bundleIDs"       required array of strings; "com.example.*" is a prefix entry, others exact entries
//   "exceptionCodes"  required array of strings; exception codes that exclude a report
//   "minDate"         result-date text; default now - 14 days, and never later than that default
//   "maxDate"         result-date text; default now
//   "maxLogs"         0 to 10000, default 10000; 0 packs every selected report
// Dates that are missing or not strings keep their defaults; a string that does not parse opens that end of
// the window.
class SystemStabilityInputs : public VKDiagnosticInputs {
public:
    static constexpr double kDefaultWindow = 1209600;   // 14 days

    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;
    // Absent when either array is missing, not an array, or holds a non-string.
    std::shared_ptr<Blacklist> blacklistFromParameters(const core::Dictionary& parameters) const;

    const std::shared_ptr<Blacklist>& blacklist() const { return m_blacklist; }
    // Absent: that end of the window is open.
    const std::optional<core::Date>& minDate() const { return m_minDate; }
    const std::optional<core::Date>& maxDate() const { return m_maxDate; }
    uint32_t maxNumberOfLogFiles() const { return m_maxNumberOfLogFiles; }

private:
    std::shared_ptr<Blacklist> m_blacklist;
    std::optional<core::Date> m_minDate;
    std::optional<core::Date> m_maxDate;
    uint32_t m_maxNumberOfLogFiles = 10000;
};
