/*
 * Selects crash reports and packs them into an archive, leaving the outcome in the result. start
 * first asks logsOfInterestWithBlacklist for paths, which loads the reports concurrently and tests
 * each for window, exclusions and version, then passes them to compressLogs. setupWithInputs has
 * to run before start, which otherwise finishes without a status. Cancellation is looked at
 * before, during and after the selection and again once the archive exists.
 */
#include <Testery/Diagnostic-4282/SystemStabilityController.h>

#include <Core/WatchFileSystem.h>
#include <Services/CrashReportList.h>
#include <Testery/Common/DAConcurrentEnumeration.h>
#include <Testery/Common/DASharedTestStatusHelper.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBMutableArchive.h>
#include <atomic>
#include <sys/stat.h>

namespace {

core::Log checkLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

// Prefix lists shorter than this are walked on the calling thread: handing a few comparisons to other
// threads costs more than it saves.
constexpr size_t kConcurrentPrefixMinimum = 64;

}

void SystemStabilityController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>)
{
    // Inputs of another class leave this null, which start treats as nothing to do.
    m_inputs = std::dynamic_pointer_cast<SystemStabilityInputs>(inputs);
}

std::optional<core::Date> SystemStabilityController::windowTime(const DASystemStabilityLog& log)
{
    if (log.crashTime())
        return log.crashTime();
    struct stat info {};
    if (::stat(log.path().c_str(), &info) != 0)
        return std::nullopt;
    // The nanoseconds are added as a fraction, so the file time is not rounded down to whole
    // seconds at the window's edges.
    return core::Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                                 static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

bool SystemStabilityController::isBlacklisted(const DASystemStabilityLog& log, const Blacklist& blacklist) const
{
    const auto& bundleID = log.bundleID();
    if (bundleID && blacklist.exactBundleIDs && blacklist.exactBundleIDs->count(*bundleID))
        return true;
    // Codes are tested before the bundle identifier is required, so a report without one can still
    // be excluded by its codes.
    if (blacklist.exceptions)
        for (const auto& code : log.exceptionCodes())
            if (blacklist.exceptions->count(code))
                return true;
    if (!bundleID || !blacklist.prefixBundleIDs)
        return false;
    auto matches = [&](const std::string& prefix) {
        // An empty prefix would match every identifier, so a bare "*" entry, which becomes one,
        // excludes nothing.
        return !prefix.empty() && bundleID->compare(0, prefix.size(), prefix) == 0;
    };
    const auto& prefixes = *blacklist.prefixBundleIDs;
    if (prefixes.size() < kConcurrentPrefixMinimum) {
        for (const auto& prefix : prefixes)
            if (matches(prefix))
                return true;
        return false;
    }
    // A set has no access by index, which the enumeration needs. The pointers stay valid because
    // the set is not changed meanwhile.
    std::vector<const std::string*> list;
    for (const auto& prefix : prefixes)
        list.push_back(&prefix);
    // Atomic because the callbacks may run on several threads at once.
    std::atomic<bool> found{false};
    DAConcurrentEnumeration::enumerate(list.size(), [&](size_t i) {
        if (matches(*list[i]))
            found.store(true);
        return found.load();
    });
    return found.load();
}

std::optional<std::vector<std::string>>
SystemStabilityController::logsOfInterestWithBlacklist(const Blacklist& blacklist,
                                                       const std::optional<core::Date>& minDate,
                                                       const std::optional<core::Date>& maxDate)
{
    auto paths = services::CrashReportList::shared()->submittableLogPaths();
    if (!paths)
        return std::nullopt;
    // One char per path lets threads write different elements without a data race; vector<bool>
    // packs its elements into shared bits and would not allow that.
    std::vector<char> keep(paths->size(), 0);
    DAConcurrentEnumeration::enumerate(paths->size(), [&](size_t i) {
        auto log = DASystemStabilityLog::initWithLogPath((*paths)[i]);
        if (log) {
            auto time = windowTime(*log);
            // Both ends are inclusive and an absent end is open, but a report with no time at all
            // is left out even when both are open.
            bool inWindow = time && (!minDate || *minDate <= *time) && (!maxDate || *time <= *maxDate);
            keep[i] = inWindow && !isBlacklisted(*log, blacklist) && log->satisfiesMinimumVersionCriteria();
        }
        return isCancelled();
    });
    std::vector<std::string> selected;
    // Collecting afterwards by index keeps the list's order, whatever order the concurrent
    // callbacks finished in.
    for (size_t i = 0; i < paths->size(); ++i)
        if (keep[i])
            selected.push_back((*paths)[i]);
    return selected;
}

std::optional<std::string> SystemStabilityController::compressLogs(const std::vector<std::string>& logs,
                                                                   uint32_t maxNumberOfLogFiles)
{
    auto archive = VBMutableArchive::archive();
    core::ErrorPtr error;
    // The error is captured by reference, so the lambda reports whatever the failing call has just
    // stored there.
    auto fail = [&]() -> std::optional<std::string> {
        result()->setStatusCode(DASharedTestStatusHelper::statusCodeForArchiveError(error));
        checkLog().error("Could not archive logs: %@", error);
        return std::nullopt;
    };
    uint32_t added = 0;
    for (const auto& log : logs) {
        // One report that cannot be added fails the whole archive; the remaining ones are not
        // tried.
        if (!archive->addURL(log, &error)) {
            checkLog().error("Could not add log: %@", error);
            return fail();
        }
        // Zero means no limit, and nothing is counted then. With a limit of 2 the second addition
        // stops the loop. The message also appears when the list holds exactly as many reports as
        // the limit.
        if (maxNumberOfLogFiles > 0 && ++added >= maxNumberOfLogFiles) {
            checkLog().log("Reached the max number of logs.");
            break;
        }
    }
    auto path = archive->archiveAsTempFileWithTemplate(kArchiveTemplate, kArchiveSuffix, &error);
    if (!path)
        return fail();
    return path;
}

void SystemStabilityController::start()
{
    // This exit stores no status, so a run without usable inputs looks the same as one cancelled
    // before it began.
    if (isCancelled() || !m_inputs || !m_inputs->blacklist()) {
        setFinished(true);
        return;
    }
    auto selected = logsOfInterestWithBlacklist(*m_inputs->blacklist(), m_inputs->minDate(), m_inputs->maxDate());
    if (isCancelled()) {
        // The selection stopped part-way: "nothing matched" would be a guess.
        setFinished(true);
        return;
    }
    // An absent list and an empty one are kept apart: the first is a failure, the second a pass
    // with nothing to send.
    if (!selected) {
        result()->setStatusCode(-1);
        checkLog().error("Failed to assemble list of logs to compress.");
    } else if (selected->empty()) {
        result()->setStatusCode(1);
        checkLog().error("Passed, but there were no logs matching the criteria to compress.");
    } else if (auto archive = compressLogs(*selected, m_inputs->maxNumberOfLogFiles())) {
        // A cancel can arrive while the archive is being written, after the earlier check, so it
        // is tested again before the result takes the file.
        if (isCancelled()) {
            // Nobody takes the archive of a cancelled run.
            core::WatchFileSystem::removeHostTree(*archive);
        } else {
            result()->setFiles({*archive});
            result()->setStatusCode(0);
        }
    }
    setFinished(true);
}
