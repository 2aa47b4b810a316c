// Testery/Diagnostic-3745/RestoreFromBackupHistoryController.h
#pragma once
#include <Testery/Common/DALogAnalysisController.h>

// The latest restore event and the latest successful one, from the general log's "backup" records (every
// record whose sub-type is not a backup's counts as a restore).
//   0     no restore event, or restores that all succeeded
//   -101  a successful restore and at least one failed restore
//   -102  restore events, none of them successful
// Data: "lastBackupRestoreEvent" and "lastSuccessfulBackupRestoreEvent", each an event dictionary or null.
class RestoreFromBackupHistoryController : public DALogAnalysisController {
public:
    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override;
};
