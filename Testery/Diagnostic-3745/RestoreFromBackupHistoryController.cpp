/*
 * Walks the backup records once, keeping the latest restore and the latest successful restore as
 * it goes. Both pass through keepLatest, so dates decide and not the place in the log. Status and
 * data are stored after the pass, so a cancelled run leaves neither.
 */
#include <Testery/Diagnostic-3745/RestoreFromBackupHistoryController.h>

#include <Testery/Common/DABackupRestoreEvent.h>
#include <Testery/Common/DABackupRestoreLogLine.h>

std::vector<std::string> RestoreFromBackupHistoryController::logIDs() const
{
    return {DABackupRestoreLogLine::kLogID};
}

void RestoreFromBackupHistoryController::parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    std::shared_ptr<DABackupRestoreEvent> latest;
    std::shared_ptr<DABackupRestoreEvent> latestSuccessful;
    bool sawRestore = false;
    bool sawFailure = false;
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& logLine) {
        if (isCancelled())
            return true;
        auto line = DABackupRestoreLogLine::initWithLogLine(*logLine);
        if (line->backupRestoreEventType() != DABackupRestoreLogLine::kEventTypeRestore)
            return false;
        sawRestore = true;
        auto event = line->event();
        if (event->successfulBackup())
            DABackupRestoreEvent::keepLatest(latestSuccessful, event);
        else
            sawFailure = true;
        // Successful events take part here as well, so both results can be the same event.
        DABackupRestoreEvent::keepLatest(latest, event);
        return false;
    });
    if (isCancelled())
        return;
    int64_t status = 0;
    // Results 0 and then 7 give -101, as do 7 and then 0; results 1 and 2 give -102.
    if (sawRestore)
        status = !latestSuccessful ? -102 : sawFailure ? -101 : 0;
    result()->setData(core::Dictionary{
        {"lastBackupRestoreEvent", DABackupRestoreEvent::resultValue(latest)},
        {"lastSuccessfulBackupRestoreEvent", DABackupRestoreEvent::resultValue(latestSuccessful)},
    });
    result()->setStatusCode(status);
}
