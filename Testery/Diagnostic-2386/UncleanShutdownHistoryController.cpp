#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>

#include <Testery/Common/DALogAnalysisController.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <vector>

namespace {

std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}

void UncleanShutdownHistoryController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                       std::shared_ptr<VKResponder>)
{
    m_inputs = std::dynamic_pointer_cast<UncleanShutdownHistoryInputs>(inputs);
    if (!m_inputs)
        m_inputs = std::make_shared<UncleanShutdownHistoryInputs>();   // every type and process
}

bool UncleanShutdownHistoryController::isProcessOfInterest(const std::string& name) const
{
    return m_inputs && m_inputs->processNames().count(name);
}

core::Array UncleanShutdownHistoryController::splitField(const std::string& text, char separator)
{
    core::MutableArray parts;
    if (text.empty())
        return parts.build();
    for (auto& part : splitText(text, separator))
        parts.append(std::move(part));
    return parts.build();
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processEntry(const VBLogLine& line) const
{
    const std::string& type = line.type();
    if (type == "109")
        return _processCrashEntry(line);
    if (type == "110")
        return _processLegacyPanicEntry(line);
    if (type == "115")
        return _processPMUEntry(line);
    if (type == "210")
        return _processPanicEntry(line);
    if (type == "288")
        return _processStackdumpEntry(line);
    if (type == "298")
        return _processReaperEntry(line);
    return std::nullopt;
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processCrashEntry(const VBLogLine& line) const
{
    std::string process = line.blankingStringFromFieldAtIndex(4);
    if (!isProcessOfInterest(process))
        return std::nullopt;
    return core::Dictionary{
        {"processName", process},
        {"bundleId", line.blankingStringFromFieldAtIndex(5)},
        {"description", line.blankingStringFromFieldAtIndex(6)},
    };
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processLegacyPanicEntry(const VBLogLine&) const
{
    return core::Dictionary{};
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processPanicEntry(const VBLogLine&) const
{
    return core::Dictionary{};
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processPMUEntry(const VBLogLine& line) const
{
    auto int32At = [&](size_t index) { return static_cast<int32_t>(line.integerFromFieldAtIndex(index)); };
    return core::Dictionary{
        {"resetCount", int32At(3)},
        {"failCount", int32At(4)},
        {"bootStage", int32At(5)},
        {"bootApp", int32At(6)},
        {"bootFaults", splitField(line.blankingStringFromFieldAtIndex(7), ';')},
    };
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processStackdumpEntry(const VBLogLine& line) const
{
    std::string process = line.blankingStringFromFieldAtIndex(4);
    if (!isProcessOfInterest(process))
        return std::nullopt;
    return core::Dictionary{
        {"userAppName", process},
        {"bundleId", line.blankingStringFromFieldAtIndex(5)},
        {"reason", line.blankingStringFromFieldAtIndex(6)},
        {"exceptionCodes", splitField(line.blankingStringFromFieldAtIndex(7), ';')},
    };
}

std::optional<core::Dictionary>
UncleanShutdownHistoryController::_processReaperKilledProcessString(const std::string& part) const
{
    auto pieces = splitText(part, '+');
    auto piece = [&](size_t i) { return i < pieces.size() ? core::Value(pieces[i]) : core::Value::null(); };
    core::Value name = piece(0), state = piece(1), reason = piece(2);
    // A long log lists many thousands of kills: those of other processes are only counted, and of those of
    // the processes followed the first kMaxKilledProcessLines are written, the rest counted; start tells both
    // counts once at the end. The log must not outgrow the watch's small disk.
    if (!isProcessOfInterest(pieces[0])) {
        ++m_otherKilledProcesses;
        return std::nullopt;
    }
    if (++m_killedProcessLines <= kMaxKilledProcessLines)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests).log("killed process: %@, %@, %@", name, state, reason);
    return core::Dictionary{{"processName", name}, {"state", state}, {"reason", reason}};
}

std::optional<core::Dictionary> UncleanShutdownHistoryController::_processReaperEntry(const VBLogLine& line) const
{
    std::string largest = line.blankingStringFromFieldAtIndex(3);
    core::MutableArray killed;
    for (const auto& part : splitText(line.blankingStringFromFieldAtIndex(4), ';'))
        if (auto entry = _processReaperKilledProcessString(part))
            killed.append(*entry);
    return core::Dictionary{
        {"largestActiveProcessName", isProcessOfInterest(largest) ? core::Value(largest) : core::Value::null()},
        {"totalWiredBytes", line.longLongFromFieldAtIndex(5)},
        {"killedProcesses", killed.build()},
    };
}

void UncleanShutdownHistoryController::start()
{
    m_otherKilledProcesses = 0;
    m_killedProcessLines = 0;
    core::MutableArray entries;
    const auto& types = m_inputs ? m_inputs->logTypesIds() : UncleanShutdownHistoryInputs::_logTypesWhitelist();
    auto collector = VBGeneralLogCollector::initWithLogIDs(std::vector<std::string>(types.begin(), types.end()));
    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate);
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        if (isCancelled())
            return true;
        auto timestamp = format ? format->stringFromDate(line->date()) : std::nullopt;
        if (!timestamp)
            return false;
        auto fields = _processEntry(*line);
        if (!fields)
            return false;
        entries.append(core::Dictionary{{"timestamp", *timestamp}, {"type", line->type()}, {"fields", *fields}});
        return false;
    });
    if (m_killedProcessLines > kMaxKilledProcessLines)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests)
            .log("killed processes not written one by one: %llu",
                 static_cast<unsigned long long>(m_killedProcessLines - kMaxKilledProcessLines));
    if (m_otherKilledProcesses > 0)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests)
            .log("killed processes of other processes: %llu", static_cast<unsigned long long>(m_otherKilledProcesses));
    if (!isCancelled() && !DALogAnalysisController::failWhenUnreadable(*this, *collector)) {
        result()->setData(core::Dictionary{{"entries", entries.build()}});
        result()->setStatusCode(0);
    }
    setFinished(true);
}
