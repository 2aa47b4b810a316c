/*
 * Summarizes the usage log: the last use, the longest use and standby, and whether the watch was
 * on power after its last reset. One pass over the collected lines keeps a pointer to the best
 * candidate for each question, and the result dictionary is built from those only once the pass is
 * over. Dates are given as text in the result format.
 */
#include <Testery/Diagnostic-3732/UsageProfileController.h>

#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBUsageLogLine.h>

std::vector<std::string> UsageProfileController::logIDs() const
{
    return {std::string(VBUsageLogLine::kUsageType), std::string(VBUsageLogLine::kResetType),
            std::string(VBUsageLogLine::kOnPowerType)};
}

// Gives null, not an empty string, when there is no date, no formatter or no text.
core::Value UsageProfileController::stringFromDate(const std::optional<core::Date>& date)
{
    if (!date)
        return core::Value::null();
    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate);
    auto text = format ? format->stringFromDate(*date) : std::nullopt;
    return text ? core::Value(*text) : core::Value::null();
}

// The interval is negative for a past date, so any past date passes; a future one passes only up
// to kFutureTolerance ahead.
bool UsageProfileController::passesDateCondition(core::Date date, core::Date now)
{
    return date.timeIntervalSince(now) <= kFutureTolerance;
}

void UsageProfileController::parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector)
{
    std::shared_ptr<VBUsageLogLine> last, longestUsage, longestStandby, lastReset, lastOnPower;
    // Read once, so that every line is measured against the same moment.
    const core::Date now = core::Date::now();
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        if (isCancelled())
            return true;
        auto usage = VBUsageLogLine::initWithLogLine(*line);
        // Each match replaces the one before, so the final match in the collector's order wins,
        // whatever its date.
        if (usage->standbyTime() >= 1 && usage->usageTime() <= kMaxLastUsageTime)
            last = usage;
        if (usage->isOnPower()) {
            // The comparison is strict, so the earlier line wins a tie: usage times of 50, 80 and
            // 80 keep the second line.
            if (!longestUsage || usage->usageTime() > longestUsage->usageTime())
                longestUsage = usage;
            if (!longestStandby || usage->standbyTime() > longestStandby->standbyTime())
                longestStandby = usage;
        }
        // The date test limits only the reset and on-power candidates; the last and longest ones
        // above are taken without it.
        bool dated = passesDateCondition(usage->date(), now);
        if (dated && usage->isReset())
            lastReset = usage;
        else if (dated && usage->isOnPower())
            lastOnPower = usage;
        return false;
    });
    // A cancelled pass has seen only part of the log, so neither data nor a status is stored.
    if (isCancelled())
        return;
    auto dateOf = [](const std::shared_ptr<VBUsageLogLine>& line) {
        return line ? std::optional<core::Date>(line->date()) : std::nullopt;
    };
    // A question with no matching line gives 0 here, and null for its date.
    auto usageTime = [](const std::shared_ptr<VBUsageLogLine>& line) { return line ? line->usageTime() : 0; };
    auto standbyTime = [](const std::shared_ptr<VBUsageLogLine>& line) { return line ? line->standbyTime() : 0; };
    auto battery = [](const std::shared_ptr<VBUsageLogLine>& line) { return line ? line->batteryLevel() : 0; };
    // Needs both lines, and equal dates do not count as plugged in.
    bool pluggedIn = lastReset && lastOnPower && lastOnPower->date() > lastReset->date();
    result()->setData(core::Dictionary{
        {"lastUsageLength", usageTime(last)},
        {"lastStandbyLength", standbyTime(last)},
        {"batteryLevelAfterLastUsage", battery(last)},
        {"pluggedInAfterLastUsage", pluggedIn},
        {"longestUsageLength", usageTime(longestUsage)},
        {"longestUsageDate", stringFromDate(dateOf(longestUsage))},
        {"batteryLevelAfterLongestUsage", battery(longestUsage)},
        {"longestStandbyDate", stringFromDate(dateOf(longestStandby))},
        {"longestStandbyLength", standbyTime(longestStandby)},
        {"batteryLevelAfterLongestStandby", battery(longestStandby)},
    });
    result()->setStatusCode(0);
}
