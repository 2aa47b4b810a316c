/*
 * Turns a parameter dictionary into a blacklist, a date window and a limit on log files.
 * validateAndInitializeParameters drives the work and stores the results in members that the
 * accessors hand out; blacklistFromParameters reads its two arrays through stringArray, which
 * gives up at the first element of another kind. A missing blacklist makes the result false, and
 * vb_numberFromKey gets the same flag for the limit, while date problems are just logged. The
 * later steps still run after a failure, so one call logs problems with several parameters and
 * leaves new values behind even when it returns false.
 */
#include <Testery/Diagnostic-4282/SystemStabilityInputs.h>

#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBDictionaryReaders.h>

namespace {

core::Log checkLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

core::Value valueOrNull(const core::Dictionary& parameters, const char* key)
{
    return parameters.get(key).value_or(core::Value::null());
}

// The strings of an array parameter, or absent (logged) when it is missing, not an array or holds another kind.
std::optional<std::vector<std::string>> stringArray(const core::Dictionary& parameters, const char* key)
{
    const core::Value* value = parameters.find(key);
    const core::Array* array = value ? value->ifArray() : nullptr;
    if (!array) {
        checkLog().error("[%@] parameter missing or is not an array: %@", key, valueOrNull(parameters, key));
        return std::nullopt;
    }
    std::vector<std::string> strings;
    for (const auto& element : *array) {
        if (!element.isString()) {
            checkLog().error("[%@] value is not a string: %@", key, element);
            return std::nullopt;
        }
        strings.push_back(*element.ifString());
    }
    return strings;
}

}

std::shared_ptr<Blacklist> SystemStabilityInputs::blacklistFromParameters(const core::Dictionary& parameters) const
{
    auto blacklist = std::make_shared<Blacklist>();
    if (auto bundleIDs = stringArray(parameters, "bundleIDs")) {
        // Both sets are made present before the loop, so an empty array gives empty sets, which
        // differ from the absent ones left when stringArray fails.
        blacklist->exactBundleIDs.emplace();
        blacklist->prefixBundleIDs.emplace();
        for (const auto& id : *bundleIDs) {
            // An empty string names no identifier: it excludes nothing.
            if (id.empty())
                continue;
            // "com.example.*" is stored as the prefix "com.example.", without the star;
            // "com.example.app" goes to the exact set unchanged.
            if (id.back() == '*')
                blacklist->prefixBundleIDs->insert(id.substr(0, id.size() - 1));
            else
                blacklist->exactBundleIDs->insert(id);
        }
    }
    if (auto codes = stringArray(parameters, "exceptionCodes"))
        blacklist->exceptions.emplace(codes->begin(), codes->end());
    return blacklist->isComplete() ? blacklist : nullptr;
}

bool SystemStabilityInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    m_blacklist = blacklistFromParameters(parameters);
    if (!m_blacklist)
        failed = true;

    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate);
    // Read once, so that both default ends are measured from the same instant.
    const core::Date now = core::Date::now();
    m_maxDate = now;
    if (const core::Value* max = parameters.find("maxDate"); max && max->isString()) {
        m_maxDate = format->dateFromString(*max->ifString());
        if (!m_maxDate)
            checkLog().error("[%@] is not a date; the window has no end: %@", "maxDate", *max);
    } else
        checkLog().error("[%@] parameter missing or is not a string: %@", "maxDate", valueOrNull(parameters, "maxDate"));

    const core::Date defaultMin = now.addingTimeInterval(-kDefaultWindow);
    m_minDate = defaultMin;
    if (const core::Value* min = parameters.find("minDate"); min && min->isString()) {
        auto parsed = format->dateFromString(*min->ifString());
        if (!parsed)
            checkLog().error("[%@] is not a date; the window has no start: %@", "minDate", *min);
        // With now on day 30 the default start is day 16: a parsed day 10 replaces it, a parsed
        // day 20 does not. A failed parse is stored too, as an absent start.
        if (!parsed || *parsed <= defaultMin)
            m_minDate = parsed;
    } else {
        checkLog().error("[%@] parameter missing or is not a string: %@", "minDate", valueOrNull(parameters, "minDate"));
    }

    auto maxLogs = vb_numberFromKey(parameters, "maxLogs", 0, 10000, 10000, &failed);
    m_maxNumberOfLogFiles = maxLogs ? static_cast<uint32_t>(maxLogs->doubleValue()) : 0;
    return !failed;
}
