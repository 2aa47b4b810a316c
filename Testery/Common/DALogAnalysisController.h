// Testery/Common/DALogAnalysisController.h
#pragma once
#include <Vexbase/VBGeneralLogCollector.h>
#include <Vexkit/VKDiagnosticController.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The life cycle of a check that reads the general log:
//
//     start:  collector := general-log collector for logIDs()
//             when not cancelled: parseLogsWithCollector(collector)   (stores status and data itself)
//             when not cancelled and a log that is there could not be read: status kUnreadableLogStatus, no data
//             finish
//
// The step asks `isCancelled` at the start of every line (stopping the enumeration) and again before it
// stores its result; a cancelled check stores nothing and still finishes.
class DALogAnalysisController : public VKDiagnosticController {
public:
    // A general log that exists but could not be read: the check cannot tell, so it fails.
    static constexpr int64_t kUnreadableLogStatus = -910;

    void start() override;

    // Stores kUnreadableLogStatus (and logs why) when the collector's last enumeration met a log it could not
    // read; answers whether it did. For checks that run the enumeration in their own start.
    static bool failWhenUnreadable(VKDiagnosticController& check, const VBGeneralLogCollector& collector);

    // The record types the check reads, in the order given to the collector.
    virtual std::vector<std::string> logIDs() const = 0;
    virtual void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) = 0;
};
