// Testery/Diagnostic-3738/BackupHistoryController.h
#pragma once
#include <Testery/Common/DALogAnalysisController.h>

// The latest backup event and the latest successful one, from the general log's "backup" records.
//   0     a successful backup is known
//   -101  no backup event at all
//   -102  backup events, none of them successful
// Data: "lastBackupEvent" and "lastSuccessfulBackupEvent", each an event dictionary or null.
class BackupHistoryController : public DALogAnalysisController {
public:
    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override;
};
