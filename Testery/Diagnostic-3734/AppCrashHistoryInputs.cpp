/*
 * Reads and checks the parameters of the crash history check. The crash types are read first, the
 * whitelist only if they were accepted, and the two thresholds in either case, all sharing one
 * failed flag that decides the answer. Each list is emptied before it is filled, so validating
 * again does not add to the old values.
 */
#include <Testery/Diagnostic-3734/AppCrashHistoryInputs.h>

#include <Vexbase/VBDictionaryReaders.h>
#include <cmath>

namespace {

// The decimal text of a crash type given as a number.
std::string numberText(const core::Value& number)
{
    if (number.isReal()) {
        double d = *number.ifReal();
        // A whole real is written without a decimal part, so 115.0 becomes "115" and can match a
        // log type. The bound keeps the value within int64_t, since converting a larger one is
        // undefined.
        if (std::trunc(d) == d && std::fabs(d) < 9e18)
            return std::to_string(static_cast<int64_t>(d));
    }
    return number.stringValue();
}

}

bool AppCrashHistoryInputs::_applyCrashTypesParameter(const core::Dictionary& parameters)
{
    bool failed = false;
    auto types = vb_arrayFromKey(
        parameters, "crashTypes", {VBClass::String, VBClass::Number}, 10, core::Array{"109", "288"}, &failed,
        [](const core::Value& element) {
            if (const std::string* text = element.ifString())
                return vb_characterCount(*text) <= 50;
            // A boolean is refused here explicitly, and so are 0 and negative numbers. Accepted
            // numbers are turned into text further down.
            return !element.isBoolean() && element.doubleValue() > 0;
        });
    m_logIds.clear();
    // With no array from the reader the list stays empty. An empty array given by the host is
    // valid and also leaves it empty, so nothing is counted.
    if (types)
        for (const auto& element : *types)
            m_logIds.push_back(element.isString() ? *element.ifString() : numberText(element));
    return failed;
}

bool AppCrashHistoryInputs::_applyWhitelistParameter(const core::Dictionary& parameters)
{
    bool failed = false;
    auto names = vb_arrayFromKey(parameters, "whitelistedAppNames", {VBClass::String}, 10000, core::Array{}, &failed,
                                 [](const core::Value& element) { return vb_characterCount(*element.ifString()) <= 100; });
    m_whitelist.clear();
    if (names)
        for (const auto& element : *names)
            m_whitelist.insert(*element.ifString());
    return failed;
}

bool AppCrashHistoryInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = _applyCrashTypesParameter(parameters);
    if (!failed)
        failed = _applyWhitelistParameter(parameters);
    // Both calls get the flag from the steps above, so a reader must leave a flag that is already
    // true as it is.
    auto minimum = vb_numberFromKey(parameters, "minCrashesToConsider", 0, 100000, 0, &failed);
    auto average = vb_numberFromKey(parameters, "avgCrashesToConsider", 0, 100000, 0, &failed);
    // The conversion drops any fraction, and the upper bound of 100000 fits easily in 32 bits.
    m_minCrashes = minimum ? static_cast<int32_t>(minimum->doubleValue()) : 0;
    m_avgCrashes = average ? static_cast<int32_t>(average->doubleValue()) : 0;
    return !failed;
}
