/*
 * Looks for unsupported apps by the process name in crash-related log records. Names are gathered
 * in a set while the lines are read, so repeats fall away, and the status and the list are stored
 * only after the reading has ended without a cancel.
 */
#include <Testery/Diagnostic-3737/UnsupportedAppController.h>

#include <set>

std::vector<std::string> UnsupportedAppController::logIDs() const
{
    return {"109", "116", "298", "288"};
}

void UnsupportedAppController::parseLogsWithColletor(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    std::set<std::string> found;   // ordered by the plain, case-sensitive comparison
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        if (isCancelled())
            return true;
        // Index 4 needs at least five fields; a shorter record is passed over rather than read out
        // of bounds.
        if (line->fields().size() <= kProcessNameField)
            return false;
        const std::string& name = line->fields()[kProcessNameField];
        for (auto unsupported : kUnsupportedAppNames)
            if (name == unsupported)
                found.insert(name);
        return false;
    });
    if (isCancelled())
        return;
    core::Value apps = core::Value::null();
    if (!found.empty()) {
        core::MutableArray names;
        for (const auto& name : found)
            names.append(name);
        apps = names.build();
    }
    result()->setStatusCode(found.empty() ? 0 : -101);
    result()->setData(core::Dictionary{{"unsupportedApps", apps}});
}
