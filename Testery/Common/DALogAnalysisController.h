// Testery/Common/DALogAnalysisController.h
#pragma once
#include <Vexbase/VBGeneralLogCollector.h>
#include <Vexkit/VKDiagnosticController.h>
#include <memory>
#include <string>
#include <vector>

// The life cycle of a check that reads the general log:
//
//     start:  collector := general-log collector for logIDs()
//             when not cancelled: parseLogsWithCollector(collector)   (stores status and data itself)
//             finish
//
// The step asks `isCancelled` at the start of every line (stopping the enumeration) and again before it
// stores its result; a cancelled check stores nothing and still finishes.
class DALogAnalysisController : public VKDiagnosticController {
public:
    void start() override;

    // The record types the check reads, in the order given to the collector.
    virtual std::vector<std::string> logIDs() const = 0;
    virtual void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) = 0;
};
