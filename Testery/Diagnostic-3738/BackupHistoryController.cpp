/*
 * Finds the latest backup and the latest successful backup in one pass over the backup log.
 * Restore records are skipped, every backup competes for the latest, and only successful ones
 * compete for the second place. Both results and the status are stored after the pass, unless the
 * check was cancelled.
 */
#include <Testery/Diagnostic-3738/BackupHistoryController.h>

#include <Testery/Common/DABackupRestoreEvent.h>
#include <Testery/Common/DABackupRestoreLogLine.h>

std::vector<std::string> BackupHistoryController::logIDs() const
{
    return {DABackupRestoreLogLine::kLogID};
}

void BackupHistoryController::parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    std::shared_ptr<DABackupRestoreEvent> latest;
    std::shared_ptr<DABackupRestoreEvent> latestSuccessful;
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& logLine) {
        if (isCancelled())
            return true;
        auto line = DABackupRestoreLogLine::initWithLogLine(*logLine);
        if (line->backupRestoreEventType() != DABackupRestoreLogLine::kEventTypeBackup)
            return false;
        auto event = line->event();
        if (event->successfulBackup())
            DABackupRestoreEvent::keepLatest(latestSuccessful, event);
        DABackupRestoreEvent::keepLatest(latest, event);
        return false;
    });
    if (isCancelled())
        return;
    // The success need not be the latest event: a success at 10 followed by a failure at 20 still
    // gives 0.
    int64_t status = !latest ? -101 : !latestSuccessful ? -102 : 0;
    result()->setData(core::Dictionary{
        {"lastBackupEvent", DABackupRestoreEvent::resultValue(latest)},
        {"lastSuccessfulBackupEvent", DABackupRestoreEvent::resultValue(latestSuccessful)},
    });
    result()->setStatusCode(status);
}
