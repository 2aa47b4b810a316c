/*
 * Scans the log's thermal and mitigation records in one pass and turns them into a status, a
 * maximum temperature, a warning count, the time in warning and a list of events. logIDs names the
 * record types to read; the block in parseLogsWithCollector sends mitigation records to
 * mitigationEvent and pairs trap entries with exits through a single open entry. The running
 * values are locals which the block changes by reference, and the data is stored after a pass that
 * was not cancelled.
 */
#include <Testery/Diagnostic-3744/TemperatureHistoryController.h>

#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBThermalLogLine.h>
#include <cmath>

std::vector<std::string> TemperatureHistoryController::logIDs() const
{
    // A type added here needs its own branch in the block below, which reads whatever is not
    // kMitigationType as a thermal line.
    return {kMitigationType, std::string(VBThermalLogLine::kTrapEntryType), std::string(VBThermalLogLine::kTrapExitType),
            std::string(VBThermalLogLine::kLevelType)};
}

core::Dictionary TemperatureHistoryController::mitigationEvent(const VBLogLine& line)
{
    std::optional<std::string> timestamp;
    if (auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate))
        timestamp = format->stringFromDate(line.date());
    return core::Dictionary{
        {"timestamp", stringOrNull(timestamp)},
        {"thermalLevel", line.integerFromFieldAtIndex(3)},
        {"thermalPressureLevel", line.integerFromFieldAtIndex(4)},
        {"coldPressureLevel", line.integerFromFieldAtIndex(5)},
        {"lowTempCPUPerformanceCap", line.integerFromFieldAtIndex(6)},
    };
}

void TemperatureHistoryController::parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    result()->setStatusCode(0);
    float maxTemp = 0;
    int64_t warnings = 0;
    int64_t total = 0;
    int64_t responseCode = 0;
    std::shared_ptr<VBThermalLogLine> open;
    core::MutableArray events;
    const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    // Code 2 is final: the check for code 0 after the pass keeps later complete pairs from turning
    // it into 1.
    auto malformed = [&] {
        responseCode = 2;
        result()->setStatusCode(-102);
    };
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        if (isCancelled())
            return true;
        if (line->type() == kMitigationType) {
            events.append(mitigationEvent(*line));
            return false;
        }
        auto thermal = VBThermalLogLine::initWithLogLine(*line);
        // NaN never compares greater, so a garbled temperature cannot become the maximum.
        if (!thermal->isMaxTempInRange())
            log.error("Temperature out of range skipped: %@ at %@", thermal->blankingStringFromFieldAtIndex(
                          VBThermalLogLine::kMaxTempField), thermal->date());
        else if (thermal->maxTemp() > maxTemp)
            maxTemp = thermal->maxTemp();
        if (!thermal->isTrapEvent())
            return false;
        if (thermal->isTrapEntry()) {
            ++warnings;
            if (open)
                malformed();
            // A second entry replaces the open one, so entries at 0 and 10 with an exit at 20 add
            // 10 seconds, not 20.
            open = thermal;
        } else if (open) {
            double seconds = thermal->date().timeIntervalSince(open->date());
            // An exit dated before its entry would take time off the total: the pair is skipped.
            if (seconds < 0)
                log.error("Temperature warning exit at %@ is dated before its entry at %@; pair skipped",
                          thermal->date(), open->date());
            else
                total = static_cast<int64_t>(std::trunc(static_cast<double>(total) + seconds));
            // A skipped pair is closed too, so a further exit counts as one without entry.
            open.reset();
        } else {
            ++warnings;
            malformed();
        }
        return false;
    });
    if (isCancelled()) {
        result()->setStatusCode(std::nullopt);
        return;
    }
    // This comes before the check for an open entry, whose -102 has to replace -101 when complete
    // traps are followed by an unfinished one.
    if (total >= 1 && responseCode == 0) {
        responseCode = 1;
        result()->setStatusCode(-101);
    }
    if (open)
        malformed();
    result()->setData(core::Dictionary{
        {"maxTemperature", maxTemp},
        {"temperatureWarningCount", warnings},
        {"totalTimeInTemperatureWarning", total},
        {"responseCode", responseCode},
        {"thermalMitigationEvents", events.build()},
    });
}
