#include <Testery/Common/DALogAnalysisController.h>

void DALogAnalysisController::start()
{
    auto collector = VBGeneralLogCollector::initWithLogIDs(logIDs());
    if (!isCancelled())
        parseLogsWithCollector(collector);
    setFinished(true);
}
