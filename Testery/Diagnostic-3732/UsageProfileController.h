// Testery/Diagnostic-3732/UsageProfileController.h
#pragma once
#include <Core/Date.h>
#include <Core/Value.h>
#include <Testery/Common/DALogAnalysisController.h>
#include <optional>

// The last usage record, the on-power records with the longest usage and the longest standby, and whether
// the watch was put on power after the usage counters were last reset. Always status 0 when not cancelled.
class UsageProfileController : public DALogAnalysisController {
public:
    // A usage record whose usage time is at least this (14 days) is never the last record.
    static constexpr int64_t kMaxLastUsageTime = 1209599;
    // Records dated later than this past now (clock differences between writers) are not trusted for the
    // reset and on-power comparison.
    static constexpr double kFutureTolerance = 300.0;

    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override;

    // The result-date text of a date, or the null value for none or one that does not format.
    static core::Value stringFromDate(const std::optional<core::Date>& date);
    // Whether a record's date may take part in the reset and on-power comparison: no later than
    // now + kFutureTolerance.
    static bool passesDateCondition(core::Date date, core::Date now);
};
