/*
 * Counts crash records per app and reports the apps that crash too often. Each log line's bundle
 * identifier is turned into a display name, or dropped, and the counts are kept per name. After
 * the reading, each count and its rate per day since the restore are held against the two
 * thresholds from the inputs, so setupWithInputs has to run before the logs are parsed.
 */
#include <Testery/Diagnostic-3734/AppCrashHistoryController.h>

#include <Core/Date.h>
#include <Services/ApplicationRegistry.h>
#include <cmath>
#include <map>

void AppCrashHistoryController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>)
{
    m_inputs = std::dynamic_pointer_cast<AppCrashHistoryInputs>(inputs);
    if (!m_inputs) {
        // Run with the defaults when the host gave no inputs object of ours.
        m_inputs = std::make_shared<AppCrashHistoryInputs>();
        m_inputs->validateAndInitializeParameters({});
    }
}

std::vector<std::string> AppCrashHistoryController::logIDs() const
{
    // Before setup there are no inputs to ask, so the same types are named that the inputs take as
    // their default.
    return m_inputs ? m_inputs->logIds() : std::vector<std::string>{"109", "288"};
}

std::optional<std::string> AppCrashHistoryController::appNameForBundleID(const std::string& bundleID) const
{
    auto record = services::ApplicationRegistry::shared()->applicationRecordForBundleIdentifier(bundleID);
    if (!record)
        return std::nullopt;
    return record->localizedName;
}

std::optional<std::string>
AppCrashHistoryController::userFriendlyAppNameForBundleID(const std::optional<std::string>& bundleID) const
{
    if (!bundleID || bundleID->empty())
        return std::nullopt;
    // A match at position 0 means the identifier starts with the maker's prefix. The whitelist is
    // searched by bundle identifier, not by display name, and without inputs none of the maker's
    // apps is counted.
    if (bundleID->rfind(kMakerPrefix, 0) == 0) {
        if (!m_inputs || !m_inputs->whitelist().count(*bundleID))
            return std::nullopt;
    }
    return appNameForBundleID(*bundleID);
}

void AppCrashHistoryController::parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    std::map<std::string, int64_t> counts;   // ordered: the report comes out sorted
    std::weak_ptr<AppCrashHistoryController> weakSelf =
        std::static_pointer_cast<AppCrashHistoryController>(shared_from_this());
    // The block writes to the local counts by reference, so it must not be called after this
    // method returns.
    collector->enumerateLogLinesWithBlock([weakSelf, &counts](const std::shared_ptr<VBLogLine>& line) {
        auto self = weakSelf.lock();
        if (!self || self->isCancelled())
            return true;
        if (auto name = self->userFriendlyAppNameForBundleID(line->bundleID()))
            ++counts[*name];
        return false;
    });
    if (isCancelled())
        return;
    // Stays 0 without a user log or a restore date. The rate is then 0 as well, which cannot pass
    // an average of 0 or more, so nothing is reported.
    double days = 0;
    if (auto log = VBGeneralLogCollector::latestUserLog())
        if (auto restored = log->restoreDate())
            days = core::Date::now().timeIntervalSince(*restored) / 86400.0;
    core::MutableArray reported;
    for (const auto& [name, count] : counts) {
        // Whole crashes per day, the fraction cut off: 3 crashes in 2 days give 1, and 1 crash in
        // 3 days gives 0. Both comparisons below are strict, so a value equal to its threshold
        // does not pass.
        double perDay = days == 0 ? 0 : std::trunc(static_cast<double>(count) / days);
        if (count > m_inputs->minCrashesToConsider() && perDay > m_inputs->avgCrashesToConsider())
            reported.append(name);
    }
    if (reported.size() > 0) {
        result()->setStatusCode(-101);
        result()->setData(core::Dictionary{{"frequentlyCrashingApps", reported.build()}});
    } else {
        result()->setStatusCode(0);
        result()->setData(core::Dictionary{{"frequentlyCrashingApps", core::Value::null()}});
    }
}
