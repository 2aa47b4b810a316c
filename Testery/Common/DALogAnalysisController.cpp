#include <Testery/Common/DALogAnalysisController.h>

#include <Vexbase/DiagnosticLogHandle.h>

void DALogAnalysisController::start()
{
    auto collector = VBGeneralLogCollector::initWithLogIDs(logIDs());
    if (!isCancelled())
        parseLogsWithCollector(collector);
    if (!isCancelled())
        failWhenUnreadable(*this, *collector);
    setFinished(true);
}

bool DALogAnalysisController::failWhenUnreadable(VKDiagnosticController& check, const VBGeneralLogCollector& collector)
{
    auto error = collector.lastReadError();
    if (!error)
        return false;
    // Whatever the step made of the records it did get, they are not the whole log: no finding, no pass.
    DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests).error("The general log could not be read: %@", error);
    check.result()->setData(core::Dictionary());
    check.result()->setStatusCode(kUnreadableLogStatus);
    return true;
}
